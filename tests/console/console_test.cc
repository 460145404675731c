/*
 * Checks the console's number output, random numbers and keyboard flush through a test console
 * whose screen and key queue can be inspected. The output tests write at the top left of a fresh
 * screen, then read the characters back cell by cell, so padding, wrapping and rounding are all
 * judged by what was displayed. The random and keyboard tests drive the console with a set time of
 * day and scheduled key presses, which keeps them repeatable.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "support/test_console.h"

namespace console {
namespace {

// What WriteReal and WriteInteger put on the screen from column 1 of row 1.
std::string Written(support::TestConsole& t, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    // Columns and rows count from 1 and text continues on the next row: i = kColumns is read from
    // column 1 of row 2.
    const int column = i % kColumns + 1;
    const int row = i / kColumns + 1;
    text += static_cast<char>(t.screen.at(column, row).ch);
  }
  return text;
}

TEST(ConsoleTest, WriteRealRoundsAndRightAlignsInItsField) {
  struct Case {
    long double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {0.5L, 11, 9, "0.500000000"},
      {0.00001L, 14, 12, "0.000010000000"},
      {2.99998152359L, 11, 9, "2.999981524"},  // rounded up at the last digit
      {0.99998030861L, 11, 9, "0.999980309"},
      {-0.5L, 11, 9, "-0.500000000"},  // wider than the field
      {1.5L, 8, 2, "    1.50"},
      {-1.5L, 8, 2, "   -1.50"},
      {123456.25L, 11, 9, "123456.250000000"},
      {0, 14, 12, "0.000000000000"},
  };
  for (const Case& c : cases) {
    support::TestConsole t;
    t.console.WriteReal(c.value, c.width, c.decimals);
    const std::string want = c.text;
    // One cell more than the text is read and must be blank, so a surplus digit after the expected
    // ones fails too.
    EXPECT_EQ(Written(t, static_cast<int>(want.size()) + 1), want + " ") << want;
    EXPECT_EQ(t.console.CursorColumn(), static_cast<int>(want.size()) + 1) << want;
  }
}

TEST(ConsoleTest, WriteRealOfAHugeValueWritesEveryDigit) {
  // e^1000 / 300 (about 6.6e431): 432 digits before the point, wrapping over
  // six rows.
  support::TestConsole t;
  t.console.WriteReal(6.6e431L, 11, 9);
  const std::string text = Written(t, 442);
  // Only the leading digit is compared, since binary rounding of the value decides the later ones.
  // At this size a long double has no fractional part, hence nine zeros after the point.
  EXPECT_EQ(text[0], '6');
  EXPECT_EQ(text.find('.'), 432u);
  EXPECT_EQ(text.substr(432), ".000000000");
  // 432 digits, the point and 9 decimals make 442 characters; the cursor rests on the cell after
  // them.
  EXPECT_EQ(t.console.CursorColumn(), 442 % kColumns + 1);
  EXPECT_EQ(t.console.CursorRow(), 442 / kColumns + 1);
}

TEST(ConsoleTest, WriteRealExponentKeepsItsDecimalsAndFourExponentDigits) {
  struct Case {
    long double value;
    int width, decimals;
    const char* text;
  } cases[] = {
      {6.7425596371197079e36L, 11, 9, "6.742559637E+0036"},
      {-6.7425596371197079e36L, 14, 12, "-6.742559637120E+0036"},  // rounded
      {6.6e431L, 11, 9, "6.600000000E+0431"},
      {-2.5e4000L, 11, 9, "-2.500000000E+4000"},
      {1.5e40L, 12, 2, "  1.50E+0040"},
      {HUGE_VALL, 11, 9, "        INF"},
      {-HUGE_VALL, 14, 12, "          -INF"},
      {std::nanl(""), 11, 9, "        NAN"},
  };
  for (const Case& c : cases) {
    support::TestConsole t;
    t.console.WriteRealExponent(c.value, c.width, c.decimals);
    const std::string want = c.text;
    EXPECT_EQ(Written(t, static_cast<int>(want.size()) + 1), want + " ") << want;
  }
}

TEST(ConsoleTest, WriteIntegerUsesAsManyDigitsAsNeeded) {
  support::TestConsole t;
  t.console.WriteInteger(141);
  t.console.WriteInteger(-2147483648LL);
  t.console.WriteInteger(7, 3);
  // 3 + 11 + 3 characters, then one blank: 18 cells.
  EXPECT_EQ(Written(t, 18), "141-2147483648  7 ");
}

TEST(ConsoleTest, RandomStaysInRangeAndCoversItEvenly) {
  support::TestConsole t;
  std::array<int, 7> counts{};
  for (int i = 0; i < 70000; ++i) {
    const int r = t.console.Random(7);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 7);
    ++counts[static_cast<std::size_t>(r)];
  }
  // Each value is expected 10000 times with a standard deviation of about 93, so the 500 margin is
  // over five deviations.
  for (int count : counts) {
    EXPECT_GT(count, 9500);
    EXPECT_LT(count, 10500);
  }
  for (int i = 0; i < 100; ++i) EXPECT_EQ(t.console.Random(1), 0);
}

TEST(ConsoleTest, ReseedTakesTheTimeOfDay) {
  support::TestConsole a({10, 20, 30, 40});
  support::TestConsole b({10, 20, 30, 40});
  support::TestConsole c({10, 20, 30, 41});
  a.console.Random(5);  // the draws before Reseed do not matter
  a.console.Reseed();
  b.console.Reseed();
  c.console.Reseed();
  int differences = 0;
  for (int i = 0; i < 20; ++i) {
    const int x = a.console.Random(1000);
    EXPECT_EQ(x, b.console.Random(1000));
    if (x != c.console.Random(1000)) ++differences;
  }
  // Different seeds may still agree on a draw by chance, about once in 1000, so not all 20 need to
  // differ.
  EXPECT_GT(differences, 10);
}

TEST(ConsoleTest, FlushKeyboardDropsWaitingKeysWholeAndNothingLater) {
  support::TestConsole t;
  t.backend.PressKey('a');
  t.backend.PressExtendedKey(kScanUp);
  t.backend.PressKey('b', 100);  // not yet typed
  t.console.FlushKeyboard();
  EXPECT_FALSE(t.console.KeyWaiting());
  // The clock reaches the time at which 'b' is typed, after the flush.
  t.backend.Advance(100);
  ASSERT_TRUE(t.console.KeyWaiting());
  EXPECT_EQ(t.console.ReadKey(), 'b');
}

}  // namespace
}  // namespace console
