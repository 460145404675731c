#include "driver/plain_mode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "driver/mode_stages.h"
#include "driver/program_state.h"
#include "driver/search_cycle.h"
#include "engine/search_state.h"
#include "support/test_console.h"

namespace driver {
namespace {

using engine::Extended;
using engine::Real;
using engine::RunOutcome;

// Builds a dump from the rows given (row number, text); other rows empty.
std::string Page(const std::vector<std::pair<int, std::string>>& rows) {
  std::vector<std::string> lines(console::kRows);
  for (const auto& [row, text] : rows) lines[static_cast<std::size_t>(row - 1)] = text;
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

const std::vector<std::pair<int, std::string>> kChoiceRows = {
    {2, "           Выберите функцию:"},          {4, "                exp(x1 + x2 + x3)"},
    {5, "  1.  f(x) = ───────────────────────"},  {6, "                x1 * x2^2 * x3^3"},
    {8, "                  x1 + x2 + x3"},        {9, "  2.  f(x) = ───────────────────────"},
    {10, "                  x1 * x2 * x3"},       {12, "                exp(x1 * x2 * x3)"},
    {13, "  3.  f(x) = ───────────────────────"}, {14, "              x1*x2 + x2*x3 + x1*x3"},
};

constexpr const char* kDefaultAnswers = "-10\r10\r-10\r10\r-10\r10\r0.5\r0.00001\r";

class PlainModeTest : public ::testing::Test {
 protected:
  PlainModeTest() {
    state.EffectsMode = false;
    c.backend.on_clear = [this] { pages.push_back(c.Dump()); };
  }
  void Type(std::string_view utf8) { c.backend.PressText(console::ToCp866(utf8)); }

  support::TestConsole c;
  std::unique_ptr<ModeStages> stages = MakePlainStages(c.console);
  ProgramState state;
  std::vector<std::string> pages;  // the screen as it stood before each clear
};

TEST_F(PlainModeTest, ChoiceScreenInGreyOnBlack) {
  c.console.SetInk(14);
  c.console.SetBackground(1);
  Type("1\r");
  EXPECT_THROW(stages->Input(state), console::InputClosed);  // no parameters typed
  ASSERT_EQ(pages.size(), 2u);  // before the choice screen, and the choice screen
  std::vector<std::pair<int, std::string>> rows = kChoiceRows;
  rows.push_back({17, "  Ваш выбор...1"});
  EXPECT_EQ(pages[1], Page(rows));
  EXPECT_EQ(c.screen.ink(), 7);
  EXPECT_EQ(c.screen.background(), 0);
  EXPECT_EQ(c.screen.at(1, 1).background, 0);
  EXPECT_EQ(state.SearchState.FunctionChoice, 1);
}

TEST_F(PlainModeTest, ChoiceIsAskedAgainInPlaceUntilOneTwoOrThree) {
  Type("4\r0\r-1\r257\rabc\r2 abc 3\r");
  EXPECT_THROW(stages->Input(state), console::InputClosed);
  ASSERT_GE(pages.size(), 2u);
  std::vector<std::pair<int, std::string>> rows = kChoiceRows;
  rows.push_back({17, "  Ваш выбор...2 abc 3"});  // every refusal erased; row 18 untouched
  EXPECT_EQ(pages[1], Page(rows));
  EXPECT_EQ(state.SearchState.FunctionChoice, 2);
}

// Each refused answer is told once, with its prompt and the text refused;
// accepted ones are not told at all.
TEST_F(PlainModeTest, RefusedAnswersAreToldOneLineEach) {
  std::vector<std::string> told;
  stages = MakePlainStages(c.console, [&told](std::string_view line) { told.emplace_back(line); });
  Type("4\rжук\r1\r1e39\r-10\r-10\r10\r-10\r10\r-10\r10\r0\r0.5\r0.00001\r");
  stages->Input(state);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "не принят ответ \"4\" на вопрос \"Ваш выбор...\"",
                      "не принят ответ \"жук\" на вопрос \"Ваш выбор...\"",
                      "не принят ответ \"1e39\" на вопрос \"Начальное значение x1...\"",
                      "не принят ответ \"-10\" на вопрос \"Конечное значение x1....\"",
                      "не принят ответ \"0\" на вопрос \"Начальный шаг...............\"",
                  }));
}

// Answers from a script (a notice is given) refused 1000 times in a row at
// one prompt end the program: 999 may still be followed by a good one, and
// an accepted answer starts the count again at the next prompt. A person at
// the keyboard (no notice) is asked again however often.
TEST_F(PlainModeTest, AScriptRefusedAThousandTimesInARowEnds) {
  std::string refused;
  for (int i = 0; i < 999; ++i) refused += "x\r";
  int told = 0;
  stages = MakePlainStages(c.console, [&told](std::string_view) { ++told; });
  Type(refused + "1\r" + refused + "-10\r10\r" + refused + "x\r");
  try {
    stages->Input(state);
    ADD_FAILURE() << "the input was taken";
  } catch (const AnswersRefused& error) {
    EXPECT_STREQ(error.what(),
                 "не принято 1000 ответов подряд на вопрос \"Начальное значение x2...\"");
  }
  EXPECT_EQ(told, 3 * 999 + 1);
  EXPECT_EQ(state.SearchState.FunctionChoice, 1);
}

TEST_F(PlainModeTest, AtTheKeyboardRefusalsNeverEndTheProgram) {
  std::string refused;
  for (int i = 0; i < 1500; ++i) refused += "x\r";
  Type(refused + "3\r");
  EXPECT_THROW(stages->Input(state), console::InputClosed);  // no parameters typed
  EXPECT_EQ(state.SearchState.FunctionChoice, 3);
}

TEST_F(PlainModeTest, EmptyLineAtTheChoiceMovesDownAndKeepsWaiting) {
  Type("\r3\r");
  EXPECT_THROW(stages->Input(state), console::InputClosed);
  ASSERT_GE(pages.size(), 2u);
  std::vector<std::pair<int, std::string>> rows = kChoiceRows;
  rows.push_back({17, "  Ваш выбор..."});
  rows.push_back({18, "3"});
  EXPECT_EQ(pages[1], Page(rows));
  EXPECT_EQ(state.SearchState.FunctionChoice, 3);
}

TEST_F(PlainModeTest, InputClosedWhileTheChoiceIsAsked) {
  Type("5\r");
  EXPECT_THROW(stages->Input(state), console::InputClosed);
  EXPECT_EQ(c.Text(17, 1, 20), "  Ваш выбор...      ");
  EXPECT_EQ(c.console.CursorColumn(), 15);
  EXPECT_EQ(c.console.CursorRow(), 17);
}

TEST_F(PlainModeTest, ParameterScreenWithTheDefaultsTyped) {
  Type("1\r");
  Type(kDefaultAnswers);
  stages->Input(state);
  EXPECT_EQ(c.Dump(), Page({
                          {3, "  Начальное значение x1...-10"},
                          {4, "  Конечное значение x1....10"},
                          {6, "  Начальное значение x2...-10"},
                          {7, "  Конечное значение x2....10"},
                          {9, "  Начальное значение x3...-10"},
                          {10, "  Конечное значение x3....10"},
                          {12, "  Начальный шаг...........0.5"},
                          {13, "  Погрешность.............0.00001"},
                          {16, "  Пожалуйста, подождите..."},
                      }));
  EXPECT_EQ(c.console.CursorColumn(), 1);
  EXPECT_EQ(c.console.CursorRow(), 17);
  const engine::ParameterTable& defaults = engine::DefaultParameterTable();
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(state.ParameterTable.row(r).first, defaults.row(r).first) << r;
    EXPECT_EQ(state.ParameterTable.row(r).second, defaults.row(r).second) << r;
  }
}

TEST_F(PlainModeTest, RefusedParametersAreAskedAgainAtColumn27OfTheirRow) {
  Type("2\r");
  Type("1.2.3\rabc\r1e39\r\r");  // refused, refused, beyond a real, then an empty line
  Type("-1e-3\r");               // typed one row further down
  Type("5 junk\r");
  Type("-5\r1e-39\r");          // x2 from -5 to a value stored as 0
  Type("7\r7\r8\r");            // x3: the right limit equal to the left is refused
  Type("0\r-1\r1e-50\r.25\r");  // step: zero, negative, stored as zero
  Type("0\r2e-3\r");            // tolerance
  stages->Input(state);
  EXPECT_EQ(c.Text(3, 1, 40), "  Начальное значение x1...              ");
  EXPECT_EQ(c.Text(4, 1, 40), "-1Конечное значение x1....5 junk        ");
  EXPECT_EQ(c.Text(9, 1, 40), "  Начальное значение x3...7             ");
  EXPECT_EQ(c.Text(10, 1, 40), "  Конечное значение x3....8             ");
  EXPECT_EQ(c.Text(12, 1, 40), "  Начальный шаг............25           ");
  EXPECT_EQ(c.Text(13, 1, 40), "  Погрешность.............2e-3          ");
  const engine::ParameterTable& t = state.ParameterTable;
  EXPECT_EQ(t.row(1).first, *Real::From(-0.001L));
  EXPECT_EQ(t.row(1).second, *Real::From(5));
  EXPECT_EQ(t.row(2).first, *Real::From(-5));
  EXPECT_EQ(t.row(2).second, Real());
  EXPECT_EQ(t.row(3).first, *Real::From(7));
  EXPECT_EQ(t.row(3).second, *Real::From(8));
  EXPECT_EQ(t.row(4).first, *Real::From(0.25L));
  EXPECT_EQ(t.row(4).second, *Real::From(0.002L));
  EXPECT_EQ(c.backend.pending_keys(), 0u);
}

TEST(AcceptParameterTest, RefusesWhatCannotBeSearched) {
  const Real zero;
  const Real one = *Real::From(1);
  struct Case {
    long double typed;
    int row;
    bool second;
    Real first;
    bool accepted;
  } cases[] = {
      {1.7e38L, 1, false, zero, true},   // the largest reals are fine
      {1.8e38L, 1, false, zero, false},  // beyond 2^127
      {-1.8e38L, 2, true, zero, false},
      {0x1.fffffffffep126L, 1, false, zero, true},   // the largest real
      {0x1.ffffffffffp126L, 1, false, zero, false},  // rounds up to 2^127
      {1, 1, true, one, false},                      // right limit equal to the left
      {1, 1, false, one, true},                      // a first value equal to anything
      {0, 3, true, zero, false},
      {0, 4, false, zero, false},  // step
      {0, 4, true, zero, false},   // tolerance
      {-0.5L, 4, false, zero, false},
      {1e-40L, 4, true, zero, false},  // positive, but stored as 0
      {1e-40L, 2, false, zero, true},  // a limit stored as 0
      {1e-30L, 4, true, zero, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AcceptParameter(c.typed, c.row, c.second, c.first).has_value(), c.accepted)
        << static_cast<double>(c.typed) << " row " << c.row << " second " << c.second;
  }
}

TEST(PlainElapsedTimeTest, BorrowsFieldByFieldAndIgnoresHours) {
  struct Case {
    engine::ClockReading start, end;
    ElapsedTime elapsed;
  } cases[] = {
      {{12, 0, 10, 50}, {12, 1, 10, 20}, {0, 59, 70}},
      {{12, 59, 58, 50}, {13, 0, 1, 20}, {0, 2, 70}},
      {{10, 0, 0, 0}, {11, 0, 5, 0}, {0, 5, 0}},
      {{10, 5, 7, 10}, {10, 17, 9, 35}, {12, 2, 25}},
      {{23, 59, 59, 99}, {0, 0, 0, 0}, {0, 0, 1}},  // over midnight
  };
  for (const Case& c : cases) {
    const ElapsedTime got = PlainElapsedTime(c.start, c.end);
    EXPECT_EQ(got, c.elapsed) << got.minutes << "m:" << got.seconds << "s:" << got.hundredths;
  }
}

TEST_F(PlainModeTest, ReportRowsAndTheTimeTaken) {
  engine::SearchState& s = state.SearchState;
  s.FunctionChoice = 2;
  s.x(1) = *Real::From(1);
  s.x(2) = *Real::From(-0.5L);
  s.x(3) = *Real::From(123456.25L);
  s.Increment = Real();
  s.Tolerance = engine::DefaultParameterTable().row(4).second;
  s.IterationCount = 282;
  s.SearchStart = {12, 0, 10, 50};
  c.backend.Advance(70'200);  // the clock reads 12:01:10.20
  c.console.MoveCursor(1, 17);
  c.backend.PressKey('x', 70'300);
  EXPECT_EQ(stages->AfterSearch(state), 0);
  EXPECT_EQ(c.Dump(), Page({
                          {3, "                  x1 + x2 + x3"},
                          {4, "  2.  f(x) = ───────────────────────"},
                          {5, "                  x1 * x2 * x3"},
                          {8, "   x1_min = 1.000000000"},
                          {9, "   x2_min = -0.500000000"},
                          {10, "   x3_min = 123456.250000000"},
                          {12, "    y_min = -2.000008100"},
                          {14, "   dx = 0.000000000000"},
                          {15, "    e = 0.000010000000"},
                          {17, " всего итераций: 282"},
                          {19, " время: 0m:59s:70ms"},
                      }));
  EXPECT_EQ(c.console.CursorRow(), 20);
  EXPECT_EQ(s.SearchEnd.minute, 1);
  EXPECT_EQ(s.SearchEnd.second, 10);
  EXPECT_EQ(s.SearchEnd.hundredths, 20);
  EXPECT_EQ(c.backend.pending_keys(), 0u);
}

// Every real shows exactly in fixed point, on its row, up to the largest
// (the digits are the exact values of the reals nearest the decimals given).
TEST_F(PlainModeTest, ReportShowsHugeRealsInFixedPointOnTheirRows) {
  engine::SearchState& s = state.SearchState;
  s.FunctionChoice = 2;
  s.x(1) = *Real::From(9.999999999997e36L);
  s.x(2) = *Real::From(-1.7e38L);
  s.x(3) = *Real::From(1);
  s.Increment = *Real::From(3e36L);
  s.Tolerance = engine::DefaultParameterTable().row(4).second;
  c.console.MoveCursor(1, 17);
  EXPECT_EQ(stages->AfterSearch(state), 0);
  for (auto [row, text] : {std::pair<int, std::string>{
                               8, "   x1_min = 9999999999997247579694765916372860928.000000000"},
                           {9, "   x2_min = -170000000000001565887595605745326882816.000000000"},
                           {10, "   x3_min = 1.000000000"},
                           {12, "    y_min = 0.000000000"},
                           {14, "   dx = 3000000000001108555219813181591388160.000000000000"},
                           {15, "    e = 0.000010000000"},
                           {17, " всего итераций: 0"}}) {
    EXPECT_EQ(c.Text(row, 1, 80), text + std::string(80 - console::ToCp866(text).size(), ' '));
  }
}

// y_min keeps fixed point while its row ends by column 79, and takes the
// exponent form, on the same row, only past it.
TEST_F(PlainModeTest, ReportTakesTheExponentFormOnlyWhereTheRowWouldPassColumn79) {
  struct Case {
    int function;
    Extended x1, x2, x3;   // function 2 with x3 = 1 is about 1 / (x1 * x2)
    int integer_digits;    // in fixed point; 0 for the exponent form
    const char* exponent;  // the exponent form's text
  } cases[] = {
      {2, 1e-25L, 1e-25L, 1, 50, nullptr},               // 9.999999999999e49: 72 columns
      {2, 1e-28L, 2e-29L, 1, 57, nullptr},               // 4.999999999998e56: 79 columns
      {2, -1e-28L, 2e-29L, 1, 0, "-5.000000000E+0056"},  // its negative: 80 columns
      {2, 1e-29L, 1e-29L, 1, 0, "1.000000000E+0058"},    // 9.999999999991e57
      {1, 5000, 5000, 5000, 0, "        INF"},           // exp(15000) overflows
  };
  for (const Case& k : cases) {
    support::TestConsole t;
    std::unique_ptr<ModeStages> plain = MakePlainStages(t.console, nullptr);
    engine::SearchState& s = state.SearchState;
    s.FunctionChoice = static_cast<std::uint8_t>(k.function);
    s.x(1) = *Real::From(k.x1);
    s.x(2) = *Real::From(k.x2);
    s.x(3) = *Real::From(k.x3);
    s.Tolerance = engine::DefaultParameterTable().row(4).second;
    t.console.MoveCursor(1, 17);
    EXPECT_EQ(plain->AfterSearch(state), 0);
    const std::string row = t.Text(12, 1, 80);
    const std::string number = row.substr(12, row.find_last_not_of(' ') - 11);
    SCOPED_TRACE(row);
    EXPECT_EQ(row.substr(0, 12), "    y_min = ");
    if (k.exponent != nullptr) {
      EXPECT_EQ(number, k.exponent);
    } else {
      ASSERT_EQ(number.size(), static_cast<std::size_t>(k.integer_digits) + 10);
      EXPECT_EQ(number.find_first_not_of("0123456789"), static_cast<std::size_t>(k.integer_digits));
      EXPECT_EQ(number.substr(static_cast<std::size_t>(k.integer_digits)), ".000000000");
    }
    EXPECT_EQ(t.Text(13, 1, 80), std::string(80, ' '));  // the rows below stay in place
    EXPECT_EQ(t.Text(14, 1, 22), "   dx = 0.000000000000");
  }
}

TEST_F(PlainModeTest, ReportEndsAtTheEndOfInput) {
  state.SearchState.FunctionChoice = 3;
  EXPECT_EQ(stages->AfterSearch(state), 0);  // no key left: that counts as the key
  EXPECT_EQ(c.Text(4, 1, 36), "  3.  f(x) = ───────────────────────");
}

TEST_F(PlainModeTest, ReportFlushesTypedKeysBeforeItsWait) {
  state.SearchState.FunctionChoice = 1;
  c.backend.PressKey('a');  // typed during the search
  c.backend.PressKey('b', 5000);
  EXPECT_EQ(stages->AfterSearch(state), 0);
  EXPECT_EQ(c.backend.now_ms(), 5000);  // it waited for the later key
}

TEST_F(PlainModeTest, InterruptionMessageThenOneLineUpToEnter) {
  c.console.MoveCursor(1, 17);
  Type("q and more\r");  // the interrupting key begins the line
  Type("9\r");
  EXPECT_EQ(stages->AfterInterruption(state), 0);
  EXPECT_EQ(c.Text(18, 1, 30), "Процесс прерван!!!q and more  ");
  EXPECT_EQ(c.console.CursorRow(), 19);
  EXPECT_EQ(c.backend.pending_keys(), 2u);  // nothing read past ENTER
}

TEST_F(PlainModeTest, InterruptionEndsAtTheEndOfInput) {
  Type("q");
  EXPECT_EQ(stages->AfterInterruption(state), 0);
  EXPECT_EQ(c.Text(2, 1, 19), "Процесс прерван!!!q");
}

TEST_F(PlainModeTest, NumericFailureNamesTheCoordinateAndWaitsForEnter) {
  c.console.MoveCursor(1, 17);
  c.backend.PressKey('z');       // typed during the search: flushed
  c.backend.PressKey(13, 1000);  // the ENTER that ends it
  EXPECT_EQ(stages->AfterNumericFailure(state, {RunOutcome::kUnstorableValue, 3}), 3);
  EXPECT_EQ(c.Text(18, 1, 52), "Поиск остановлен: переполнение при поиске по x3.    ");
  EXPECT_EQ(c.Text(19, 1, 38), "Уменьшите начальный шаг или пределы.  ");
  EXPECT_EQ(c.backend.now_ms(), 1000);
}

// Each cause in its own words, on the screen and in the one line told.
TEST_F(PlainModeTest, NumericFailureSaysWhatHappened) {
  struct Case {
    RunOutcome cause;
    const char* what;
    const char* advice;
  } cases[] = {
      {RunOutcome::kUnstorableValue, "Поиск остановлен: переполнение при поиске по x2.",
       "Уменьшите начальный шаг или пределы."},
      {RunOutcome::kWalkCycle, "Поиск остановлен: уточнение минимума зациклилось при поиске по x2.",
       "Увеличьте погрешность или уменьшите пределы."},
      {RunOutcome::kScanStalled, "Поиск остановлен: сканирование не продвигается при поиске по x2.",
       "Увеличьте погрешность или уменьшите пределы."},
  };
  for (const Case& k : cases) {
    support::TestConsole t;
    std::vector<std::string> told;
    std::unique_ptr<ModeStages> plain =
        MakePlainStages(t.console, [&told](std::string_view line) { told.emplace_back(line); });
    t.console.MoveCursor(1, 17);
    t.backend.PressKey(13);
    EXPECT_EQ(plain->AfterNumericFailure(state, {k.cause, 2}), 3);
    const std::string what = k.what, advice = k.advice;
    EXPECT_EQ(t.Text(18, 1, 80), what + std::string(80 - console::ToCp866(what).size(), ' '));
    EXPECT_EQ(t.Text(19, 1, 80), advice + std::string(80 - console::ToCp866(advice).size(), ' '));
    EXPECT_EQ(told, std::vector<std::string>{what + " " + advice});
  }
}

TEST_F(PlainModeTest, NumericFailureEndsAtTheEndOfInput) {
  EXPECT_EQ(stages->AfterNumericFailure(state, {RunOutcome::kUnstorableValue, 1}), 3);
  EXPECT_EQ(c.Text(2, 1, 48), "Поиск остановлен: переполнение при поиске по x1.");
}

TEST_F(PlainModeTest, HostPassesTheKeyboardAndShowsNothing) {
  engine::SearchHost& host = stages->Host();
  EXPECT_FALSE(host.KeyWaiting());
  c.backend.PressKey('k');
  c.backend.PressKey('l');
  EXPECT_TRUE(host.KeyWaiting());
  EXPECT_TRUE(host.KeyWaiting());  // consumes nothing
  host.FlushKeyboard();
  EXPECT_FALSE(host.KeyWaiting());
  const std::string before = c.Dump();
  host.ReportProgress(engine::ProgressReport{});
  EXPECT_EQ(c.Dump(), before);
  c.backend.Advance(3'723'450);  // 12:00:00.00 + 1:02:03.45
  const engine::ClockReading now = stages->Clock();
  EXPECT_EQ(now.hour, 13);
  EXPECT_EQ(now.minute, 2);
  EXPECT_EQ(now.second, 3);
  EXPECT_EQ(now.hundredths, 45);
}

// Whole plain-mode runs through the search cycle with the real engine.
class PlainFlowTest : public PlainModeTest {
 protected:
  int Run() { return RunSearchCycle(state, *stages); }
};

TEST_F(PlainFlowTest, FunctionOneWithAllDefaultsTyped) {
  Type("1\r");
  Type(kDefaultAnswers);
  c.backend.PressKey('x', 90'000);  // the key after the report
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(c.Dump(), Page({
                          {3, "                exp(x1 + x2 + x3)"},
                          {4, "  1.  f(x) = ───────────────────────"},
                          {5, "                x1 * x2^2 * x3^3"},
                          {8, "   x1_min = 0.999980309"},
                          {9, "   x2_min = 1.999981229"},
                          {10, "   x3_min = 2.999981524"},
                          {12, "    y_min = 3.735451793"},
                          {14, "   dx = 0.000002239691"},
                          {15, "    e = 0.000010000000"},
                          {17, " всего итераций: 141"},
                          {19, " время: 0m:0s:0ms"},
                      }));
  ASSERT_EQ(pages.size(), 3u);  // choice, parameters, report
  EXPECT_EQ(pages[2].substr(pages[2].find("  Пожалуйста")),
            "  Пожалуйста, подождите...\n" + std::string(9, '\n'));
  EXPECT_EQ(c.backend.pending_keys(), 0u);
  EXPECT_TRUE(c.backend.tones().empty());
  EXPECT_TRUE(c.screen.cursor_visible());
}

// A search may walk for minutes without a look at the keyboard: the waiting
// line is put on display before it starts.
TEST_F(PlainFlowTest, WaitingLineIsShownBeforeTheSearchStarts) {
  std::vector<std::pair<long, std::string>> shown;  // polls so far, row 16
  c.backend.on_show = [&] { shown.push_back({c.backend.polls(), c.Text(16, 1, 26)}); };
  Type("1\r");
  Type(kDefaultAnswers);
  c.backend.PressKey('x', 90'000);
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].second, "  Пожалуйста, подождите...");
  const long polls_before_the_search = shown[0].first;
  // The search came after: three runs of a thousand positions, the keyboard
  // asked at every sixteenth.
  EXPECT_GT(c.backend.polls(), polls_before_the_search + 150);
}

TEST_F(PlainFlowTest, AKeyDuringTheSearchInterruptsIt) {
  Type("1\r");
  Type(kDefaultAnswers);
  // Unshown, x1's run asks the keyboard at every sixteenth of its thousand
  // positions: this key arrives during x2's run.
  c.backend.PressKeyAfterPolls('s', 100);
  Type("top\r");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(pages.size(), 2u);  // no report
  EXPECT_EQ(c.Text(16, 1, 26), "  Пожалуйста, подождите...");
  EXPECT_EQ(c.Text(17, 1, 1), " ");
  EXPECT_EQ(c.Text(18, 1, 24), "Процесс прерван!!!stop  ");
  EXPECT_EQ(c.console.CursorRow(), 19);
  EXPECT_EQ(state.SearchState.x(3), *Real::From(1));  // x3 never scanned
}

TEST_F(PlainFlowTest, OverflowInX3StopsTheSearchWithExitCode3) {
  Type("3\r-3\r3\r-2\r2\r-1\r4\r0.5\r0.00001\r");
  c.backend.PressKey(13, 5000);
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(pages.size(), 2u);
  EXPECT_EQ(c.Text(18, 1, 48), "Поиск остановлен: переполнение при поиске по x3.");
  EXPECT_EQ(c.Text(19, 1, 36), "Уменьшите начальный шаг или пределы.");
  EXPECT_EQ(c.backend.now_ms(), 5000);  // waited for the ENTER
}

TEST_F(PlainFlowTest, InputEndingAtAPromptEndsTheCycle) {
  Type("1\r-10\r10\r");
  EXPECT_THROW(Run(), console::InputClosed);
}

}  // namespace
}  // namespace driver
