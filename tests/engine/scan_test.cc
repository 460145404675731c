// ScanCoordinate: keyboard rules, progress reports and numeric failures.
#include "engine/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "engine/descent.h"
#include "engine/search_state.h"
#include "search_fixture.h"
#include "support/golden_figures.h"

namespace engine {
namespace {

using testing::Digits;
using testing::R;
using testing::Search;

TEST(ScanCoordinateTest, DefaultRunReportsEveryScanStepAndPollsEverySixteenth) {
  Search search;
  ASSERT_EQ(search.Run(2), RunOutcome::kCompleted);
  EXPECT_EQ(search.report_counts, (std::array<std::size_t, 3>{1000, 1000, 1000}));
  // No bracket: one poll before every 16th of the 1000 bracket tests and one
  // after the loop.
  EXPECT_EQ(search.host.key_polls, 3 * (1000 / 16 + 1));
  EXPECT_EQ(search.host.flushes, 3);
}

TEST(ScanCoordinateTest, NoReportsWithoutEffects) {
  Search search;
  search.report_progress = false;
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  EXPECT_TRUE(search.host.reports.empty());
  EXPECT_EQ(search.state.IterationCount, support::kFunction1.iterations);
}

TEST(ScanCoordinateTest, ReportsCarryScanAndWalkSteps) {
  Search search;
  search.state.SearchStart = {11, 22, 33, 44};
  search.state.IterationCount = 1000;
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  // x1's run: 1000 scan reports and 47 walk reports.
  ASSERT_EQ(search.report_counts[0], 1047u);
  const std::vector<ProgressReport>& r = search.host.reports;
  // The walk's reports are the ones whose increment changes; the first one
  // follows the scan report of the bracket position.
  std::size_t first_walk = 1;
  while (r[first_walk].increment == r[first_walk - 1].increment) ++first_walk;
  ASSERT_LT(first_walk + 47, r.size());
  const ProgressReport& bracket = r[first_walk - 1];
  EXPECT_NEAR(static_cast<double>(bracket.value), 0.98L, 1e-9L);
  EXPECT_EQ(bracket.iterations, 1000);
  EXPECT_EQ(bracket.increment, 0);
  EXPECT_EQ(bracket.x1, -10);  // the left limit, not yet replaced
  EXPECT_EQ(bracket.x2, 1);
  EXPECT_EQ(bracket.x3, 1);
  EXPECT_EQ(bracket.y, R(Objective(1, -10, 1, 1, search.state.Tolerance)));
  EXPECT_EQ(bracket.coordinate, 1);
  EXPECT_EQ(bracket.start.minute, 22);
  EXPECT_EQ(bracket.start.hundredths, 44);
  for (int step = 0; step < 47; ++step) {
    const ProgressReport& walk = r[first_walk + step];
    EXPECT_EQ(walk.iterations, 1000 + step);  // counted after the report
    EXPECT_GT(walk.value, step == 0 ? bracket.value : r[first_walk + step - 1].value);
    EXPECT_EQ(walk.x1, -10);  // the candidate is offered after the walk
  }
  const ProgressReport& after = r[first_walk + 47];
  EXPECT_EQ(after.iterations, 1047);
  EXPECT_EQ(after.value, R(bracket.value + search.state.ScanStep));
  EXPECT_EQ(after.x1, search.state.x(1));
  EXPECT_EQ(after.increment, r[first_walk + 46].increment);
}

bool SameBits(Extended a, Extended b) { return a == b && engine::signbit(a) == engine::signbit(b); }

bool SameReport(const ProgressReport& a, const ProgressReport& b) {
  return SameBits(a.value, b.value) && SameBits(a.increment, b.increment) &&
         SameBits(a.x1, b.x1) && SameBits(a.x2, b.x2) && SameBits(a.x3, b.x3) &&
         SameBits(a.y, b.y) && a.coordinate == b.coordinate && a.iterations == b.iterations;
}

// A host that draws now and then is asked every few steps whether it would;
// the steps between go unreported, but each report it gets is the report of
// that step with every step reported, and the last step of every run is
// reported however the run ended (the walk counts its step after the
// report, a failure changes the increment after it).
TEST(ScanCoordinateTest, HostThatDrawsNowAndThenGetsTheStepsItAsksForAndEachRunsLast) {
  struct Case {
    const char* name;
    int function;
    Extended limits[3][2];
    Extended step, tolerance;
    bool key;  // a key waiting from x2's walk on (seen at the next scan step)
  } cases[] = {
      {"completed", 1, {{-10, 10}, {-10, 10}, {-10, 10}}, 0.5L, 0.00001L, false},
      {"interrupted", 1, {{-10, 10}, {-10, 10}, {-10, 10}}, 0.5L, 0.00001L, true},
      {"increment overflow", 3, {{-3, 3}, {-2, 2}, {-1, 4}}, 0.5L, 0.00001L, false},
      {"NaN in a walk", 3, {{1.97L, 8.78L}, {-18.02L, 9.29L}, {-1.97L, 10.11L}}, 2, 0.0001L,
       false},
      // The first increment (2e-20) is above e/4 but below half a unit of
      // the bracket position near 0.5: v - h is v, the backward quotient
      // zero, and the walk's first step fails after the walk has set its
      // increment.
      {"walk failing at its first step", 3, {{0, 1}, {-10, 10}, {-10, 10}}, 2e-18L, 6e-20L,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reports_with = [&](std::uint32_t stride, std::function<bool()> due) {
      Search search;
      for (int k = 1; k <= 3; ++k)
        search.table.row(k) = {R(c.limits[k - 1][0]), R(c.limits[k - 1][1])};
      search.table.row(4) = {R(c.step), R(c.tolerance)};
      search.host.stride = stride;
      search.host.due = std::move(due);
      if (c.key) {
        search.host.key_now = [&s = search.state] {
          return s.Coordinate == 2 && s.IterationCount >= 60;
        };
      }
      search.Run(c.function);
      return search.host.reports;
    };
    const std::vector<ProgressReport> every = reports_with(1, nullptr);
    int asked = 0;
    const std::vector<ProgressReport> some = reports_with(7, [&] { return ++asked % 3 == 0; });
    ASSERT_FALSE(every.empty());
    // The last step of each run: the one before the coordinate changes.
    std::vector<std::size_t> lasts;
    for (std::size_t i = 0; i < every.size(); ++i)
      if (i + 1 == every.size() || every[i + 1].coordinate != every[i].coordinate)
        lasts.push_back(i);
    // Each report of the host that draws now and then is one of every
    // step's, in order, and each run's last is among them.
    std::size_t at = 0;
    std::size_t lasts_seen = 0;
    for (const ProgressReport& r : some) {
      while (at < every.size() && !SameReport(every[at], r)) ++at;
      ASSERT_LT(at, every.size()) << "a report that no step made";
      if (std::find(lasts.begin(), lasts.end(), at) != lasts.end()) ++lasts_seen;
      ++at;
    }
    EXPECT_EQ(lasts_seen, lasts.size());
    EXPECT_TRUE(SameReport(some.back(), every.back()));
    // Asked at every 7th step, said yes every third time: a step in 21,
    // and the last of each run.
    EXPECT_LE(some.size(), every.size() / 21 + lasts.size() + 1);
  }
}

TEST(ScanCoordinateTest, ValueBeyondARealIsReportedAsItIs) {
  // Function 3 at (100, 1, 1) is about 1.3e41: shown, not a failure.
  Search search;
  search.table.row(1) = {R(100), R(101)};
  search.Run(3);
  ASSERT_EQ(search.outcomes[0], RunOutcome::kCompleted);
  const ProgressReport& first = search.host.reports.front();
  EXPECT_EQ(first.y, Objective(3, 100, 1, 1, search.state.Tolerance));
  EXPECT_NEAR(static_cast<double>(first.y / 1.3e41L), 1, 0.05L);
}

TEST(ScanCoordinateTest, KeyBeforeTheRunIsFlushed) {
  Search search;
  search.host.key = true;
  EXPECT_EQ(search.Run(1), RunOutcome::kCompleted);
  EXPECT_EQ(search.state.IterationCount, support::kFunction1.iterations);
}

TEST(ScanCoordinateTest, KeyDuringAWalkIsSeenWithinSixteenScanSteps) {
  Search search;
  search.host.on_report = [&](const ProgressReport& report) {
    if (report.iterations == 10) search.host.key = true;  // inside x1's walk
  };
  EXPECT_EQ(search.Run(1), RunOutcome::kInterrupted);
  EXPECT_FALSE(search.outcomes[1].has_value());
  // The walk ran to its end and offered its candidate; then a few scan
  // steps, up to the next poll, and no other walk.
  EXPECT_EQ(search.state.IterationCount, 47);
  EXPECT_EQ(search.state.CandidateCount[0], 1);
  EXPECT_EQ(Digits(search.state.x(1)), support::kFunction1.x[0]);
  const ProgressReport& last = search.host.reports.back();
  EXPECT_EQ(last.iterations, 47);
  EXPECT_GT(last.value, 1.0L - 1e-9L);  // the position after the bracket's
  EXPECT_LT(last.value, 1.0L + kScanPollStride * search.state.ScanStep);
  EXPECT_TRUE(search.host.key);  // not consumed
}

// A walk from a pole bracket that would take about 10^12 steps (function 2,
// x2 from -2 to 2): past 2^20 steps it polls the keyboard before every 16th
// step, and a key ends it at the next poll and the run as interrupted.
TEST(ScanCoordinateTest, KeyEndsAWalkThatHasGoneOnForTwoToTheTwentySteps) {
  constexpr std::int32_t kQuiet = 1 << 20;
  struct Case {
    std::int32_t key_at;  // the IterationCount from which a key is waiting
    std::int32_t seen_from;  // the first IterationCount at which it may be seen
  } cases[] = {
      {1, kQuiet},  // waiting from the first step: seen at the walk's first poll
      {kQuiet + 1000, kQuiet + 1000},
  };
  for (const Case& c : cases) {
    Search search;
    search.table.rows = {{{R(-3), R(3)}, {R(-2), R(2)}, {R(-1), R(1)}, {R(0.4L), R(0.00001L)}}};
    // Keys and reports without keeping the reports; a walk that misses the
    // key is stopped by the test.
    class WalkHost : public SearchHost {
     public:
      WalkHost(const SearchState& s, std::int32_t key_at) : s_(s), key_at_(key_at) {}
      bool KeyWaiting() override { return s_.Coordinate == 2 && s_.IterationCount >= key_at_; }
      void FlushKeyboard() override {}
      void ReportProgress(const ProgressReport& r) override {
        if (r.iterations > 2 * kQuiet) throw std::runtime_error("the walk missed the key");
      }

     private:
      const SearchState& s_;
      std::int32_t key_at_;
    } host(search.state, c.key_at);
    SearchState& s = search.state;
    s.FunctionChoice = 2;
    s.Tolerance = search.table.row(4).second;
    s.x(1) = R(-3);  // as x1's run left it, with no candidate
    s.x(2) = s.x(3) = R(1);
    s.Coordinate = 2;
    s.ScanLimit = search.table.row(2).second;
    s.IterationCount = 0;
    SearchContext context{search.table, s, host, true};
    ASSERT_EQ(ScanCoordinate(context, search.table.row(2).first), RunOutcome::kInterrupted);
    EXPECT_GE(s.IterationCount, c.seen_from);
    EXPECT_LT(s.IterationCount, c.seen_from + 16);
    EXPECT_EQ(s.CandidateCount[1], 0);  // the walk offered nothing
    EXPECT_EQ(s.x(2), R(1));
  }
}

TEST(ScanCoordinateTest, KeyAfterTheLastScanStepStillInterrupts) {
  Search search;
  search.report_progress = true;
  search.host.on_report = [&](const ProgressReport& report) {
    if (report.coordinate == 2 && report.value > 10) search.host.key = true;
  };
  EXPECT_EQ(search.Run(1), RunOutcome::kInterrupted);
  EXPECT_EQ(search.outcomes[1], RunOutcome::kInterrupted);
  EXPECT_EQ(search.report_counts[1], 1047u);  // the whole scan of x2 was made
  EXPECT_EQ(search.state.x(3), 1);
  EXPECT_EQ(search.state.IterationCount, 94);
}

TEST(ScanCoordinateTest, KeyInterruptsWithoutEffectsToo) {
  Search search;
  int polls = 0;
  // Press a key at the 20th poll of x1's run (unshown, it polls at every
  // sixteenth position and before every walk).
  class PollHost : public SearchHost {
   public:
    explicit PollHost(int& polls) : polls_(polls) {}
    bool KeyWaiting() override { return ++polls_ >= 20; }
    void FlushKeyboard() override {}
    void ReportProgress(const ProgressReport&) override { ADD_FAILURE(); }

   private:
    int& polls_;
  } host(polls);
  search.state.FunctionChoice = 1;
  search.state.Tolerance = search.table.row(4).second;
  search.state.Coordinate = 1;
  search.state.ScanLimit = search.table.row(1).second;
  search.state.x(1) = search.table.row(1).first;
  search.state.x(2) = search.state.x(3) = R(1);
  SearchContext context{search.table, search.state, host, false};
  EXPECT_EQ(ScanCoordinate(context, search.table.row(1).first), RunOutcome::kInterrupted);
  EXPECT_EQ(polls, 21);  // the 20th poll leaves the loop, one more after it
}

// The scan asks the keyboard only at some positions, but always before a
// walk: a key that has arrived by the bracket ends the run there, with no
// walk made, as a check at every position would; shown or not.
TEST(ScanCoordinateTest, KeyArrivedByABracketEndsTheRunBeforeItsWalk) {
  // Answers "a key is waiting" from its from-th call on, and counts the calls
  // made before the first walk.
  class CountingHost : public SearchHost {
   public:
    CountingHost(const SearchState& state, long from) : state_(state), from_(from) {}
    bool KeyWaiting() override {
      ++calls_;
      if (state_.IterationCount == 0) calls_before_walk = calls_;
      return calls_ >= from_;
    }
    void FlushKeyboard() override {}
    void ReportProgress(const ProgressReport&) override {}
    long calls_before_walk = 0;

   private:
    const SearchState& state_;
    long from_;
    long calls_ = 0;
  };
  auto run = [](bool shown, long from, long& calls_before_walk, SearchState& out) {
    Search search;
    search.state.FunctionChoice = 1;
    search.state.Tolerance = search.table.row(4).second;
    search.state.Coordinate = 1;
    search.state.ScanLimit = search.table.row(1).second;
    search.state.x(1) = search.table.row(1).first;
    search.state.x(2) = search.state.x(3) = R(1);
    CountingHost host(search.state, from);
    SearchContext context{search.table, search.state, host, shown};
    const RunOutcome outcome = ScanCoordinate(context, search.table.row(1).first);
    calls_before_walk = host.calls_before_walk;
    out = search.state;
    return outcome;
  };
  // The first walk starts at position p (from 0).
  Search probe;
  probe.state.FunctionChoice = 1;
  probe.state.Tolerance = probe.table.row(4).second;
  probe.state.x(1) = probe.table.row(1).first;
  probe.state.x(2) = probe.state.x(3) = R(1);
  const std::vector<Extended> brackets = probe.BracketPositions(1);
  ASSERT_FALSE(brackets.empty());
  const long p = engine::lround((brackets[0] - probe.table.row(1).first) / probe.state.ScanStep);
  ASSERT_NE((p + 1) % kScanPollStride, 0) << "the bracket falls on a regular check";
  // The regular checks before p, then the one before the walk.
  const long before_walk = (p + 1) / kScanPollStride + 1;
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "unshown");
    long calls = 0;
    SearchState state;
    ASSERT_EQ(run(shown, 1L << 40, calls, state), RunOutcome::kCompleted);
    EXPECT_EQ(calls, before_walk);
    EXPECT_EQ(run(shown, before_walk, calls, state), RunOutcome::kInterrupted);
    EXPECT_EQ(state.IterationCount, 0);
    EXPECT_EQ(state.CandidateCount[0], 0);
  }
}

TEST(ScanCoordinateTest, SecondSearchContinuesTheIterationCount) {
  Search search;
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  EXPECT_EQ(search.state.IterationCount, support::kFunction1.iterations);
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  EXPECT_EQ(search.state.IterationCount, 2 * support::kFunction1.iterations);
  EXPECT_EQ(Digits(search.state.x(3)), "2.9999815236078575253");
}

TEST(ScanCoordinateTest, IterationCountWraps) {
  Search search;
  search.state.IterationCount = 2147483647 - 100;
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  EXPECT_EQ(search.state.IterationCount, -2147483648 + 40);
}

struct FailureCase {
  const char* name;
  int function;
  Extended limits[3][2];
  Extended step, tolerance;
  RunOutcome outcome;
  int coordinate;                 // the run that fails
  std::array<int, 3> walk_steps;  // steps counted before the failure
};

class NumericFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NumericFailureTest, StopsTheSearchNamingTheCoordinate) {
  const FailureCase& c = GetParam();
  for (bool effects : {true, false}) {
    Search search;
    search.report_progress = effects;
    for (int k = 1; k <= 3; ++k)
      search.table.row(k) = {R(c.limits[k - 1][0]), R(c.limits[k - 1][1])};
    search.table.row(4) = {R(c.step), R(c.tolerance)};
    EXPECT_EQ(search.Run(c.function), c.outcome);
    EXPECT_EQ(search.state.Coordinate, c.coordinate);
    EXPECT_EQ(search.walk_steps, c.walk_steps);
  }
}

// clang-format off
const FailureCase kFailureCases[] = {
    // The x3 walk's increment grows until its 15th step cannot store it.
    {"IncrementOverflow", 3, {{-3, 3}, {-2, 2}, {-1, 4}}, 0.5L, 0.00001L,
     RunOutcome::kUnstorableValue, 3, {24, 59, 14}},
    // The x2 walk reaches x2 = 433385, where exp overflows and the quotients
    // become NaN.
    {"NaNInWalk", 3, {{1.97L, 8.78L}, {-18.02L, 9.29L}, {-1.97L, 10.11L}}, 2, 0.0001L,
     RunOutcome::kUnstorableValue, 2, {0, 7, 0}},
    // Equal limits: a scan step of 0 never grows.
    {"EqualLimits", 1, {{-10, 10}, {2, 2}, {-10, 10}}, 0.5L, 0.00001L,
     RunOutcome::kScanStalled, 2, {47, 0, 0}},
    // A negative tolerance (refused at input) lets a scan step of 0 through:
    // the scan position cannot advance.
    {"StalledScan", 2, {{0, 1e-36L}, {-10, 10}, {-10, 10}}, 0.5L, -0.00001L,
     RunOutcome::kScanStalled, 1, {0, 0, 0}},
    // A scan step of 1 is less than half a unit of an extended near 1e30:
    // the first position cannot advance.
    {"FarScan", 1, {{1e30L, 2e30L}, {-10, 10}, {-10, 10}}, 0.5L, 0.00001L,
     RunOutcome::kScanStalled, 1, {0, 0, 0}},
    // x1 and x2 keep their left limits (no bracket). Far out on x3 the
    // differences of F_k are rounding noise, which makes brackets, and the
    // walk's increment, below half a unit of v, comes back to a value it had.
    {"WalkCycle", 3, {{1e-6L, 2e-6L}, {1e-6L, 2e-6L}, {999999995000, 1000000005000}}, 0.1L, 1e-7L,
     RunOutcome::kWalkCycle, 3, {0, 0, 0}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Inputs, NumericFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& param) {
                           return param.param.name;
                         });

// A point that stands still is not stuck: x1's walk stands at
// -0.50000270541750069 for 2^20 steps while its increment creeps up from
// 3.2468e-13 towards half a unit of v (4.547e-13), then moves on and ends by
// the increment test.
TEST(ScanCoordinateTest, WalkThatStandsForMillionsOfStepsMovesOnAndEnds) {
  Search search;
  search.report_progress = false;
  search.table.row(1) = {R(-0.5027054170597248L), R(-0.5L)};
  search.table.row(2) = {R(2.5491960377831406e-05L), R(0.0490494L)};
  search.table.row(3) = {R(-8.045693445421535e-08L), R(1.17679637544957294L)};
  search.table.row(4) = {R(3.24678e-11L), R(1.2858738383381287e-12L)};
  ASSERT_EQ(search.Run(3), RunOutcome::kCompleted);
  EXPECT_EQ(search.state.IterationCount, 4'182'000);
  char report[96];
  std::snprintf(report, sizeof report, "%.9Lf %.9Lf %.9Lf %.9Lf",
                static_cast<long double>(search.state.x(1).value()),
                static_cast<long double>(search.state.x(2).value()),
                static_cast<long double>(search.state.x(3).value()),
                static_cast<long double>(search.F()));
  EXPECT_STREQ(report, "-0.499998811 0.000025492 -0.000000080 -78704.687392326");
}

// A walk along x3 of function 3 with x1 = x2 = c, from v, with the
// tolerance e and the initial step given: far out on x3 an increment above
// e/4 can lie below half a unit in the last place of v, so v stands still.
struct FarWalk {
  Search search;
  RunOutcome outcome;
  FarWalk(Extended c, Extended e, Extended step, Extended v, bool report = true) {
    search.table.row(4) = {R(step), R(e)};
    SearchState& s = search.state;
    s.FunctionChoice = 3;
    s.Coordinate = 3;
    s.Tolerance = search.table.row(4).second;
    s.ScanStep = R(1);
    s.x(1) = s.x(2) = R(c);
    SearchContext context{search.table, s, search.host, report};
    outcome = Descent(context).RefineMinimum(R(v));
  }
};

TEST(RefineMinimumTest, PointStandingStillEndsTheWalkAsUsual) {
  // Half a unit of a real near 1e6 is about 5e-7. The walk's last steps have
  // increments between that and e/4: v stands still while the increment
  // shrinks, and the walk ends through the increment test as always.
  FarWalk walk(1e-3L, 1e-7L, 1e-4L, 999999.25L);
  ASSERT_EQ(walk.outcome, RunOutcome::kCompleted);
  const std::vector<ProgressReport>& reports = walk.search.host.reports;
  ASSERT_EQ(reports.size(), 342u);
  EXPECT_EQ(reports[338].value, reports[337].value);
  EXPECT_GT(reports[338].increment, 0.25e-7L);  // still a step, yet v stood
  EXPECT_EQ(reports[341].value, reports[337].value);
  EXPECT_EQ(walk.search.state.IterationCount, 342);
  EXPECT_EQ(Digits(walk.search.state.x(3), 18), "999999.250707626343");
}

TEST(RefineMinimumTest, WalkThatRepeatsItsStateIsAFailure) {
  struct Case {
    Extended c, e, step, v;
    std::int32_t steps;  // counted before the failure
  } cases[] = {
      // Near x3 = 1e10 the two quotients are nearly equal: the increment
      // settles at about 0.001, far above e/4, below half a unit of v. The
      // pair of point and increment repeats at the second step.
      {1e-6L, 1e-5L, 0.1L, 1e10L, 1},
      // Here v stands still while the increment wanders for millions of
      // steps before a pair repeats.
      {1e-1L, 1e-7L, 1e-5L, 1e6L, (1 << 23) - 1},
  };
  for (const Case& c : cases) {
    FarWalk walk(c.c, c.e, c.step, c.v, /*report=*/false);
    EXPECT_EQ(walk.outcome, RunOutcome::kWalkCycle) << Digits(c.v);
    EXPECT_EQ(walk.search.state.IterationCount, c.steps) << Digits(c.v);
  }
}

}  // namespace
}  // namespace engine
