#include "dialogs/menu_selector.h"

namespace dialogs {
namespace {

struct Look {
  int background;
  int ink;
  int delay_ms;
};

constexpr Look kNormal{console::kBlue, console::kLightGrey, 1};
constexpr Look kHighlighted{console::kGreen, console::kYellow, 3};
constexpr Look kBlinkFirst{console::kRed, console::kLightRed, 0};
constexpr Look kBlinkSecond{console::kBrown, console::kYellow, 0};

void Paint(console::Console& console, screen::Menu menu, int item, Look look) {
  screen::PaintMenuItem(console, menu, item, look.background, look.ink, look.delay_ms);
}

}  // namespace

int SelectMenuItem(console::Console& console, screen::Menu menu, int start) {
  int current = start;
  int code = 0;
  do {
    // Keys pressed while the last repaint ran are not taken as moves.
    console.FlushKeyboard();
    code = console.ReadKey();
    // Only the scan code of an extended key counts; a plain "H" or "P" thus
    // moves like the arrow with the same code.
    if (code == console::kExtendedPrefix) code = console.ReadKey();
    if (code == console::kScanUp || code == console::kScanDown) {
      int previous = current;
      if (code == console::kScanUp) {
        current = current == 1 ? 3 : current - 1;
      } else {
        current = current == 3 ? 1 : current + 1;
      }
      Paint(console, menu, previous, kNormal);
      Paint(console, menu, current, kHighlighted);
    } else if (code != console::kEnter) {
      console.Tone(500, 20);
    }
  } while (code != console::kEnter);
  BlinkChosenItem(console, menu, current);
  return current;
}

void BlinkChosenItem(console::Console& console, screen::Menu menu, int item) {
  for (int i = 0; i < 4; ++i) {
    Paint(console, menu, item, kBlinkFirst);
    console.Wait(80);
    Paint(console, menu, item, kBlinkSecond);
    console.Wait(50);
  }
}

}  // namespace dialogs
