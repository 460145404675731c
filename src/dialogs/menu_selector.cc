#include "dialogs/menu_selector.h"

#include "screen/reveal_effects.h"

namespace dialogs {
namespace {

// Every item spans the same columns of both menu boxes.
constexpr int kItemLeft = 23;
constexpr int kItemRight = 56;

struct ItemRows {
  int top;
  int bottom;
};

// Function menu: three rows per formula, five rows apart from row 7 on.
// What-next menu: one row per item, two rows apart from row 10 on.
ItemRows RowsOfItem(int menu, int item) {
  if (menu == 1) return {5 * item + 2, 5 * item + 4};
  return {8 + 2 * item, 8 + 2 * item};
}

struct Look {
  int background;
  int ink;
  int delay_ms;
};

constexpr Look kNormal{1, 7, 1};
constexpr Look kHighlighted{2, 14, 3};
constexpr Look kBlinkFirst{4, 12, 0};
constexpr Look kBlinkSecond{6, 14, 0};

void Paint(screen::Console& console, int menu, int item, Look look) {
  ItemRows rows = RowsOfItem(menu, item);
  screen::DissolveArea(console, menu, kItemLeft, kItemRight, rows.top, rows.bottom, look.background,
                       look.ink, look.delay_ms);
}

}  // namespace

int SelectMenuItem(screen::Console& console, int menu, int start) {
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

void BlinkChosenItem(screen::Console& console, int menu, int item) {
  for (int i = 0; i < 4; ++i) {
    Paint(console, menu, item, kBlinkFirst);
    console.Wait(80);
    Paint(console, menu, item, kBlinkSecond);
    console.Wait(50);
  }
}

}  // namespace dialogs
