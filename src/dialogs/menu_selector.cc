#include "dialogs/menu_selector.h"

namespace dialogs {
namespace {

struct Look {
  int background;
  int ink;
  int delay_ms;
};

constexpr Look kNormal{screen::kBlue, screen::kLightGrey, 1};
constexpr Look kHighlighted{screen::kGreen, screen::kYellow, 3};
constexpr Look kBlinkFirst{screen::kRed, screen::kLightRed, 0};
constexpr Look kBlinkSecond{screen::kBrown, screen::kYellow, 0};

void Paint(screen::Console& console, screen::Menu menu, int item, Look look) {
  screen::PaintMenuItem(console, menu, item, look.background, look.ink, look.delay_ms);
}

}  // namespace

int SelectMenuItem(screen::Console& console, screen::Menu menu, int start) {
  int current = start;
  int code = 0;
  do {
    // Keys pressed while the last repaint ran are not taken as moves.
    console.FlushKeyboard();
    code = console.ReadKey();
    // Only the scan code of an extended key counts; a plain "H" or "P" thus
    // moves like the arrow with the same code.
    if (code == screen::kExtendedPrefix) code = console.ReadKey();
    if (code == screen::kScanUp || code == screen::kScanDown) {
      int previous = current;
      if (code == screen::kScanUp) {
        current = current == 1 ? 3 : current - 1;
      } else {
        current = current == 3 ? 1 : current + 1;
      }
      Paint(console, menu, previous, kNormal);
      Paint(console, menu, current, kHighlighted);
    } else if (code != screen::kEnter) {
      console.Tone(500, 20);
    }
  } while (code != screen::kEnter);
  BlinkChosenItem(console, menu, current);
  return current;
}

void BlinkChosenItem(screen::Console& console, screen::Menu menu, int item) {
  for (int i = 0; i < 4; ++i) {
    Paint(console, menu, item, kBlinkFirst);
    console.Wait(80);
    Paint(console, menu, item, kBlinkSecond);
    console.Wait(50);
  }
}

}  // namespace dialogs
