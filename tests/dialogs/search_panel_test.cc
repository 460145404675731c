/*
 * Checks the search screen's two drawing calls cell by cell on a test console, where the clock,
 * tones and waits are recorded. ShowProgress is tested for the elapsed time, the place, width and
 * colours of its fields, and full overwriting of an earlier report. ShowSearchData is tested for
 * its final text and for the timing of its column-by-column reveal. Coordinates switch order
 * between helpers: Text takes row, first column, last column, while screen.at and MoveCursor take
 * column, then row.
 */
#include "dialogs/search_panel.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "support/test_console.h"

namespace dialogs {
namespace {

using engine::Real;

// The stored time text of the search screen, which ShowProgress writes over
// (here in cyan, to tell the untouched letters from the digits written).
void DrawStoredTime(support::TestConsole& t) {
  t.console.SetBackground(1);
  t.console.SetInk(3);
  t.console.MoveCursor(57, 18);
  t.console.WriteText("0h:00m:00s:00ms");
  // Leaves background 0 current, so the background 1 later found under the digits has to be set by
  // ShowProgress itself.
  t.console.SetBackground(0);
}

// Baseline report with a different text in most fields; tests overwrite the members they examine,
// and start is left for the elapsed-time test to fill.
engine::ProgressReport SomeReport() {
  engine::ProgressReport r;
  r.value = -9.97L;
  r.increment = 0.5L;
  r.x1 = -3.25L;
  r.x2 = 1;
  r.x3 = 1;
  r.y = 123.456L;
  r.coordinate = 1;
  r.iterations = 7;
  return r;
}

// The expected text is now minus start, borrowing across units and wrapping at midnight:
// 0:00:00.40 less 23:59:59.90 gives 50 hundredths, and 9:00:00.00 less 10:00:00.01 gives
// 22:59:59.99.
TEST(ShowProgress, ElapsedTime) {
  struct Case {
    console::TimeOfDay now;
    engine::ClockReading start;
    const char* shown;
  };
  const Case cases[] = {
      {{10, 1, 30, 20}, {10, 0, 30, 50}, "0h:00m:59s:70ms"},
      {{0, 0, 0, 40}, {23, 59, 59, 90}, "0h:00m:00s:50ms"},  // past midnight
      {{8, 15, 0, 0}, {8, 15, 0, 0}, "0h:00m:00s:00ms"},
      {{1, 1, 5, 37}, {0, 0, 0, 0}, "1h:01m:05s:37ms"},
      {{12, 34, 56, 78}, {0, 0, 0, 0}, "12:34m:56s:78ms"},  // the second digit covers "h"
      {{9, 0, 0, 0}, {10, 0, 0, 1}, "22:59m:59s:99ms"},     // nearly a whole day
  };
  for (const Case& c : cases) {
    support::TestConsole t(c.now);
    DrawStoredTime(t);
    engine::ProgressReport r = SomeReport();
    r.start = c.start;
    ShowProgress(t.console, r);
    std::string shown = c.shown;
    // The last column is 57 + size - 1; each expected text has 15 characters, so the range ends at
    // column 71.
    EXPECT_EQ(t.Text(18, 57, 56 + static_cast<int>(shown.size())), shown)
        << "start " << c.start.hour << ":" << c.start.minute << ":" << c.start.second << "."
        << c.start.hundredths;
    for (int column = 57; column <= 71; ++column) {
      // Separators and unit letters must keep the stored cyan ink 3. Column 58 counts as written
      // just when the hour has two digits, as with 12, whose "2" replaces the "h".
      bool written = column == 57 || (column == 58 && shown[1] != 'h') || column == 60 ||
                     column == 61 || column == 64 || column == 65 || column == 68 || column == 69;
      EXPECT_EQ(t.screen.at(column, 18).ink, written ? 15 : 3) << column;
      EXPECT_EQ(t.screen.at(column, 18).background, 1) << column;
    }
  }
}

TEST(ShowProgress, EveryFieldInItsPlaceAndColours) {
  support::TestConsole t;
  engine::ProgressReport r = SomeReport();
  r.iterations = 1234567;
  r.coordinate = 3;
  ShowProgress(t.console, r);

  // Real fields are 18 columns wide, and sign and integer digits use up decimals: -9.97 gets 15 of
  // them, 0.5 gets 16 and 123.456 gets 14.
  EXPECT_EQ(t.Text(10, 31, 48), "-9.970000000000000");
  EXPECT_EQ(t.Text(15, 31, 48), "0.5000000000000000");
  EXPECT_EQ(t.Text(20, 34, 44), "    1234567");
  EXPECT_EQ(t.Text(8, 58, 75), "-3.250000000000000");
  EXPECT_EQ(t.Text(10, 58, 75), "1.0000000000000000");
  EXPECT_EQ(t.Text(12, 58, 75), "1.0000000000000000");
  EXPECT_EQ(t.Text(14, 58, 75), "123.45600000000000");
  // The coordinate number appears twice on the screen, so both places must follow the same report.
  EXPECT_EQ(t.Text(6, 44, 44), "3");
  EXPECT_EQ(t.Text(8, 48, 48), "3");
  // Nothing beside the fields is touched.
  EXPECT_EQ(t.Text(10, 30, 30), " ");
  EXPECT_EQ(t.Text(10, 49, 57), "         ");
  EXPECT_EQ(t.Text(20, 45, 45), " ");

  // Samples cells at the edges of the fields. Column 34 of row 20 is a padding blank, which shows
  // that padding is written in the field's colours too.
  for (auto [column, row] : {std::pair{31, 10}, {48, 15}, {34, 20}, {44, 20}, {58, 8}, {75, 14}}) {
    EXPECT_EQ(t.screen.at(column, row).ink, 15) << column << "," << row;
    EXPECT_EQ(t.screen.at(column, row).background, 0) << column << "," << row;
  }
  for (auto [column, row] : {std::pair{44, 6}, {48, 8}}) {
    EXPECT_EQ(t.screen.at(column, row).ink, 7);
    EXPECT_EQ(t.screen.at(column, row).background, 1);
  }
  // The colours stay as the last write left them.
  EXPECT_EQ(t.screen.ink(), 7);
  EXPECT_EQ(t.screen.background(), 1);
  // Drawing a report must neither sound nor pause.
  EXPECT_TRUE(t.backend.tones().empty());
  EXPECT_EQ(t.backend.waited_ms(), 0);
}

TEST(ShowProgress, IterationCountsFillElevenColumns) {
  // Eleven columns are exactly what the smallest 32-bit value needs with its sign. It is written
  // as -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit int.
  for (auto [count, shown] : {std::pair<std::int32_t, const char*>{0, "          0"},
                              {141, "        141"},
                              {2147483647, " 2147483647"},
                              {-2147483647 - 1, "-2147483648"}}) {
    support::TestConsole t;
    engine::ProgressReport r = SomeReport();
    r.iterations = count;
    ShowProgress(t.console, r);
    EXPECT_EQ(t.Text(20, 34, 44), shown);
  }
}

// Each field is written whole over the report before: a short text leaves
// no tail of a longer one, and a value beyond 10^36 keeps its exponent.
TEST(ShowProgress, EveryFieldWrittenAtFullWidthOverTheLastValue) {
  const engine::Extended inf = std::numeric_limits<engine::Extended>::infinity();
  struct Case {
    engine::Extended y;
    const char* shown;
  } cases[] = {
      {-inf, "-INF              "},
      {inf, "INF               "},
      {std::numeric_limits<engine::Extended>::quiet_NaN(), "NAN               "},
      {1.3e41L, "1.3000000000E+0041"},
      {-6.7425596371197079e36L, "-6.742559637E+0036"},
  };
  for (const Case& c : cases) {
    support::TestConsole t;
    engine::ProgressReport r = SomeReport();
    // The first report fills the fields with long finite numbers, so that the short INF and NAN
    // texts of the second would expose leftover characters.
    r.y = -0.70449055728295L;
    r.value = r.increment = r.x1 = -12345.678L;
    ShowProgress(t.console, r);
    r.y = r.value = r.increment = r.x1 = c.y;
    ShowProgress(t.console, r);
    EXPECT_EQ(t.Text(14, 58, 75), c.shown);
    EXPECT_EQ(t.Text(10, 31, 48), c.shown);
    EXPECT_EQ(t.Text(15, 31, 48), c.shown);
    EXPECT_EQ(t.Text(8, 58, 75), c.shown);
    EXPECT_EQ(t.Text(10, 49, 57), "         ");  // and nothing beyond
  }
}

TEST(ShowSearchData, DefaultsRevealedColumnByColumnWithClicks) {
  support::TestConsole t;
  // At every pause, how far the data column has come.
  std::vector<int> columns_at_pause;
  std::vector<bool> tolerance_at_pause;
  t.backend.on_wait = [&](int ms) {
    // Samples just the 60 ms pauses that pace the reveal; waits of other lengths are ignored.
    if (ms != 60) return;
    int written = 0;
    while (written < 18 && t.screen.at(9 + written, 9).ch != ' ') ++written;
    columns_at_pause.push_back(written);
    // Column 25 holds the 19th and last character of the tolerance field, which starts at column
    // 7.
    tolerance_at_pause.push_back(t.screen.at(25, 21).ch != ' ');
  };
  ShowSearchData(t.console, engine::DefaultParameterTable(), Real::Constant(0.00001L));

  for (int row : {9, 13, 17}) EXPECT_EQ(t.Text(row, 9, 26), "-10.00000000000000") << row;
  for (int row : {10, 14, 18}) EXPECT_EQ(t.Text(row, 9, 26), "10.000000000000000") << row;
  EXPECT_EQ(t.Text(21, 7, 25), "0.00001000000000000");
  EXPECT_EQ(t.Text(9, 8, 8), " ");
  EXPECT_EQ(t.Text(9, 27, 27), " ");
  EXPECT_EQ(t.Text(21, 6, 6), " ");
  EXPECT_EQ(t.Text(21, 26, 26), " ");
  for (int column = 7; column <= 25; ++column) EXPECT_EQ(t.screen.at(column, 21).ink, 15);
  EXPECT_EQ(t.screen.at(26, 18).ink, 15);
  EXPECT_EQ(t.screen.at(26, 18).background, 0);

  // One more column at each of the 18 pauses; the tolerance's 19th character
  // only after the last one.
  std::vector<int> expected;
  for (int k = 1; k <= 18; ++k) expected.push_back(k);
  EXPECT_EQ(columns_at_pause, expected);
  EXPECT_EQ(tolerance_at_pause, std::vector<bool>(18, false));

  // 18 x (60 ms + a 10 ms click of 50 Hz).
  ASSERT_EQ(t.backend.tones().size(), 18u);
  for (std::size_t i = 0; i < t.backend.tones().size(); ++i) {
    const support::ToneEvent& tone = t.backend.tones()[i];
    EXPECT_EQ(tone.hertz, 50);
    // Each step pauses 60 ms and then clicks for 10, so click 0 starts at 60 and click 17 at 1250,
    // ending at 1260 = 18 * 70.
    EXPECT_EQ(tone.start_ms, static_cast<std::int64_t>(70 * i + 60));
    EXPECT_EQ(tone.duration(), 10);
  }
  EXPECT_EQ(t.backend.now_ms(), 18 * 70);
}

// The default limits are equal for all three variables and could not reveal a mix-up, so each gets
// its own pair. Variable v belongs on rows 4v + 5 and 4v + 6: variable 3 on 17 and 18.
TEST(ShowSearchData, EachVariablesLimitsOnItsOwnRows) {
  support::TestConsole t;
  engine::ParameterTable table = engine::DefaultParameterTable();
  for (int variable = 1; variable <= 3; ++variable) {
    table.row(variable).first = Real::Constant(-variable);
    table.row(variable).second = Real::Constant(variable);
  }
  ShowSearchData(t.console, table, Real::Constant(0.25L));
  EXPECT_EQ(t.Text(9, 9, 12), "-1.0");
  EXPECT_EQ(t.Text(10, 9, 11), "1.0");
  EXPECT_EQ(t.Text(13, 9, 12), "-2.0");
  EXPECT_EQ(t.Text(14, 9, 11), "2.0");
  EXPECT_EQ(t.Text(17, 9, 12), "-3.0");
  EXPECT_EQ(t.Text(18, 9, 11), "3.0");
  EXPECT_EQ(t.Text(21, 7, 10), "0.25");
}

}  // namespace
}  // namespace dialogs
