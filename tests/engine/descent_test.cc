// The descent's figures with the default parameters, and its edge cases.
#include "engine/descent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/search_state.h"
#include "search_fixture.h"
#include "support/golden_figures.h"

namespace engine {
namespace {

using testing::Digits;
using testing::R;
using testing::Search;

TEST(ChooseScanStepTest, Examples) {
  struct Case {
    Extended left, right, tolerance, step;
    const char* digits = nullptr;  // the step exactly, where it is pinned
  };
  const Case cases[] = {
      // The defaults: the real nearest to two hundredths.
      {-10, 10, 0.00001L, 0.02L, "0.020000000000010232"},
      {-1000, 1000, 0.00001L, 2},
      {-10000, 10000, 0.00001L, 1},         // 20 would be 10 or more: start from 1
      {-5000, 5000, 0.00001L, 1},           // exactly 10 is 10 or more
      {0, 9999, 0.00001L, 9.999L},          // 9.999 is kept
      {-1, 1, 0.001L, 0.2L},                // 0.002, 0.02, then about 0.2
      {-0.001L, 0.001L, 0.00001L, 0.002L},  // 2e-6, 2e-5, 2e-4, then 2e-3 > 100 e
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << ".." << c.right);
    Search search;
    search.table.row(1) = {R(c.left), R(c.right)};
    search.state.Tolerance = R(c.tolerance);
    search.state.Coordinate = 1;
    SearchContext context{search.table, search.state, search.host, false};
    ASSERT_EQ(Descent(context).ChooseScanStep(), RunOutcome::kCompleted);
    EXPECT_NEAR(static_cast<double>(Extended{search.state.ScanStep}), static_cast<double>(c.step),
                static_cast<double>(c.step * 1e-11L));
    if (c.digits != nullptr) {
      EXPECT_EQ(Digits(search.state.ScanStep, 17), c.digits);
      EXPECT_EQ(search.state.ScanStep, R(c.step));
    }
    EXPECT_GT(search.state.ScanStep, 100 * Extended{search.state.Tolerance});
  }
}

TEST(ChooseScanStepTest, FailsWithItsCause) {
  struct Case {
    Extended left, right, tolerance;
    RunOutcome outcome;
  } cases[] = {
      // A step of 0 never grows: the scan could not advance.
      {3, 3, 0.00001L, RunOutcome::kScanStalled},
      // From 1 by tens past 100 tolerances: 10^39 cannot be stored.
      {-1e38L, 1e38L, 1.5e36L, RunOutcome::kUnstorableValue},
  };
  for (const Case& c : cases) {
    Search search;
    search.table.row(2) = {R(c.left), R(c.right)};
    search.state.Tolerance = R(c.tolerance);
    search.state.Coordinate = 2;
    SearchContext context{search.table, search.state, search.host, false};
    EXPECT_EQ(Descent(context).ChooseScanStep(), c.outcome) << c.left;
  }
}

// The default searches of functions 1 and 3: the point, the value, the
// steps, and each coordinate's one bracket just below the point found (each
// run scans with the coordinates before it found and those after it 1).
TEST(DescentTest, DefaultSearches) {
  struct Case {
    const support::DefaultSearch& figures;
    std::array<Extended, 3> bracket_near;
    Extended bracket_within;
  };
  for (const Case& c : {Case{support::kFunction1, {0.98L, 1.98L, 2.98L}, 1e-9L},
                        Case{support::kFunction3, {0.48L, 1.66L, 0.80L}, 0.01L}}) {
    const support::DefaultSearch& g = c.figures;
    SCOPED_TRACE(g.function);
    Search search;
    ASSERT_EQ(search.Run(g.function), RunOutcome::kCompleted);
    const SearchState& s = search.state;
    EXPECT_EQ(search.walk_steps, g.walk_steps);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Digits(s.x(k)), g.x[k - 1]) << "x" << k;
    EXPECT_NEAR(static_cast<double>(search.F()), g.y, 1e-7L);
    EXPECT_EQ(s.IterationCount, g.iterations);
    EXPECT_EQ(Digits(s.Increment), g.increment);
    EXPECT_LE(s.Increment, Extended{s.Tolerance} / 4);

    const Real found[3] = {s.x(1), s.x(2), s.x(3)};
    for (int k = 1; k <= 3; ++k) {
      for (int j = 1; j <= 3; ++j) search.state.x(j) = j < k ? found[j - 1] : R(1);
      const std::vector<Extended> brackets = search.BracketPositions(k);
      ASSERT_EQ(brackets.size(), 1u) << "coordinate " << k;
      EXPECT_NEAR(static_cast<double>(brackets[0]), static_cast<double>(c.bracket_near[k - 1]),
                  static_cast<double>(c.bracket_within));
    }
  }
}

TEST(DescentTest, FunctionOneTakesOneCandidatePerCoordinate) {
  Search search;
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  EXPECT_EQ(search.state.CandidateCount, (std::array<std::uint16_t, 3>{1, 1, 1}));
}

TEST(DescentTest, FunctionTwoHasNoBracketAndKeepsTheIncrement) {
  Search search;
  search.state.IterationCount = 141;
  search.state.Increment = R(2.5e-6L);
  ASSERT_EQ(search.Run(2), RunOutcome::kCompleted);
  const SearchState& s = search.state;
  EXPECT_EQ(s.CandidateCount, (std::array<std::uint16_t, 3>{0, 0, 0}));
  EXPECT_EQ(s.x(1), R(-10));
  EXPECT_EQ(s.x(2), R(-10));
  EXPECT_EQ(s.x(3), R(-10));
  EXPECT_NEAR(static_cast<double>(search.F()), 0.03L, 1e-15L);
  EXPECT_EQ(s.IterationCount, 141);
  EXPECT_EQ(s.Increment, R(2.5e-6L));
}

TEST(DescentTest, ScanPositionsStepOverThePoleAtZero) {
  // Function 2 makes no walk, so its reports are exactly the scan positions.
  Search search;
  ASSERT_EQ(search.Run(2), RunOutcome::kCompleted);
  ASSERT_EQ(search.report_counts[0], 1000u);
  const std::vector<ProgressReport>& reports = search.host.reports;
  // The 499th and 500th positions after -10.
  EXPECT_NEAR(static_cast<double>(reports[498].value), -0.0199999999949L, 1e-13L);
  EXPECT_GT(reports[499].value, 5.0e-12L);
  EXPECT_LT(reports[499].value, 5.2e-12L);
  // The last report is the first position beyond the limit.
  EXPECT_EQ(Digits(reports[999].value, 18), "10.0000000000145519");
}

TEST(DescentTest, SmallInitialStepOffersTheBracketPositionItself) {
  // With an initial step of 25 tolerances the first increment is exactly e/4
  // (as reals): no walk step, and the scan position is the candidate.
  Search search;
  search.table.row(4).first = R(0.00025L);
  search.state.Increment = R(1);
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  EXPECT_EQ(search.state.IterationCount, 0);
  EXPECT_EQ(search.state.Increment, Extended{search.state.Tolerance} / 4);
  EXPECT_EQ(search.state.CandidateCount, (std::array<std::uint16_t, 3>{1, 1, 1}));
  search.state.x(2) = search.state.x(3) = R(1);
  const std::vector<Extended> brackets = search.BracketPositions(1);
  ASSERT_EQ(brackets.size(), 1u);
  EXPECT_EQ(search.state.x(1), R(brackets[0]));
}

TEST(DescentTest, BracketAtThePoleWalksLongAndKeepsItsCandidate) {
  // From a left limit of -10.000001 one scan position falls just below the
  // pole of function 1 at 0 (the next one tolerance beyond it): a spurious
  // bracket whose walk runs tens of thousands of steps. The later candidate
  // near the true minimum fails the narrow slope test and is not taken.
  Search search;
  search.table.row(1).first = R(-10.000001L);
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  EXPECT_EQ(search.state.CandidateCount[0], 2);
  EXPECT_EQ(search.walk_steps[0], 52551);
  EXPECT_EQ(Digits(search.state.x(1), 12), "0.918202924636");
  EXPECT_EQ(search.walk_steps[1], 47);
  EXPECT_EQ(search.walk_steps[2], 47);
}

// The bracket test wants a negative slope at a and a positive one a scan
// step further on; a slope of zero (the objective flat where exp underflows)
// or NaN (infinite values where it overflows) is neither.
TEST(BracketTest, ZeroOrNaNSlopeIsNoBracket) {
  enum Kind { kNegative, kZero, kPositive, kNaN };
  struct Case {
    const char* what;
    int function;
    Extended x2, x3, e, step, a;
    Kind at_a, one_step_on;
    bool bracket;
  };
  const Case cases[] = {
      {"the default bracket of function 1", 1, 1, 1, 0.00001L, 0.02L, 0.99L, kNegative, kPositive,
       true},
      // exp(-2 x1) / (x1 - 2) falls, then underflows to 0 for x1 past 5700.
      {"negative, then zero", 3, 2, -1, 2, 1000, 5000, kNegative, kZero, false},
      // -exp(x1) / x1 falls, then overflows to -inf past 11356.52.
      {"negative, then NaN", 1, 1, -1, 0.00001L, 0.02L, 11356.51L, kNegative, kNaN, false},
      // exp(2 x1) / (2 - 3 x1): 0 far left, then rising.
      {"zero, then positive", 3, -2, -1, 2, 1000, -6000, kZero, kPositive, false},
      // exp(-2 x1) / (x1 - 2): -inf far left, then rising towards 0.
      {"NaN, then positive", 3, 2, -1, 2, 1000, -6000, kNaN, kPositive, false},
  };
  auto kind = [](Extended slope) {
    if (engine::isnan(slope)) return kNaN;
    return slope < 0 ? kNegative : (slope > 0 ? kPositive : kZero);
  };
  for (const Case& c : cases) {
    Search search;
    SearchState& s = search.state;
    s.FunctionChoice = static_cast<std::uint8_t>(c.function);
    s.Coordinate = 1;
    s.x(2) = R(c.x2);
    s.x(3) = R(c.x3);
    s.Tolerance = R(c.e);
    s.ScanStep = R(c.step);
    SearchContext context{search.table, s, search.host, false};
    Descent descent(context);
    ASSERT_EQ(kind(descent.Slope(c.a, c.e)), c.at_a) << c.what;
    ASSERT_EQ(kind(descent.Slope(c.a + Extended{s.ScanStep}, c.e)), c.one_step_on) << c.what;
    EXPECT_EQ(descent.BracketAt(c.a), c.bracket) << c.what;
  }
}

// OfferMinimum along x1 of function 1 with x2 = x3 = 1, where the minimum
// lies at x1 = 1; the forward slope over one tolerance vanishes near 1 - e/2.
TEST(OfferMinimumTest, FirstCandidateAlwaysTakenLaterOnesTested) {
  struct Case {
    std::uint16_t count_before;
    Extended x1, v;
    bool taken;
  };
  const Case cases[] = {
      {0, 1, 5, true},               // the first candidate, though higher
      {65535, 1, 5, false},          // the count wraps to 0: not the first
      {1, 5, 1 - 0.000005L, true},   // lower, slope about 0, rising beyond
      {1, 5, 0.99998L, false},       // a walk's end: slope -4e-4 fails test 2
      {1, 5, 1.00002L, false},       // slope +4e-4 fails test 2
      {1, 1, 1 - 0.000005L, false},  // x1 = 1 is the minimum: not lower
  };
  for (const Case& c : cases) {
    Search search;
    SearchState& s = search.state;
    s.FunctionChoice = 1;
    s.Coordinate = 1;
    s.Tolerance = search.table.row(4).second;
    s.x(1) = R(c.x1);
    s.x(2) = s.x(3) = R(1);
    s.CandidateCount = {c.count_before, 7, 7};
    SearchContext context{search.table, s, search.host, false};
    Descent(context).OfferMinimum(R(c.v));
    EXPECT_EQ(s.CandidateCount[0], static_cast<std::uint16_t>(c.count_before + 1));
    EXPECT_EQ(s.x(1), R(c.taken ? c.v : c.x1)) << c.count_before << " " << c.x1 << " " << c.v;
    EXPECT_EQ(s.CandidateCount[1], 7);
  }
}

TEST(OfferMinimumTest, SlopeWindowIsAFifthOfTheTolerance) {
  // Lower than x1 = 5 and rising one tolerance on; only the slope at v
  // decides, just inside or just outside e/5 on either side.
  struct Case {
    Extended v;
    Extended fifths;  // Slope(v, e) / (e/5), to 0.1%
    bool taken;
  };
  const Case cases[] = {
      {0.999995098586623498704L, 0.99L, true},
      {0.999995100578416895587L, 1.01L, false},
      {0.999994901430000027176L, -0.99L, true},
      {0.999994899438206630293L, -1.01L, false},
  };
  for (const Case& c : cases) {
    Search search;
    SearchState& s = search.state;
    s.FunctionChoice = 1;
    s.Coordinate = 1;
    s.Tolerance = search.table.row(4).second;
    s.x(1) = R(5);
    s.x(2) = s.x(3) = R(1);
    s.CandidateCount = {1, 0, 0};
    SearchContext context{search.table, s, search.host, false};
    Descent descent(context);
    const Extended e = s.Tolerance;
    ASSERT_NEAR(static_cast<double>(descent.Slope(R(c.v), e) / (e / 5)),
                static_cast<double>(c.fifths), 0.001)
        << Digits(c.v);
    ASSERT_GT(descent.Slope(R(c.v) + e, e), 0);
    descent.OfferMinimum(R(c.v));
    EXPECT_EQ(s.x(1), R(c.taken ? c.v : 5)) << Digits(c.v);
  }
}

}  // namespace
}  // namespace engine
