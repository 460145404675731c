#include "dialogs/what_next.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/test_console.h"

namespace dialogs {
namespace {

using support::TestConsole;

constexpr const char* kMenuTitle = "╔═════════════ Что дальше? ════════════╗";
constexpr const char* kHelpTitle = "╔═════════════ ЧТО ЭТО БЫЛО? или Небольшой help ═════════════╗";

// Counts how often the help screen came up (by its title row), watching every
// pause of the animations.
struct Watch {
  explicit Watch(TestConsole& c) : console(c) {
    console.backend.on_wait = [this](int) {
      bool help = console.Text(4, 10, 71) == kHelpTitle;
      if (help && !help_shown) ++help_visits;
      help_shown = help;
    };
  }
  TestConsole& console;
  bool help_shown = false;
  int help_visits = 0;
};

// Opening the box, the first highlight, the help's curtain: each key comes
// when the menu or the help is waiting for it.
TestConsole& Slow(TestConsole& c) {
  c.key_gap_ms = 4000;
  c.StartKeysAt(2000);
  return c;
}

void ExpectMenuWithFirstItemHighlighted(const TestConsole& c) {
  EXPECT_EQ(c.Text(8, 20, 59), kMenuTitle);
  EXPECT_EQ(c.Text(10, 20, 59), "║         Повторить ещё разок          ║");
  for (int column = 23; column <= 56; ++column) {
    EXPECT_EQ(c.screen.at(column, 10).background, 6) << column;  // the blink's end
    EXPECT_EQ(c.screen.at(column, 12).background, 1) << column;
  }
}

TEST(WhatNextMenu, EnterAtOnceSearchesAgain) {
  TestConsole c;
  Slow(c).Key(console::kEnter);
  EXPECT_EQ(WhatNextMenu(c.console), WhatNextChoice::kSearchAgain);
  ExpectMenuWithFirstItemHighlighted(c);
  // One box opened with its rising hum (20 Hz first, 59 Hz last).
  EXPECT_EQ(c.backend.tones().front().hertz, 20);
  EXPECT_EQ(c.backend.pending_keys(), 0u);
}

TEST(WhatNextMenu, HelpTwiceThenRepeatReturnsOnce) {
  TestConsole c;
  Watch watch(c);
  Slow(c);
  c.ExtendedKey(console::kScanUp);  // wraps to item 3, the help
  c.Key(console::kEnter);
  c.Key('x');  // leaves the help
  c.ExtendedKey(console::kScanDown);
  c.ExtendedKey(console::kScanDown);
  c.Key(console::kEnter);
  c.Key(' ');
  c.Key(console::kEnter);
  EXPECT_EQ(WhatNextMenu(c.console), WhatNextChoice::kSearchAgain);
  EXPECT_EQ(watch.help_visits, 2);
  // Each visit is a full curtain: 17 tones from 31 to 47 Hz of 120 ms.
  EXPECT_EQ(c.CountTones(31, 120), 2);
  EXPECT_EQ(c.CountTones(47, 120), 2);
  // The menu came back freshly opened after each visit.
  ExpectMenuWithFirstItemHighlighted(c);
  EXPECT_EQ(c.backend.pending_keys(), 0u);
}

TEST(WhatNextMenu, QuitAfterHelpPlaysTheFarewell) {
  TestConsole c;
  Watch watch(c);
  Slow(c);
  c.ExtendedKey(console::kScanUp);
  c.Key(console::kEnter);
  c.Key('q');
  c.ExtendedKey(console::kScanDown);
  c.Key(console::kEnter);
  EXPECT_EQ(WhatNextMenu(c.console), WhatNextChoice::kExit);
  EXPECT_EQ(watch.help_visits, 1);
  // The farewell's falling hum ends at 20 Hz, and the box is gone.
  int last_hertz = 0;
  for (const support::ToneEvent& tone : c.backend.tones()) last_hertz = tone.hertz;
  EXPECT_EQ(last_hertz, 20);
  EXPECT_EQ(c.Text(12, 20, 59), std::string(40, ' '));
}

TEST(ShowHelp, AnArrowLeavingTheHelpDoesNotMoveTheHighlight) {
  TestConsole c;
  Watch watch(c);
  Slow(c);
  c.ExtendedKey(console::kScanUp);
  c.Key(console::kEnter);
  // Down leaves the help by its first code; its scan code must not reach the
  // menu, or Enter would choose the quit item.
  c.ExtendedKey(console::kScanDown);
  c.Key(console::kEnter);
  EXPECT_EQ(WhatNextMenu(c.console), WhatNextChoice::kSearchAgain);
  EXPECT_EQ(watch.help_visits, 1);
}

TEST(ShowHelp, AKeyTypedDuringTheCurtainEndsItAtOnce) {
  TestConsole c;
  c.backend.PressKey('k', 100);  // long before the curtain is down
  ShowHelp(c.console);
  EXPECT_EQ(c.Text(4, 10, 71), kHelpTitle);
  EXPECT_EQ(c.backend.pending_keys(), 0u);
  // The curtain's 17 passes of 120 ms, and no wait for a key after them.
  EXPECT_EQ(c.backend.now_ms(), 17 * 120);
}

}  // namespace
}  // namespace dialogs
