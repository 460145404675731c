// An in-memory console for tests: the same Screen, keys scripted at virtual
// times, a virtual clock that Wait advances, and a log of tones. Whole flows
// run on it in milliseconds and deterministically.
#ifndef SPIRAL_TESTS_SUPPORT_TEST_CONSOLE_H_
#define SPIRAL_TESTS_SUPPORT_TEST_CONSOLE_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"

namespace screen {

struct ToneEvent {
  int hertz = 0;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;  // -1 while still sounding
  std::int64_t duration() const { return end_ms - start_ms; }
};

class TestBackend : public ConsoleBackend {
 public:
  // The virtual clock starts at this time of day.
  explicit TestBackend(TimeOfDay start = {12, 0, 0, 0});

  // A key code that becomes available at virtual time at_ms.
  void PressKey(int code, std::int64_t at_ms = 0);
  // An extended key: 0, then the scan code, at the same time.
  void PressExtendedKey(int scan_code, std::int64_t at_ms = 0);
  // Each byte of the text (code page 866) as a key at at_ms.
  void PressText(std::string_view cp866, std::int64_t at_ms = 0);
  // A key that becomes available after this many more KeyWaiting polls
  // (for interrupting a search, which polls but never waits).
  void PressKeyAfterPolls(int code, long polls);
  // When set, ReadKey with nothing scripted returns this instead of throwing.
  void SetEndlessKey(int code) { endless_key_ = code; }

  std::int64_t now_ms() const { return now_ms_; }
  void Advance(std::int64_t ms) { now_ms_ += ms; }
  const std::vector<ToneEvent>& tones() const { return tones_; }
  // Sum of every Wait so far, in ms.
  std::int64_t waited_ms() const { return waited_ms_; }
  long polls() const { return polls_; }
  int clears() const { return clears_; }
  // Keys still scripted and not read.
  std::size_t pending_keys() const { return keys_.size(); }

  bool KeyWaiting() override;
  int ReadKey() override;  // throws InputClosed when nothing more is scripted
  void ToneOn(int hertz) override;
  void ToneOff() override;
  void Wait(int ms) override;
  TimeOfDay Now() override;
  void BeforeClear() override { ++clears_; }

 private:
  struct ScriptedKey {
    int code;
    std::int64_t at_ms;
    long after_polls;  // -1 when timed
  };
  bool FrontReady() const;

  TimeOfDay start_;
  std::int64_t now_ms_ = 0;
  std::int64_t waited_ms_ = 0;
  long polls_ = 0;
  int clears_ = 0;
  int endless_key_ = -1;
  std::deque<ScriptedKey> keys_;
  std::vector<ToneEvent> tones_;
};

// A Screen, a TestBackend and the Console over them.
struct TestConsole {
  explicit TestConsole(TimeOfDay start = {12, 0, 0, 0}) : backend(start) {}
  Screen screen;
  TestBackend backend;
  Console console{backend, screen};

  // Row text as UTF-8 (80 characters, trailing blanks kept).
  std::string Row(int row) const;
  // Columns first..last of a row as UTF-8.
  std::string Text(int row, int first, int last) const;
  // Rows 1-25 as UTF-8, trailing blanks removed, one line each.
  std::string Dump() const;
};

}  // namespace screen

#endif  // SPIRAL_TESTS_SUPPORT_TEST_CONSOLE_H_
