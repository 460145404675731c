// A test console for the dialogs and the flows that use them: keys typed at
// virtual times one after another, a watch on every wait, and a stop when a
// flow goes on waiting for a key that will never come.
#ifndef SPIRAL_TESTS_SUPPORT_SCRIPTED_CONSOLE_H_
#define SPIRAL_TESTS_SUPPORT_SCRIPTED_CONSOLE_H_

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp866.h"
#include "console/screen_model.h"
#include "support/test_console.h"

namespace testing_support {

// Thrown by Wait once the virtual clock passes the limit: the flow under test
// is still animating and waiting for a key the script does not hold.
struct StillWaiting : std::runtime_error {
  StillWaiting() : std::runtime_error("still waiting for a key at the end of the script") {}
};

class WatchedBackend : public screen::TestBackend {
 public:
  void Wait(int ms) override {
    if (on_wait) on_wait(ms);
    screen::TestBackend::Wait(ms);
    if (now_ms() > limit_ms) throw StillWaiting();
  }
  std::function<void(int ms)> on_wait;
  std::int64_t limit_ms = 3'600'000;
};

struct ScriptedConsole {
  screen::Screen screen;
  WatchedBackend backend;
  screen::Console console{backend, screen};
  // The virtual time of the next scripted key.
  std::int64_t next_key_ms = 0;
  // Time between keys: longer than any animation step, tone or highlight move
  // that one key causes, so every key arrives while the flow waits for one.
  std::int64_t key_gap_ms = 1000;

  void StartKeysAt(std::int64_t ms) { next_key_ms = ms; }
  void Key(int code) {
    backend.PressKey(code, next_key_ms);
    next_key_ms += key_gap_ms;
  }
  void ExtendedKey(int scan_code) {
    backend.PressExtendedKey(scan_code, next_key_ms);
    next_key_ms += key_gap_ms;
  }
  // Each character a key of its own, then Enter.
  void Entry(std::string_view text) {
    for (char ch : text) Key(static_cast<unsigned char>(ch));
    Key(screen::kEnter);
  }

  // Columns first..last of a row as UTF-8.
  std::string Text(int row, int first, int last) const {
    return screen::FromCp866(screen.RowText(row).substr(
        static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
  }
  // Tones of this frequency and duration so far.
  int CountTones(int hertz, int ms) const {
    int n = 0;
    for (const screen::ToneEvent& tone : backend.tones()) {
      if (tone.hertz == hertz && tone.duration() == ms) ++n;
    }
    return n;
  }
};

}  // namespace testing_support

#endif  // SPIRAL_TESTS_SUPPORT_SCRIPTED_CONSOLE_H_
