/*
 * Checks the 80 by 25 screen model directly through writes, cursor moves and clears, then the
 * simulated console's clock, tone log and key queue, and finally a code page 866 round trip.
 * Coordinates are given as column, row and start at 1. Time in these tests passes only when the
 * code waits, sounds a tone or blocks for a key, so the expected times are exact.
 */
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include "console/cp866.h"
#include "support/test_console.h"

namespace console {
namespace {

TEST(ScreenModel, WritesWrapAtColumn80) {
  Screen s;
  s.MoveCursor(79, 3);
  s.WriteText("abc");
  EXPECT_EQ(s.at(79, 3).ch, 'a');
  EXPECT_EQ(s.at(80, 3).ch, 'b');
  EXPECT_EQ(s.at(1, 4).ch, 'c');
  EXPECT_EQ(s.cursor_column(), 2);
  EXPECT_EQ(s.cursor_row(), 4);
}

TEST(ScreenModel, WritingTheBottomRightCellScrolls) {
  Screen s;
  s.MoveCursor(1, 1);
  s.WriteChar('t');
  s.MoveCursor(1, 2);
  s.WriteChar('u');
  s.SetBackground(4);
  s.MoveCursor(80, 25);
  s.WriteChar('z');
  EXPECT_EQ(s.at(1, 1).ch, 'u');  // row 2 moved up
  EXPECT_EQ(s.at(80, 24).ch, 'z');
  EXPECT_EQ(s.at(80, 25).ch, ' ');
  // The row that scrolls in is blanked in the current background, not in the colour of the row
  // above.
  EXPECT_EQ(s.at(80, 25).background, 4);
  EXPECT_EQ(s.cursor_column(), 1);
  EXPECT_EQ(s.cursor_row(), 25);
}

TEST(ScreenModel, ClearToEndOfRowNeverScrollsAndKeepsTheCursor) {
  Screen s;
  s.MoveCursor(1, 1);
  s.WriteChar('k');
  s.SetBackground(2);
  s.MoveCursor(5, 25);
  s.ClearToEndOfRow();
  // Row 1 is still in place, although writing a character into column 80 of this row would have
  // scrolled it away.
  EXPECT_EQ(s.at(1, 1).ch, 'k');
  EXPECT_EQ(s.at(80, 25).background, 2);
  EXPECT_EQ(s.at(4, 25).background, 0);
  EXPECT_EQ(s.cursor_column(), 5);
  EXPECT_EQ(s.cursor_row(), 25);
}

TEST(ScreenModel, MovesOutsideTheScreenAreIgnored) {
  Screen s;
  s.MoveCursor(10, 5);
  // One coordinate out of range drops the whole move; the valid one is not applied.
  for (auto [c, r] : {std::pair{10, 0}, {0, 5}, {81, 5}, {10, 26}}) {
    s.MoveCursor(c, r);
    EXPECT_EQ(s.cursor_column(), 10);
    EXPECT_EQ(s.cursor_row(), 5);
  }
}

TEST(TestConsole, WaitAdvancesTheClockAndTonesAreLogged) {
  // The 50 ms tone and the 450 ms wait take 23:59:59.90 past midnight to 00:00:00.40.
  support::TestConsole t({23, 59, 59, 90});
  t.console.Tone(500, 50);
  t.console.Wait(450);
  EXPECT_EQ(t.backend.now_ms(), 500);
  ASSERT_EQ(t.backend.tones().size(), 1u);
  EXPECT_EQ(t.backend.tones()[0].hertz, 500);
  EXPECT_EQ(t.backend.tones()[0].duration(), 50);
  TimeOfDay now = t.console.Now();
  EXPECT_EQ(now.hour, 0);
  EXPECT_EQ(now.second, 0);
  EXPECT_EQ(now.hundredths, 40);
}

TEST(TestConsole, KeysBecomeAvailableAtTheirTimeAndFlushDropsThem) {
  support::TestConsole t;
  t.backend.PressExtendedKey(kScanUp, 0);
  t.backend.PressKey(kEnter, 100);
  EXPECT_TRUE(t.console.KeyWaiting());
  // Drops the key due at 0 ms but not Enter, which arrives only at 100 ms.
  t.console.FlushKeyboard();
  EXPECT_FALSE(t.console.KeyWaiting());
  EXPECT_EQ(t.console.ReadKey(), kEnter);  // blocks until 100 ms
  EXPECT_EQ(t.backend.now_ms(), 100);
  EXPECT_THROW(t.console.ReadKey(), InputClosed);
}

TEST(Cp866, RussianTextAndBoxDrawingRoundTrip) {
  std::string bytes = ToCp866("Выберите ╔═█ ∙");
  // Indexes count code page bytes, one per character: eight letters and a blank put the box corner
  // at 9.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x82);
  EXPECT_EQ(static_cast<unsigned char>(bytes[9]), 201);
  EXPECT_EQ(static_cast<unsigned char>(bytes[11]), 219);
  EXPECT_EQ(static_cast<unsigned char>(bytes[13]), 249);
  EXPECT_EQ(FromCp866(bytes), "Выберите ╔═█ ∙");
  EXPECT_EQ(Cp866ToUtf8(4), "♦");
}

}  // namespace
}  // namespace console
