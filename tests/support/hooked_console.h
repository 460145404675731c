// A test console whose backend lets a test look at the screen at every wait
// and before every clear: the animations pace themselves by waits, so each
// wait is the end of one visible step.
#ifndef SPIRAL_TESTS_SUPPORT_HOOKED_CONSOLE_H_
#define SPIRAL_TESTS_SUPPORT_HOOKED_CONSOLE_H_

#include <functional>
#include <string>

#include "console/console.h"
#include "console/cp866.h"
#include "console/screen_model.h"
#include "support/test_console.h"

namespace screen {

class HookedBackend : public TestBackend {
 public:
  std::function<void(int ms)> on_wait;  // called before the clock moves
  std::function<void()> on_clear;       // called before the screen is cleared
  int tone_offs = 0;                    // silencing the speaker leaves no trace in the tone log

  void Wait(int ms) override {
    if (on_wait) on_wait(ms);
    TestBackend::Wait(ms);
  }
  void ToneOff() override {
    ++tone_offs;
    TestBackend::ToneOff();
  }
  void BeforeClear() override {
    if (on_clear) on_clear();
    TestBackend::BeforeClear();
  }
};

struct HookedConsole {
  Screen screen;
  HookedBackend backend;
  Console console{backend, screen};

  // Columns first..last of a row as UTF-8.
  std::string Text(int row, int first, int last) const {
    return FromCp866(screen.RowText(row).substr(static_cast<std::size_t>(first - 1),
                                                static_cast<std::size_t>(last - first + 1)));
  }

  // Fills the screen with a marker that no animation draws: "@" in light red
  // on red, and a red space at the bottom-right cell (writing there would
  // scroll). Leaves the console's colours as they were.
  void FillWithMarker() {
    const int ink = screen.ink();
    const int background = screen.background();
    screen.SetBackground(kMarkerBackground);
    screen.SetInk(12);
    screen.Clear();
    for (int n = 1; n < kColumns * kRows; ++n) screen.WriteChar('@');
    screen.SetInk(ink);
    screen.SetBackground(background);
  }
  // Puts the marker on rows first..last (all but the bottom-right cell),
  // leaving the cursor and the colours as they were.
  void MarkRows(int first, int last) {
    const int ink = screen.ink();
    const int background = screen.background();
    const int column = screen.cursor_column();
    const int row = screen.cursor_row();
    screen.SetBackground(kMarkerBackground);
    screen.SetInk(12);
    for (int r = first; r <= last; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        if (c == kColumns && r == kRows) continue;
        screen.MoveCursor(c, r);
        screen.WriteChar('@');
      }
    }
    screen.MoveCursor(column, row);
    screen.SetInk(ink);
    screen.SetBackground(background);
  }
  bool IsMarker(int column, int row) const {
    return screen.at(column, row).background == kMarkerBackground;
  }

  static constexpr int kMarkerBackground = 4;
};

}  // namespace screen

#endif  // SPIRAL_TESTS_SUPPORT_HOOKED_CONSOLE_H_
