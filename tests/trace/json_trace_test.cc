#include "trace/json_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "trace/recorded_search.h"

namespace trace {
namespace {

using engine::RunOutcome;
using testing::Fields;
using testing::Number;
using testing::Numbers;
using testing::ParseTrace;
using testing::R;
using testing::RecordedSearch;

std::vector<Fields> Events(const std::vector<Fields>& lines, const std::string& event) {
  std::vector<Fields> out;
  for (const Fields& f : lines)
    if (f.at("event") == event) out.push_back(f);
  return out;
}

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

TEST(TraceNumberTest, ReadsBackAsTheSameLongDouble) {
  const Extended cases[] = {
      0,
      -0.0L,
      1,
      -10,
      0.1L,
      1.0L / 3,
      0.020000000000010231815L,  // the default ScanStep
      std::numeric_limits<Extended>::max(),
      std::numeric_limits<Extended>::min(),
      std::numeric_limits<Extended>::denorm_min(),
      std::numeric_limits<Extended>::epsilon(),
      1e4000L,
      -3.7354517928652068812e-300L,
      std::nextafter(1.0L, 2.0L),
      std::nextafter(1.0L, 0.0L),
  };
  for (Extended x : cases) {
    std::string text;
    AppendNumber(text, x);
    EXPECT_TRUE(SameBits(Number(text), x)) << text;
  }
  std::string text;
  AppendNumber(text, HUGE_VALL);
  AppendNumber(text, -HUGE_VALL);
  AppendNumber(text, std::numeric_limits<Extended>::quiet_NaN());
  EXPECT_EQ(text, "\"inf\"\"-inf\"\"nan\"");
}

// Beyond the digits of the exact path: the library's shortest text, fixed
// or scientific, whichever is shorter, a whole number with all its digits.
TEST(TraceNumberTest, FarMagnitudesAsTheLibraryWritesThem) {
  const struct {
    Extended x;
    const char* text;
  } cases[] = {
      {282321246889269141389312.0L, "282321246889269141389312"},
      {0x1p70L, "1180591620717411303424"},
      {1e30L, "1e+30"},
      {123456789012345678901234567.0L, "1.234567890123456789e+26"},
      {1e-30L, "1e-30"},
      {0x1p-70L, "8.470329472543003391e-22"},
      {1e4000L, "1e+4000"},
      {-3.5e-4000L, "-3.5e-4000"},
  };
  for (const auto& c : cases) {
    std::string text;
    AppendNumber(text, c.x);
    EXPECT_EQ(text, c.text);
  }
}

// A decimal text as (significant digits, exponent of the first): "0.0250"
// and "2.5e-2" both give ("25", -1).
std::pair<std::string, int> Decimal(const std::string& text) {
  std::string digits;
  int point = -1, exponent = 0;
  std::size_t i = text[0] == '-' ? 1 : 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      point = static_cast<int>(digits.size());
      continue;
    }
    digits += text[i];
  }
  if (i < text.size()) exponent = std::stoi(text.substr(i + 1));
  if (point < 0) point = static_cast<int>(digits.size());
  const std::size_t lead = digits.find_first_not_of('0');
  digits = digits.substr(lead);
  const int first = point - static_cast<int>(lead) - 1 + exponent;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, first};
}

TEST(TraceNumberTest, TwentyOneDigitsRoundedAsTheLibraryRoundsThem) {
  // Seeded random significands over binary exponents -61..63 (where the
  // exact integer conversion serves; beyond, the library's shortest form is
  // only read back) against glibc's %.20Le, which rounds the exact value to
  // 21 digits as well.
  std::uint64_t seed = 0x9e3779b97f4a7c15u;
  auto next = [&seed] {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t m = next() | (1ull << 63);
    const int e = static_cast<int>(next() % 400) - 200;
    Extended x = engine::ldexp(static_cast<Extended>(m), e - 63);
    if (next() % 2) x = -x;
    std::string mine;
    AppendNumber(mine, x);
    ASSERT_TRUE(SameBits(Number(mine), x)) << mine;
    char library[64];
    std::snprintf(library, sizeof library, "%.20Le", static_cast<long double>(x));
    if (e < -61 || e > 63) continue;  // the library's shortest form
    EXPECT_EQ(Decimal(mine), Decimal(library)) << mine << " vs " << library;
  }
}

TEST(SearchTraceTest, DefaultSearchOfFunctionOne) {
  RecordedSearch search;
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  const std::vector<Fields> lines = ParseTrace(search.Trace());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().at("event"), "setup");
  EXPECT_EQ(lines.front().at("function"), "1");
  EXPECT_EQ(lines.front().at("limits"), "[[-10,10],[-10,10],[-10,10]]");
  EXPECT_EQ(lines.front().at("step"), "0.5");
  EXPECT_TRUE(SameBits(Number(lines.front().at("tolerance")), search.state.Tolerance));

  const std::vector<Fields> runs = Events(lines, "run");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(Events(lines, "bracket").size(), 3u);
  const std::vector<Fields> walks = Events(lines, "walk_end");
  ASSERT_EQ(walks.size(), 3u);
  for (const Fields& walk : walks) {
    EXPECT_EQ(walk.at("steps"), "47");
    EXPECT_EQ(walk.at("steps_kept"), "47");
  }
  EXPECT_EQ(Events(lines, "step").size(), 141u);
  for (const Fields& candidate : Events(lines, "candidate"))
    EXPECT_EQ(candidate.at("verdict"), "first");

  // Each run and bracket where the scan put them: a run of 1000 positions
  // from -10 in steps of ScanStep (added in extended), every one kept, and
  // the bracket just below the minimum at 1, 2 and 3.
  for (int k = 1; k <= 3; ++k) {
    const Fields& run = runs[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(run.at("coordinate"), std::to_string(k));
    EXPECT_TRUE(SameBits(Number(run.at("scan_step")), search.state.ScanStep));
  }
  // Each with F_k there: the run's point with x_k replaced by a.
  std::vector<Extended> scanned;
  int coordinate = 0;
  Extended a = 0;
  std::size_t positions = 0;
  for (const Fields& line : lines) {
    if (line.at("event") == "run") {
      scanned = Numbers(line.at("point"));
      coordinate = std::stoi(line.at("coordinate"));
      a = -10;
    }
    if (line.at("event") != "scan") continue;
    ++positions;
    ASSERT_TRUE(SameBits(Number(line.at("a")), a)) << coordinate << " " << static_cast<double>(a);
    scanned[static_cast<std::size_t>(coordinate - 1)] = a;
    ASSERT_TRUE(
        SameBits(Number(line.at("f")),
                 engine::Objective(1, scanned[0], scanned[1], scanned[2], search.state.Tolerance)))
        << coordinate << " " << static_cast<double>(a);
    a += search.state.ScanStep;
  }
  EXPECT_EQ(positions, 3000u);
  const std::vector<Fields> brackets = Events(lines, "bracket");
  for (int k = 1; k <= 3; ++k)
    EXPECT_NEAR(static_cast<double>(Number(brackets[static_cast<std::size_t>(k - 1)].at("a"))),
                k - 0.02L, 1e-9L);

  // The end carries the report's result, to the last bit.
  const Fields& end = lines.back();
  ASSERT_EQ(end.at("event"), "end");
  EXPECT_EQ(end.at("outcome"), "result");
  const std::vector<Extended> point = Numbers(end.at("point"));
  ASSERT_EQ(point.size(), 3u);
  for (int k = 1; k <= 3; ++k)
    EXPECT_TRUE(SameBits(point[static_cast<std::size_t>(k - 1)], search.state.x(k)));
  EXPECT_TRUE(SameBits(Number(end.at("value")),
                       engine::Objective(1, search.state.x(1), search.state.x(2), search.state.x(3),
                                         search.state.Tolerance)));
  EXPECT_NEAR(static_cast<double>(Number(end.at("value"))), 3.7354518L, 1e-7L);
  EXPECT_TRUE(SameBits(Number(end.at("increment")), search.state.Increment));
  EXPECT_EQ(end.at("iteration_count"), "141");
}

TEST(SearchTraceTest, WalkStepsReadBackAsTheWalkMadeThem) {
  // Effects mode: the progress reports of the walk give v and Increment of
  // each step, which the trace must hold bit for bit.
  RecordedSearch search;
  search.effects = true;
  ASSERT_EQ(search.Run(1), RunOutcome::kCompleted);
  std::vector<const engine::ProgressReport*> walk_reports;
  // A walk step's report shows the count before the step: the reports whose
  // successor counts one more.
  for (std::size_t i = 0; i + 1 < search.host.reports.size(); ++i)
    if (search.host.reports[i + 1].iterations == search.host.reports[i].iterations + 1)
      walk_reports.push_back(&search.host.reports[i]);
  const std::vector<Fields> steps = Events(ParseTrace(search.Trace()), "step");
  ASSERT_EQ(steps.size(), 141u);
  ASSERT_EQ(walk_reports.size(), 141u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_TRUE(SameBits(Number(steps[i].at("v")), walk_reports[i]->value)) << i;
    EXPECT_TRUE(SameBits(Number(steps[i].at("increment")), walk_reports[i]->increment)) << i;
  }
  // Each step names its run and walk (one walk a run here) and carries F_k
  // at its point, the other coordinates as the run's results left them.
  const Extended e = search.state.Tolerance;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const int k = static_cast<int>(i / 47) + 1;
    ASSERT_EQ(steps[i].at("coordinate"), std::to_string(k)) << i;
    EXPECT_EQ(steps[i].at("walk"), std::to_string(k)) << i;
    Extended x[3] = {search.state.x(1), search.state.x(2), search.state.x(3)};
    for (int j = k; j < 3; ++j) x[j] = 1;  // x2, x3 start at 1
    x[k - 1] = Number(steps[i].at("v"));
    EXPECT_TRUE(SameBits(Number(steps[i].at("f")), engine::Objective(1, x[0], x[1], x[2], e))) << i;
  }
}

TEST(SearchTraceTest, InterruptionEndsTheTrace) {
  RecordedSearch search;
  search.effects = true;
  search.host.on_report = [&](const engine::ProgressReport& report) {
    if (report.coordinate == 2 && report.value > 0) search.host.key = true;
  };
  ASSERT_EQ(search.Run(1), RunOutcome::kInterrupted);
  const std::vector<Fields> lines = ParseTrace(search.Trace());
  EXPECT_EQ(Events(lines, "run").size(), 2u);
  const Fields& run_end = lines[lines.size() - 2];
  EXPECT_EQ(run_end.at("event"), "run_end");
  EXPECT_EQ(run_end.at("outcome"), "interrupted");
  const Fields& end = lines.back();
  EXPECT_EQ(end.at("event"), "end");
  EXPECT_EQ(end.at("outcome"), "interrupted");
  EXPECT_EQ(end.at("coordinate"), "2");
  EXPECT_EQ(end.count("point"), 0u);  // no result
  EXPECT_EQ(end.count("cause"), 0u);  // not a failure
}

TEST(SearchTraceTest, NumericFailureInAWalkEndsTheTrace) {
  // The x3 walk's increment grows until its 15th step cannot store it.
  RecordedSearch search;
  search.table.row(1) = {R(-3), R(3)};
  search.table.row(2) = {R(-2), R(2)};
  search.table.row(3) = {R(-1), R(4)};
  ASSERT_EQ(search.Run(3), RunOutcome::kUnstorableValue);
  const std::vector<Fields> lines = ParseTrace(search.Trace());
  const std::vector<Fields> walks = Events(lines, "walk_end");
  ASSERT_FALSE(walks.empty());
  EXPECT_EQ(walks.back().at("finished"), "false");
  EXPECT_EQ(walks.back().at("stopped_by"), "numeric_failure");
  EXPECT_EQ(walks.back().at("steps"), "14");
  const Fields& end = lines.back();
  EXPECT_EQ(end.at("event"), "end");
  EXPECT_EQ(end.at("outcome"), "numeric_failure");
  EXPECT_EQ(end.at("cause"), "unstorable_value");
  EXPECT_EQ(end.at("coordinate"), "3");
  EXPECT_EQ(lines[lines.size() - 2].at("outcome"), "numeric_failure");
}

TEST(SearchTraceTest, EndOfAFailedSearchNamesItsCause) {
  struct Case {
    int function;
    Extended limits[3][2];
    Extended step, tolerance;
    RunOutcome outcome;
    const char* cause;
  } cases[] = {
      {3,
       {{-3, 3}, {-2, 2}, {-1, 4}},
       0.5L,
       0.00001L,
       RunOutcome::kUnstorableValue,
       "unstorable_value"},
      {3,
       {{1e-6L, 2e-6L}, {1e-6L, 2e-6L}, {999999995000, 1000000005000}},
       0.1L,
       1e-7L,
       RunOutcome::kWalkCycle,
       "walk_cycle"},
      {1,
       {{1e30L, 2e30L}, {-10, 10}, {-10, 10}},
       0.5L,
       0.00001L,
       RunOutcome::kScanStalled,
       "scan_stalled"},
  };
  for (const Case& c : cases) {
    RecordedSearch search;
    for (int k = 1; k <= 3; ++k)
      search.table.row(k) = {R(c.limits[k - 1][0]), R(c.limits[k - 1][1])};
    search.table.row(4) = {R(c.step), R(c.tolerance)};
    ASSERT_EQ(search.Run(c.function), c.outcome) << c.cause;
    const std::vector<Fields> lines = ParseTrace(search.Trace());
    ASSERT_FALSE(lines.empty());
    const Fields& end = lines.back();
    EXPECT_EQ(end.at("event"), "end");
    EXPECT_EQ(end.at("outcome"), "numeric_failure");
    EXPECT_EQ(end.at("cause"), c.cause);
  }
}

// Feeds the recorder a run with `walks` walks of `steps` steps each, with
// increments that vary from step to step; the record it makes.
SearchRecord RecordOfWalks(std::uint64_t walks, std::uint64_t steps) {
  SearchRecorder recorder(false);
  engine::ParameterTable table = engine::DefaultParameterTable();
  engine::SearchState state;
  state.FunctionChoice = 1;
  state.Coordinate = 1;
  state.Tolerance = table.row(4).second;
  state.ScanStep = R(0.02L);
  state.ScanLimit = R(10);
  recorder.SearchStarted(table, state);
  recorder.RunStarted(state, R(-10));
  Real v = R(-10);
  std::vector<Real> increments;
  for (int i = 1; i <= 1024; ++i) increments.push_back(R(0.005L / i));
  for (std::uint64_t w = 0; w < walks; ++w) {
    const engine::ScanValue scanned{v, 1};
    recorder.Scanned({&scanned, 1});
    recorder.BracketFound(v);
    recorder.WalkStarted(v, R(0.005L));
    for (std::uint64_t n = 1; n <= steps; ++n)
      recorder.WalkStepped(v, increments[n % increments.size()]);
    recorder.WalkEnded(v);
    recorder.CandidateOffered(v, 1, engine::CandidateVerdict::kNotLower);
  }
  recorder.RunEnded(RunOutcome::kCompleted, state);
  recorder.SearchEnded(RunOutcome::kCompleted, state);
  return recorder.record();
}

std::size_t TraceSizeOfWalks(std::uint64_t walks, std::uint64_t steps) {
  std::string text;
  AppendTrace(text, RecordOfWalks(walks, steps));
  return text.size();
}

TEST(SearchTraceTest, HundredMillionWalkStepsStayUnderTwoMegabytes) {
  EXPECT_LT(TraceSizeOfWalks(1, 100'000'000), 2'000'000u);
  // However the steps are spread: the limits hold for steps and for walks,
  // also where a walk's steps beyond the full ones fill its buckets only in
  // part (1,700 steps: 700 of them in buckets of two).
  EXPECT_LT(TraceSizeOfWalks(2'000, 5'000), 2'000'000u);
  EXPECT_LT(TraceSizeOfWalks(2'000, 1'700), 2'000'000u);
  EXPECT_LT(TraceSizeOfWalks(20'000, 500), 2'000'000u);
}

// The steps kept over all walks stay within the search's budget, and the
// walks described within their cap; the rest are counted.
TEST(SearchTraceTest, WalksBeyondTheBudgetAndTheCapAreCountedOnly) {
  struct Case {
    std::uint64_t walks, steps;
  } cases[] = {{3, 5'000}, {2'000, 1'700}, {kMaxDescribedWalks + 1, 3}};
  for (const Case& c : cases) {
    const SearchRecord record = RecordOfWalks(c.walks, c.steps);
    ASSERT_EQ(record.runs.size(), 1u);
    const trace::Run& run = record.runs[0];
    std::uint64_t kept = 0;
    for (const trace::Walk& walk : run.walks) {
      kept += walk.kept.size();
      EXPECT_EQ(walk.steps, c.steps);
    }
    EXPECT_LE(kept, kSearchStepBudget) << c.walks << " walks of " << c.steps;
    EXPECT_EQ(run.walks.size(), std::min<std::uint64_t>(c.walks, kMaxDescribedWalks));
    EXPECT_EQ(run.walks.size() + run.walks_not_described, c.walks);
  }
}

}  // namespace
}  // namespace trace
