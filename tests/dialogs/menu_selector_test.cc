/*
 * Opens a menu on the simulated screen, scripts the keys and runs SelectMenuItem, then checks the
 * item chosen, the error tones, the colours left behind and the waits made on the way. OpenMenu
 * has to come before the keys are scripted, because it sets the time at which they start to
 * arrive. Menu 1 has items three rows high and menu 2 items of a single row, so the colour checks
 * get their rows from ItemRows. The later tests time the keys or record waits to pin down what a
 * move and the final blink cost.
 */
#include "dialogs/menu_selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/intro_farewell.h"
#include "screen/reveal_effects.h"
#include "support/test_console.h"

namespace dialogs {
namespace {

using support::TestConsole;

// A key as the keyboard delivers it: a code, or 0 and a scan code.
struct Press {
  int code;
  bool extended = false;
};
constexpr Press kUp{console::kScanUp, true};
constexpr Press kDown{console::kScanDown, true};
constexpr Press kEnterKey{console::kEnter};

// The menu's box on screen with item 1 highlighted, as the two callers leave
// it; keys start after that.
void OpenMenu(TestConsole& sc, int menu) {
  if (menu == 1) {
    bool intro_shown = true;
    screen::ShowIntroAndChoiceBox(sc.console, intro_shown);
  } else {
    screen::OpenBox(sc.console, screen::Box::kWhatNext);
    // Columns 23 to 56 of row 10 are the rectangle of item 1, the same cells that ItemRows gives
    // for menu 2.
    screen::DissolveArea(sc.console, screen::Menu::kWhatNext, 23, 56, 10, 10, 2, 14, 3);
  }
  // Opening the box takes simulated time, so the keys are timed from the clock as it stands now,
  // not from a fixed moment.
  sc.StartKeysAt(sc.backend.now_ms() + 100);
}

void Script(TestConsole& sc, const std::vector<Press>& keys) {
  for (const Press& p : keys) {
    if (p.extended) {
      sc.ExtendedKey(p.code);
    } else {
      sc.Key(p.code);
    }
  }
}

// Menu 2 has its items on rows 10, 12 and 14. In menu 1, item 1 covers rows 7 to 9, item 2 rows 12
// to 14 and item 3 rows 17 to 19.
std::vector<int> ItemRows(int menu, int item) {
  if (menu == 2) return {8 + 2 * item};
  return {5 * item + 2, 5 * item + 3, 5 * item + 4};
}

// Every cell of the item's rectangle in these colours.
void ExpectItemColours(const TestConsole& sc, int menu, int item, int background, int ink) {
  for (int row : ItemRows(menu, item)) {
    for (int column = 23; column <= 56; ++column) {
      const console::Cell& cell = sc.screen.at(column, row);
      // A failed ASSERT leaves only this helper, so a wrongly coloured item reports one cell and
      // the caller goes on to the next item.
      ASSERT_EQ(cell.background, background) << "item " << item << " at " << column << "," << row;
      // A blank shows no ink, and the box leaves blanks in whatever ink came before.
      if (cell.ch != ' ') {
        ASSERT_EQ(cell.ink, ink) << "item " << item << " at " << column << "," << row;
      }
    }
  }
}

struct MenuCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  int menu;
  std::vector<Press> keys;
  int chosen;
  int error_tones;
};

class SelectMenuItemCase : public ::testing::TestWithParam<MenuCase> {};

TEST_P(SelectMenuItemCase, ChoosesAndLeavesTheColours) {
  const MenuCase& c = GetParam();
  TestConsole sc;
  OpenMenu(sc, c.menu);
  // Counted before the keys run, so that tones from opening the box are not taken for errors.
  int tones_before = sc.CountTones(500, 20);
  Script(sc, c.keys);
  // The last argument is the item highlighted at the start and must match what OpenMenu left on
  // screen, item 1.
  EXPECT_EQ(SelectMenuItem(sc.console, static_cast<screen::Menu>(c.menu), 1), c.chosen);
  EXPECT_EQ(sc.CountTones(500, 20) - tones_before, c.error_tones);
  EXPECT_EQ(sc.backend.pending_keys(), 0u);
  for (int item = 1; item <= 3; ++item) {
    if (item == c.chosen) {
      ExpectItemColours(sc, c.menu, item, 6, 14);  // yellow on brown
    } else {
      ExpectItemColours(sc, c.menu, item, 1, 7);  // light grey on blue
    }
  }
}

// Each key list ends in Enter, which returns the current item. DownDownUp goes from 1 to 2, 3 and
// back to 2. A small "h" has another code than "H", so it earns a tone, and so does Ctrl+Enter,
// which does not choose here.
INSTANTIATE_TEST_SUITE_P(
    Keys, SelectMenuItemCase,
    ::testing::Values(MenuCase{"Enter", 1, {kEnterKey}, 1, 0},
                      MenuCase{"UpWrapsAtTheTop", 1, {kUp, kEnterKey}, 3, 0},
                      MenuCase{"DownWrapsAtTheBottom", 1, {kDown, kDown, kDown, kEnterKey}, 1, 0},
                      MenuCase{"DownDownUp", 1, {kDown, kDown, kUp, kEnterKey}, 2, 0},
                      // "H" and "P" are the codes 72 and 80 of Up and Down.
                      MenuCase{"LetterHMovesUp", 1, {Press{'H'}, kEnterKey}, 3, 0},
                      MenuCase{"LetterPMovesDown", 1, {Press{'P'}, Press{'P'}, kEnterKey}, 3, 0},
                      MenuCase{"OtherKeysTone",
                               1,
                               {Press{console::kEscape}, Press{console::kScanLeft, true},
                                Press{console::kScanRight, true}, Press{'\t'}, Press{'a'},
                                Press{'h'}, Press{console::kCtrlEnter}, kEnterKey},
                               1,
                               7},
                      MenuCase{"F1AndSpaceTone",
                               1,
                               {Press{59, true}, kDown, Press{' '}, kEnterKey},
                               2,
                               2},
                      MenuCase{"WhatNextUp", 2, {kUp, kEnterKey}, 3, 0},
                      MenuCase{"WhatNextDown", 2, {kDown, kEnterKey}, 2, 0}),
    [](const ::testing::TestParamInfo<MenuCase>& param) { return param.param.name; });

TEST(SelectMenuItem, KeysPressedDuringAMoveAreLost) {
  TestConsole sc;
  OpenMenu(sc, 1);
  std::int64_t t = sc.next_key_ms;
  // The move runs about 181 + 543 ms; the second Down falls inside it.
  sc.backend.PressExtendedKey(console::kScanDown, t);
  // If this key were kept, the result would be 3, and the 'x' after it would sound an error tone.
  // Enter, at 1500 ms, comes well after the move's 724 ms.
  sc.backend.PressExtendedKey(console::kScanDown, t + 400);
  sc.backend.PressKey('x', t + 600);
  sc.backend.PressKey(console::kEnter, t + 1500);
  EXPECT_EQ(SelectMenuItem(sc.console, screen::Menu::kFunction, 1), 2);
  EXPECT_EQ(sc.CountTones(500, 20), 0);
}

TEST(SelectMenuItem, BlinksFourTimesBeforeReturning) {
  TestConsole sc;
  OpenMenu(sc, 2);
  std::int64_t enter_ms = sc.next_key_ms;
  std::vector<int> waits;
  // Set after OpenMenu so that the waits of opening the box are not recorded. Waits of 0 ms are
  // left out.
  sc.backend.on_wait = [&waits](int ms) {
    if (ms > 0) waits.push_back(ms);
  };
  sc.Key(console::kEnter);
  EXPECT_EQ(SelectMenuItem(sc.console, screen::Menu::kWhatNext, 1), 1);
  // The blink's own waits only: its repaints have no delay per cell.
  EXPECT_EQ(waits, (std::vector<int>{80, 50, 80, 50, 80, 50, 80, 50}));
  // Enter is taken the moment it arrives, and the four blinks of 130 ms add 520 ms.
  EXPECT_EQ(sc.backend.now_ms(), enter_ms + 4 * (80 + 50));
}

TEST(SelectMenuItem, AMoveRepaintsOldItemQuicklyAndNewItemSlowly) {
  TestConsole sc;
  OpenMenu(sc, 1);
  std::vector<int> waits;
  sc.backend.on_wait = [&waits](int ms) {
    // 80 and 50 are the blink's waits; the repaints use 1 and 3, so leaving those two out keeps
    // just the move.
    if (ms > 0 && ms != 80 && ms != 50) waits.push_back(ms);
  };
  sc.ExtendedKey(console::kScanDown);
  sc.Key(console::kEnter);
  EXPECT_EQ(SelectMenuItem(sc.console, screen::Menu::kFunction, 1), 2);
  // The order matters: first 181 waits of 1 ms for the old item, then 181 of 3 ms for the new one,
  // 724 ms together.
  std::vector<int> expected(181, 1);
  expected.insert(expected.end(), 181, 3);
  EXPECT_EQ(waits, expected);
}

}  // namespace
}  // namespace dialogs
