#include "screen/intro_farewell.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "screen/screen_store.h"
#include "support/test_console.h"

namespace screen {
namespace {

using console::kColumns;
using console::kRows;

// The ChoiceBox on black with the rows of function 1 in yellow on green.
void ExpectChoiceBoxWithFunction1Highlighted(const console::Screen& s) {
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      const console::Cell& cell = s.at(x, y);
      const bool in_box = x >= 20 && x <= 59 && y >= 5 && y <= 21;
      const bool highlighted = x >= 23 && x <= 56 && y >= 7 && y <= 9;
      EXPECT_EQ(cell.ch, in_box ? StoredChar(ChoiceBox(), x, y) : ' ') << x << "," << y;
      EXPECT_EQ(cell.background, highlighted ? 2 : in_box ? 1 : 0) << x << "," << y;
      if (highlighted) {
        EXPECT_EQ(cell.ink, 14) << x << "," << y;
      }
    }
  }
}

TEST(Intro, FlashesThenBannersThenTheMenuOnce) {
  support::TestConsole t;
  std::vector<int> clear_backgrounds;
  t.backend.on_clear = [&] { clear_backgrounds.push_back(t.screen.background()); };
  bool intro_shown = false;
  ShowIntroAndChoiceBox(t.console, intro_shown);

  EXPECT_TRUE(intro_shown);
  EXPECT_FALSE(t.screen.cursor_visible());
  // One clear to start, 71 flashes, the red pause.
  ASSERT_EQ(clear_backgrounds.size(), 73u);
  std::set<int> flash_colours(clear_backgrounds.begin() + 1, clear_backgrounds.end() - 1);
  EXPECT_GT(flash_colours.size(), 1u);
  EXPECT_LE(*flash_colours.rbegin(), 6);  // never light grey
  EXPECT_EQ(clear_backgrounds.back(), 4);

  // Flashes 71 x 20 ms, red 1 s, three curtains of 17 x 120 ms with 1 s,
  // 1 s and 2 s after them, the box 40 x 15 ms, the highlight 181 x 2 ms.
  EXPECT_EQ(t.backend.waited_ms(), 71 * 20 + 1000 + 3 * 17 * 120 + 4000 + 600 + 362);
  // Tones: 3 x 17 curtain tones, then the box's 40-step hum.
  ASSERT_EQ(t.backend.tones().size(), 3u * 17u + 40u);
  EXPECT_EQ(t.backend.tones()[0].hertz, 31);
  EXPECT_EQ(t.backend.tones()[51].hertz, 20);
  // Each curtain's first tone, and the hum, after the pause that precedes it:
  // 1 s after the first two banners, 2 s after the third.
  constexpr int kCurtain = 17 * 120;
  constexpr int kFirstCurtain = 71 * 20 + 1000;
  EXPECT_EQ(t.backend.tones()[0].start_ms, kFirstCurtain);
  EXPECT_EQ(t.backend.tones()[17].start_ms, kFirstCurtain + kCurtain + 1000);
  EXPECT_EQ(t.backend.tones()[34].start_ms, kFirstCurtain + 2 * (kCurtain + 1000));
  EXPECT_EQ(t.backend.tones()[51].start_ms, kFirstCurtain + 3 * kCurtain + 4000);
  ExpectChoiceBoxWithFunction1Highlighted(t.screen);
}

TEST(Intro, LaterCallsSkipTheShowButReseed) {
  // Two consoles whose generators have come different ways reach the same
  // state once the call has reseeded them from the same time of day.
  support::TestConsole a;
  support::TestConsole b;
  for (int n = 0; n < 100; ++n) b.console.Random(7);
  bool intro_shown = true;
  ShowIntroAndChoiceBox(a.console, intro_shown);
  ShowIntroAndChoiceBox(b.console, intro_shown);
  EXPECT_TRUE(intro_shown);
  EXPECT_EQ(a.backend.clears(), 0);
  EXPECT_EQ(a.backend.waited_ms(), 600 + 362);
  EXPECT_FALSE(a.screen.cursor_visible());
  EXPECT_EQ(a.console.Random(1 << 30), b.console.Random(1 << 30));
  ExpectChoiceBoxWithFunction1Highlighted(a.screen);
}

TEST(Farewell, BlanksColumns5To76OfRows1To23AndDropsKeys) {
  support::TestConsole t;
  t.FillWithMarker();
  t.backend.PressKey('a', 100);
  t.backend.PressExtendedKey(console::kScanDown, 400);
  t.backend.PressKey(console::kEnter, 1000);
  t.console.SetBackground(6);  // the brown that confirming the menu choice leaves
  Farewell(t.console);

  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns; ++x) {
      const bool ringed = x >= 5 && x <= 76 && y <= 23;
      EXPECT_EQ(t.IsMarker(x, y), !ringed) << x << "," << y;
      if (ringed) {
        EXPECT_EQ(t.screen.at(x, y).ch, ' ') << x << "," << y;
        EXPECT_EQ(t.screen.at(x, y).background, 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(t.backend.pending_keys(), 0u);
  EXPECT_EQ(t.backend.tone_offs(), 1);  // the hum falls without a break
  EXPECT_EQ(t.backend.waited_ms(), 36 * 20 + 700);
  const auto& tones = t.backend.tones();
  ASSERT_EQ(tones.size(), 36u);
  for (int k = 0; k < 36; ++k) {
    EXPECT_EQ(tones[k].hertz, 55 - k);
    EXPECT_EQ(tones[k].duration(), 20);
  }
}

TEST(Farewell, FirstRingIsTheOutlineAndTheLastTheCentre) {
  support::TestConsole t;
  t.FillWithMarker();
  std::vector<std::set<std::pair<int, int>>> rings;  // cells written by each ring
  t.backend.on_wait = [&](int ms) {
    if (ms != 20) return;
    std::set<std::pair<int, int>> ring;
    for (int y = 1; y <= kRows; ++y) {
      for (int x = 1; x <= kColumns; ++x) {
        if (!t.IsMarker(x, y)) ring.insert({x, y});
      }
    }
    rings.push_back(ring);
    t.FillWithMarker();
  };
  Farewell(t.console);
  ASSERT_EQ(rings.size(), 36u);
  std::set<std::pair<int, int>> outline;
  for (int x = 5; x <= 76; ++x) outline.insert({{x, 1}, {x, 23}});
  for (int y = 1; y <= 23; ++y) outline.insert({{5, y}, {76, y}});
  EXPECT_EQ(rings.front(), outline);
  EXPECT_EQ(rings.back(), (std::set<std::pair<int, int>>{{40, 12}, {41, 12}}));
}

}  // namespace
}  // namespace screen
