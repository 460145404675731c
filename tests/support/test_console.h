// The one in-memory console for tests: the same Screen, keys scripted at
// virtual times or typed when the program waits for one, a virtual clock that
// Wait advances, a log of tones, and hooks that let a test look at the screen
// at every wait, clear, tone and typed key. Whole flows run on it in
// milliseconds and deterministically.
#ifndef SPIRAL_TESTS_SUPPORT_TEST_CONSOLE_H_
#define SPIRAL_TESTS_SUPPORT_TEST_CONSOLE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"

namespace support {

struct ToneEvent {
  int hertz = 0;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;  // -1 while still sounding
  std::int64_t duration() const { return end_ms - start_ms; }
};

// Thrown by Wait once the virtual clock passes the backend's limit: the flow
// under test is still animating and waiting for a key the script does not hold.
struct StillWaiting : std::runtime_error {
  StillWaiting() : std::runtime_error("still waiting for a key at the end of the script") {}
};

class TestBackend : public console::ConsoleBackend {
 public:
  // The virtual clock starts at this time of day.
  explicit TestBackend(console::TimeOfDay start = {12, 0, 0, 0});

  // Keys are scripted at virtual times: a key becomes available once the
  // clock reaches its time, and a read that comes earlier blocks until then
  // (the clock jumps). Two other ways stand beside it, each where no time can
  // say when the user types: a key during a search, which takes no virtual
  // time (PressKeyAfterPolls), and the keys of a whole run, typed when the
  // program waits for one (Type), whose times would restate the length of
  // every animation on the way.

  // A key code that becomes available at virtual time at_ms.
  void PressKey(int code, std::int64_t at_ms = 0);
  // An extended key: 0, then the scan code, at the same time.
  void PressExtendedKey(int scan_code, std::int64_t at_ms = 0);
  // Each byte of the text (code page 866) as a key at at_ms.
  void PressText(std::string_view cp866, std::int64_t at_ms = 0);
  // A key that becomes available after this many more KeyWaiting polls.
  void PressKeyAfterPolls(int code, long polls);

  // Keys that the user types only once the program waits for one, after the
  // scripted keys: a key read takes the next typed key at once; a program that
  // animates while it polls (the parameter fields) sees it at its first poll
  // after a pause that followed a poll with nothing waiting. So no key is lost
  // to a flush, and the virtual clock runs exactly as long as the program's
  // own pauses.
  void Type(int code) { typed_.push_back({code, -1}); }
  void TypeExtended(int scan_code) { typed_.push_back({console::kExtendedPrefix, scan_code}); }
  std::size_t typed_left() const { return typed_.size(); }

  // Hooks, called when set.
  std::function<void(int ms)> on_wait;     // before the clock moves
  std::function<void()> on_clear;          // before the screen is cleared
  std::function<void()> on_show;           // when the screen is shown at once
  std::function<void(int hertz)> on_tone;  // before a tone starts
  // After typed key number index (from 0) is taken, once it waits to be read.
  std::function<void(std::size_t index)> on_typed_key;
  // Wait throws StillWaiting once the virtual clock passes this (an hour:
  // longer than any flow a test scripts), so a flow that would wait for ever
  // fails instead of hanging the suite.
  std::int64_t limit_ms = 3'600'000;
  // What FrameDue answers (a terminal says yes once every 16 ms).
  bool frame_due = true;

  std::int64_t now_ms() const { return now_ms_; }
  void Advance(std::int64_t ms) { now_ms_ += ms; }
  const std::vector<ToneEvent>& tones() const { return tones_; }
  // Sum of every Wait so far, in ms.
  std::int64_t waited_ms() const { return waited_ms_; }
  long polls() const { return polls_; }
  int clears() const { return clears_; }
  // Silencing the speaker leaves no trace in the tone log; this counts it.
  int tone_offs() const { return tone_offs_; }
  // Keys still scripted and not read.
  std::size_t pending_keys() const { return keys_.size(); }

  bool KeyWaiting() override;
  int ReadKey() override;  // throws InputClosed when nothing more is scripted or typed
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void Wait(int ms) override;
  console::TimeOfDay Now() override;
  void BeforeClear() override;
  void Show() override;
  bool FrameDue() override { return frame_due; }

 private:
  struct ScriptedKey {
    int code;
    std::int64_t at_ms;
    long after_polls;  // -1 when timed
  };
  struct TypedKey {
    int code;
    int scan_code;  // -1 unless extended
  };
  bool FrontReady() const;
  void ReleaseTyped();

  console::TimeOfDay start_;
  std::int64_t now_ms_ = 0;
  std::int64_t waited_ms_ = 0;
  long polls_ = 0;
  int clears_ = 0;
  int tone_offs_ = 0;
  std::deque<ScriptedKey> keys_;
  std::vector<ToneEvent> tones_;
  std::deque<TypedKey> typed_;
  std::size_t typed_taken_ = 0;
  bool armed_ = false;   // the last poll found nothing waiting
  bool waited_ = false;  // and a pause followed it
};

// A Screen, a TestBackend and the Console over them, with the ways a test
// reads the screen and scripts keys one after another.
struct TestConsole {
  explicit TestConsole(console::TimeOfDay start = {12, 0, 0, 0}) : backend(start) {}
  console::Screen screen;
  TestBackend backend;
  console::Console console{backend, screen};

  // Row text as UTF-8 (80 characters, trailing blanks kept).
  std::string Row(int row) const;
  // Columns first..last of a row as UTF-8.
  std::string Text(int row, int first, int last) const;
  // Rows 1-25 as UTF-8, trailing blanks removed, one line each.
  std::string Dump() const;
  // Tones of this frequency and duration so far.
  int CountTones(int hertz, int ms) const;

  // Keys at virtual times one after another, key_gap_ms apart from
  // next_key_ms on: the gap is longer than any animation step, tone or
  // highlight move that one key causes, so every key arrives while the flow
  // waits for one.
  std::int64_t next_key_ms = 0;
  std::int64_t key_gap_ms = 1000;
  void StartKeysAt(std::int64_t ms) { next_key_ms = ms; }
  void Key(int code);
  void ExtendedKey(int scan_code);
  // Each character a key of its own, then Enter.
  void Entry(std::string_view text);

  // Fills the screen with a marker that no animation draws: "@" in light red
  // on red, and a red space at the bottom-right cell (writing there would
  // scroll). Leaves the console's colours as they were.
  void FillWithMarker();
  // Puts the marker on rows first..last (all but the bottom-right cell),
  // leaving the cursor and the colours as they were.
  void MarkRows(int first, int last);
  bool IsMarker(int column, int row) const {
    return screen.at(column, row).background == kMarkerBackground;
  }
  static constexpr int kMarkerBackground = console::kRed;
};

}  // namespace support

#endif  // SPIRAL_TESTS_SUPPORT_TEST_CONSOLE_H_
