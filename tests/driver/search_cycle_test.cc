/*
 * Runs real searches through RunSearchCycle with scripted stages and a scripted keyboard, then
 * checks the order of the stage calls, the state left behind and the value returned. FakeStages
 * answers each end stage from a queue: an empty StageEnd sends the cycle back to Input, while a
 * number ends it and becomes the return value. FakeHost counts polls, so a test can place a key
 * press at a chosen point of a search. Figures are compared with the golden ones of function 1.
 * OrderParameters and DecideEffectsMode are called directly, without a cycle.
 */
#include "driver/search_cycle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/program_state.h"
#include "engine/real.h"
#include "engine/search_state.h"
#include "support/golden_figures.h"

namespace driver {
namespace {

using engine::Extended;
using engine::Real;

// x must be storable as a Real, since the optional from From is dereferenced unchecked.
Real R(Extended x) { return *Real::From(x); }

std::string Digits(Extended x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.20Lg", static_cast<long double>(x));
  return text;
}

// Keys by poll number: a key is pressed at the polls listed in press_at and
// stays waiting until a flush.
class FakeHost : public engine::SearchHost {
 public:
  bool KeyWaiting() override {
    // Counted before the comparison, so the first poll is number 1: with press_at = {5}, polls 1
    // to 4 see no key.
    ++polls;
    for (int n : press_at)
      if (n == polls) key = true;
    return key;
  }
  void FlushKeyboard() override { key = false; }
  void ReportProgress(const engine::ProgressReport&) override { ++reports; }

  std::vector<int> press_at;
  bool key = false;
  // Not reset between searches, so the numbers in press_at run on through later searches of the
  // same test.
  int polls = 0;
  int reports = 0;
};

// Mode stages that log their calls; each answer comes from a script.
class FakeStages : public ModeStages {
 public:
  void Input(ProgramState& state) override {
    log.push_back("Input");
    // Read before the scripted input runs, so the entry shows what the cycle itself hands to
    // Input.
    candidates_at_input.push_back(state.SearchState.CandidateCount);
    if (input) input(state);
  }
  void SearchScreen(ProgramState&) override { log.push_back("SearchScreen"); }
  StageEnd AfterSearch(ProgramState& state) override {
    log.push_back("AfterSearch");
    iterations.push_back(state.SearchState.IterationCount);
    return Next(after_search);
  }
  StageEnd AfterInterruption(ProgramState& state) override {
    log.push_back("AfterInterruption");
    iterations.push_back(state.SearchState.IterationCount);
    at_interruption = state.SearchState;
    host.key = false;  // the what-next menu drops the waiting key
    return Next(after_interruption);
  }
  StageEnd AfterNumericFailure(ProgramState& state, const engine::SearchOutcome& failure) override {
    log.push_back("AfterNumericFailure " + std::to_string(failure.coordinate));
    failure_outcome = failure.outcome;
    at_interruption = state.SearchState;
    return Next(after_failure);
  }
  engine::SearchHost& Host() override { return host; }
  engine::ClockReading Clock() override {
    log.push_back("Clock");
    return {12, 34, 56, 78};
  }

  std::function<void(ProgramState&)> input;
  std::vector<StageEnd> after_search, after_interruption, after_failure;
  FakeHost host;
  std::vector<std::string> log;
  std::vector<std::array<std::uint16_t, 3>> candidates_at_input;
  // One entry for each search that ended or was interrupted; a numeric failure adds none.
  std::vector<std::int32_t> iterations;
  // A copy, because a following search overwrites the program's state. Both AfterInterruption and
  // AfterNumericFailure fill it.
  engine::SearchState at_interruption;
  engine::RunOutcome failure_outcome = engine::RunOutcome::kCompleted;

 private:
  // Takes the front answer out of the script, so {nullopt, 0} means one more cycle and then an end
  // with 0. No test expects 99, so a cycle that outruns its script fails instead of looping.
  static StageEnd Next(std::vector<StageEnd>& script) {
    if (script.empty()) return 99;  // an unscripted end stops the cycle
    StageEnd end = script.front();
    script.erase(script.begin());
    return end;
  }
};

// Function 1 with the defaults, typed in the wrong order where they can be.
void ReversedDefaults(ProgramState& state) {
  state.SearchState.FunctionChoice = 1;
  state.ParameterTable = engine::DefaultParameterTable();
  engine::ParameterRow& x1 = state.ParameterTable.row(1);
  std::swap(x1.first, x1.second);
  // Row 4 now holds 0.00001 before 0.5. The golden figures depend on the cycle putting step and
  // tolerance back in order before it searches.
  engine::ParameterRow& steps = state.ParameterTable.row(4);
  std::swap(steps.first, steps.second);
}

// Limits need the smaller value first but row 4 the larger, so one rule for the whole table would
// fail. Row 1 must be swapped, row 2 is already in order and row 3 has equal limits.
TEST(OrderParametersTest, LimitsAscendStepAboveTolerance) {
  engine::ParameterTable table;
  table.row(1) = {R(5), R(-5)};
  table.row(2) = {R(-1), R(2)};
  table.row(3) = {R(3), R(3)};
  table.row(4) = {R(0.01L), R(0.1L)};
  OrderParameters(table);
  EXPECT_EQ(table.row(1).first, R(-5));
  EXPECT_EQ(table.row(1).second, R(5));
  EXPECT_EQ(table.row(2).first, R(-1));
  EXPECT_EQ(table.row(2).second, R(2));
  EXPECT_EQ(table.row(3).first, R(3));
  EXPECT_EQ(table.row(4).first, R(0.1L));
  EXPECT_EQ(table.row(4).second, R(0.01L));
  // A row 4 already in order must stay so, which an unconditional swap would break.
  table.row(4) = {R(0.5L), R(0.001L)};
  OrderParameters(table);
  EXPECT_EQ(table.row(4).first, R(0.5L));
}

TEST(SearchCycleTest, TwoSearchesContinueTheIterationCount) {
  ProgramState state;
  FakeStages stages;
  stages.input = ReversedDefaults;
  stages.after_search = {std::nullopt, 0};
  EXPECT_EQ(RunSearchCycle(state, stages), 0);
  EXPECT_EQ(stages.log,
            (std::vector<std::string>{"Input", "SearchScreen", "Clock", "AfterSearch", "Input",
                                      "SearchScreen", "Clock", "AfterSearch"}));
  const support::DefaultSearch& g = support::kFunction1;
  EXPECT_EQ(stages.iterations, (std::vector<std::int32_t>{g.iterations, 2 * g.iterations}));
  // Candidates are counted afresh for each search.
  EXPECT_EQ(stages.candidates_at_input[1], (std::array<std::uint16_t, 3>{0, 0, 0}));
  const engine::SearchState& s = state.SearchState;
  // Still one candidate per coordinate after two searches; counts carried over would give 2 each.
  EXPECT_EQ(s.CandidateCount, (std::array<std::uint16_t, 3>{1, 1, 1}));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(Digits(s.x(k)), g.x[k - 1]) << "x" << k;
  EXPECT_EQ(s.Tolerance, R(0.00001L));
  EXPECT_EQ(s.Coordinate, 3);
  EXPECT_EQ(s.ScanLimit, R(10));
  // 56 is the third figure of the fake Clock's reading.
  EXPECT_EQ(s.SearchStart.second, 56);
  // The table keeps its ordered values.
  EXPECT_EQ(state.ParameterTable.row(1).first, R(-10));
  EXPECT_EQ(state.ParameterTable.row(4).first, R(0.5L));
  // Effects on: every scan step and walk step was reported.
  EXPECT_EQ(stages.host.reports, 2 * (3000 + g.iterations));
}

TEST(SearchCycleTest, PlainModeReportsNothing) {
  ProgramState state;
  state.EffectsMode = false;
  FakeStages stages;
  stages.input = ReversedDefaults;
  stages.after_search = {0};
  EXPECT_EQ(RunSearchCycle(state, stages), 0);
  EXPECT_EQ(stages.host.reports, 0);
  EXPECT_EQ(state.SearchState.IterationCount, support::kFunction1.iterations);
}

// The 1000 scan steps give 62 polls (1000 / 16, rounded down), and the two around the walk make
// 64. Poll 74 is therefore the tenth of x2's run.
TEST(SearchCycleTest, InterruptionDuringXTwoStartsANewCycle) {
  ProgramState state;
  FakeStages stages;
  stages.input = ReversedDefaults;
  // x1's run polls 64 times (at every 16th of its 1000 scan steps, before
  // its walk and after its last step); the key comes early in x2's run.
  stages.host.press_at = {64 + 10};
  stages.after_interruption = {std::nullopt};
  stages.after_search = {7};
  EXPECT_EQ(RunSearchCycle(state, stages), 7);
  EXPECT_EQ(stages.log,
            (std::vector<std::string>{"Input", "SearchScreen", "Clock", "AfterInterruption",
                                      "Input", "SearchScreen", "Clock", "AfterSearch"}));
  const engine::SearchState& at = stages.at_interruption;
  EXPECT_EQ(at.Coordinate, 2);
  EXPECT_EQ(Digits(at.x(1)), support::kFunction1.x[0]);
  EXPECT_EQ(at.x(2), R(-10));  // the left limit: x2's bracket lies further on
  // x3's run has not begun, so x3 still has its starting value of 1.
  EXPECT_EQ(at.x(3), R(1));
  // x1's walk took 47 steps before the key came. They stay in the count, so the second search ends
  // at 47 + 141 = 188.
  EXPECT_EQ(stages.iterations,
            (std::vector<std::int32_t>{47, 47 + support::kFunction1.iterations}));
}

TEST(SearchCycleTest, InterruptionCanEndTheProgram) {
  ProgramState state;
  FakeStages stages;
  stages.input = ReversedDefaults;
  stages.host.press_at = {5};
  stages.after_interruption = {0};
  EXPECT_EQ(RunSearchCycle(state, stages), 0);
  EXPECT_EQ(stages.log.back(), "AfterInterruption");
}

// The 3 in the log is the coordinate whose run failed; the 3 returned is the scripted answer, and
// the two are independent.
TEST(SearchCycleTest, NumericFailureNamesTheCoordinate) {
  ProgramState state;
  FakeStages stages;
  stages.input = [](ProgramState& s) {
    s.SearchState.FunctionChoice = 3;
    s.ParameterTable.row(1) = {R(-3), R(3)};
    s.ParameterTable.row(2) = {R(-2), R(2)};
    s.ParameterTable.row(3) = {R(-1), R(4)};
    s.ParameterTable.row(4) = {R(0.00001L), R(0.5L)};  // ordered by the cycle
  };
  stages.after_failure = {3};
  EXPECT_EQ(RunSearchCycle(state, stages), 3);
  EXPECT_EQ(stages.log,
            (std::vector<std::string>{"Input", "SearchScreen", "Clock", "AfterNumericFailure 3"}));
  EXPECT_EQ(stages.failure_outcome, engine::RunOutcome::kUnstorableValue);
  EXPECT_EQ(stages.at_interruption.Coordinate, 3);
}

TEST(DecideEffectsModeTest, OnlyAFirstParameterOfExactlyNocoolTurnsEffectsOff) {
  struct Case {
    std::vector<std::string_view> arguments;
    bool effects;
  };
  // Case, length and position all count, arguments after the first are ignored, and an empty list
  // leaves effects on.
  const Case cases[] = {
      {{}, true},          {{"NOCOOL"}, true},
      {{"nocoolx"}, true}, {{"x", "nocool"}, true},
      {{"nocool"}, false}, {{"nocool", "more", "args"}, false},
  };
  // The failure message tests for an empty list first, because front() needs at least one element.
  for (const Case& c : cases)
    EXPECT_EQ(DecideEffectsMode(c.arguments), c.effects)
        << (c.arguments.empty() ? "(none)" : std::string(c.arguments.front()));
}

}  // namespace
}  // namespace driver
