// Stress test of the search: seeded random parameter sets run through the
// driver's search cycle (ordering, x2 = x3 = 1, the Tolerance, the three
// ScanCoordinate runs) with a host that never presses a key. Every search must
// end, either with a result whose every figure is finite and storable as a
// real, or with a numeric failure; and none may take more steps (scan steps
// and walk steps, each reported as progress) than a bound measured on the
// full run of 10,000 cases (see kStepBound).
//
// Each search also feeds a hash of every progress report and of its final
// state; the hashes of the first 200 cases of the subset and of the full run
// are pinned, so that a change meant to keep every result (a faster engine)
// shows at once whether it did.
//
// The unit tests run a seeded subset; the full run is the test
// StressTest.TenThousandSearches, which the suite skips unless
// SPIRAL_STRESS_CASES names a number of cases (ctest label "stress"); it
// spreads the cases over SPIRAL_STRESS_THREADS threads (default 8).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/program_state.h"
#include "driver/search_cycle.h"
#include "engine/objective.h"
#include "engine/real.h"
#include "engine/scan.h"
#include "engine/search_host.h"
#include "engine/search_state.h"

namespace {

using engine::Extended;
using engine::Real;

// The most steps (scan and walk steps together, over the three runs) that a
// search may take before it counts as a runaway. The longest of the full run
// (function 2, x1 -8..0, x2 -41..34, x3 16..46, step 4.266, tolerance
// 1.97e-7) takes 110,185,048: one walk along x1 from near 0 whose increment
// shrinks slowly towards e/4.
constexpr std::int64_t kStepBound = 200'000'000;

struct Case {
  int function = 1;
  Extended limits[3][2] = {};
  Extended row4[2] = {};  // as typed: either order
};

std::string Describe(const Case& c) {
  std::ostringstream out;
  out.precision(21);
  out << "function " << c.function;
  for (int k = 0; k < 3; ++k)
    out << ", x" << k + 1 << " " << c.limits[k][0] << ".." << c.limits[k][1];
  out << ", row 4 " << c.row4[0] << " " << c.row4[1];
  return out.str();
}

Real Stored(Extended x) { return Real::From(x).value(); }

// Uniform in [0, 1) from 53 random bits: the same sequence on every library.
Extended Unit(std::mt19937_64& random) {
  return static_cast<Extended>(random() >> 11) / 9007199254740992.0L;
}

Extended LogUniform(std::mt19937_64& random, Extended low, Extended high) {
  return low * engine::pow(high / low, Unit(random));
}

Case MakeCase(std::mt19937_64& random) {
  Case c;
  c.function = static_cast<int>(random() % 3) + 1;
  // Whole limits a third of the time, so that scans land on 0 exactly.
  const bool whole = random() % 3 == 0;
  for (auto& row : c.limits) {
    for (Extended& limit : row) {
      const Extended x = -50 + 100 * Unit(random);
      limit = Stored(whole ? engine::round(x) : x);
    }
  }
  const Extended step = Stored(LogUniform(random, 0.001L, 5));
  const Extended tolerance = Stored(LogUniform(random, 1e-7L, 1e-2L));
  const bool swapped = random() % 2 == 0;
  c.row4[0] = swapped ? tolerance : step;
  c.row4[1] = swapped ? step : tolerance;
  return c;
}

struct RunTooLong {};

// A 64-bit hash of a sequence of values, bit for bit (an extended value by its
// 64-bit significand and its sign and exponent).
class ResultHash {
 public:
  void Add(std::uint64_t word) {
    h_ ^= word;
    h_ *= 0x9E3779B97F4A7C15u;
    h_ ^= h_ >> 29;
  }
  void Add(Extended x) {
    unsigned char bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &x, 10);  // the padding is not part of the value
    std::uint64_t significand = 0;
    std::uint16_t exponent = 0;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&exponent, bytes + 8, 2);
    Add(significand);
    Add(static_cast<std::uint64_t>(exponent));
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xCBF29CE484222325u;
};

// Counts the steps and hashes every report; every progress report must hold
// finite figures.
class CountingHost : public engine::SearchHost {
 public:
  bool KeyWaiting() override { return false; }
  void FlushKeyboard() override {}
  void ReportProgress(const engine::ProgressReport& report) override {
    if (++steps > kStepBound) throw RunTooLong{};
    if (!engine::isfinite(report.increment) || !engine::isfinite(report.x1) ||
        !engine::isfinite(report.x2) || !engine::isfinite(report.x3)) {
      ++bad_reports;
    }
    for (Extended x : {report.value, report.increment, report.x1, report.x2, report.x3, report.y})
      hash.Add(x);
    hash.Add(static_cast<std::uint64_t>(report.coordinate));
    hash.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(report.iterations)));
  }
  std::int64_t steps = 0;
  std::int64_t bad_reports = 0;
  ResultHash hash;
};

class StressStages : public driver::ModeStages {
 public:
  explicit StressStages(const Case& c) : case_(c) {}
  void Input(driver::ProgramState& state) override {
    state.SearchState.FunctionChoice = static_cast<std::uint8_t>(case_.function);
    for (int k = 1; k <= 3; ++k) {
      state.ParameterTable.row(k).first = Stored(case_.limits[k - 1][0]);
      state.ParameterTable.row(k).second = Stored(case_.limits[k - 1][1]);
    }
    state.ParameterTable.row(4).first = Stored(case_.row4[0]);
    state.ParameterTable.row(4).second = Stored(case_.row4[1]);
  }
  void SearchScreen(driver::ProgramState&) override {}
  driver::StageEnd AfterSearch(driver::ProgramState&) override { return 0; }
  driver::StageEnd AfterInterruption(driver::ProgramState&) override { return 1; }
  driver::StageEnd AfterNumericFailure(driver::ProgramState&,
                                       const engine::SearchOutcome& failure) override {
    failed_coordinate = failure.coordinate;
    failure_outcome = failure.outcome;
    return 3;
  }
  engine::SearchHost& Host() override { return host; }
  engine::ClockReading Clock() override { return {}; }

  CountingHost host;
  int failed_coordinate = 0;
  engine::RunOutcome failure_outcome = engine::RunOutcome::kCompleted;

 private:
  Case case_;
};

struct Totals {
  int completed = 0;
  int failures = 0;
  int walk_cycles = 0;  // failures of each kind besides an unstorable value
  int scan_stalls = 0;
  int unstorable_y = 0;
  std::int64_t most_steps = 0;
  double slowest_ms = 0;
  std::string slowest;
  std::uint64_t hash = 0;  // of the case's reports and final state (one case)
};

// The final state of a search and how it ended, into the hash.
void HashEnd(const driver::ProgramState& state, int code, int failed_coordinate, ResultHash& hash) {
  const engine::SearchState& s = state.SearchState;
  hash.Add(static_cast<std::uint64_t>(code));
  hash.Add(static_cast<std::uint64_t>(failed_coordinate));
  for (int k = 1; k <= 3; ++k) hash.Add(s.x(k).value());
  for (engine::Real r : {s.Increment, s.ScanStep, s.Tolerance, s.ScanLimit}) hash.Add(r.value());
  hash.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.IterationCount)));
  for (std::uint16_t n : s.CandidateCount) hash.Add(static_cast<std::uint64_t>(n));
  hash.Add(static_cast<std::uint64_t>(s.Coordinate));
}

// Runs one case; a broken property is a test failure naming the inputs.
void RunCase(const Case& c, Totals& totals) {
  driver::ProgramState state;
  state.EffectsMode = true;  // progress reports count the steps
  StressStages stages(c);
  const auto start = std::chrono::steady_clock::now();
  int code = -1;
  try {
    code = driver::RunSearchCycle(state, stages);
  } catch (const RunTooLong&) {
    ADD_FAILURE() << "more than " << kStepBound << " steps: " << Describe(c);
    return;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  HashEnd(state, code, stages.failed_coordinate, stages.host.hash);
  totals.hash = stages.host.hash.value();
  if (stages.host.steps > totals.most_steps) totals.most_steps = stages.host.steps;
  if (ms > totals.slowest_ms) {
    totals.slowest_ms = ms;
    totals.slowest = Describe(c) + " (" + std::to_string(stages.host.steps) + " steps)";
  }
  EXPECT_EQ(stages.host.bad_reports, 0) << Describe(c);
  ASSERT_TRUE(code == 0 || code == 3) << "exit " << code << ": " << Describe(c);
  if (code == 3) {
    ++totals.failures;
    if (stages.failure_outcome == engine::RunOutcome::kWalkCycle) ++totals.walk_cycles;
    if (stages.failure_outcome == engine::RunOutcome::kScanStalled) ++totals.scan_stalls;
    EXPECT_TRUE(engine::IsNumericFailure(stages.failure_outcome)) << Describe(c);
    EXPECT_GE(stages.failed_coordinate, 1) << Describe(c);
    EXPECT_LE(stages.failed_coordinate, 3) << Describe(c);
    return;
  }
  ++totals.completed;
  // The point, the increment and the tolerance are reals: storable by their
  // type, so only what a real may still get wrong is checked.
  const engine::SearchState& s = state.SearchState;
  EXPECT_GT(s.Tolerance.value(), 0) << Describe(c);
  const Extended y = engine::Objective(s.FunctionChoice, s.x(1), s.x(2), s.x(3), s.Tolerance);
  EXPECT_FALSE(engine::isnan(y)) << Describe(c);
  if (!Real::From(y)) ++totals.unstorable_y;  // shown in exponent form, not a failure
}

// The hash of the first `hashed` cases and the hash of all of them.
struct Hashes {
  std::uint64_t first = 0;
  std::uint64_t all = 0;
};

// Runs `count` cases from the seed on `threads` threads; the totals and the
// hashes are those of a run in order.
Totals RunCases(std::uint64_t seed, int count, int threads, int hashed, Hashes& hashes) {
  std::mt19937_64 random(seed);
  std::vector<Case> cases;
  for (int i = 0; i < count; ++i) cases.push_back(MakeCase(random));
  std::vector<Totals> results(cases.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < cases.size();) RunCase(cases[i], results[i]);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();

  Totals totals;
  ResultHash all;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Totals& r = results[i];
    totals.completed += r.completed;
    totals.failures += r.failures;
    totals.walk_cycles += r.walk_cycles;
    totals.scan_stalls += r.scan_stalls;
    totals.unstorable_y += r.unstorable_y;
    totals.most_steps = std::max(totals.most_steps, r.most_steps);
    if (r.slowest_ms > totals.slowest_ms) {
      totals.slowest_ms = r.slowest_ms;
      totals.slowest = r.slowest;
    }
    all.Add(r.hash);
    if (static_cast<int>(i) + 1 == hashed) hashes.first = all.value();
  }
  hashes.all = all.value();
  return totals;
}

void Print(const Totals& t, int count, double seconds) {
  std::printf(
      "%d searches in %.2f s: %d completed, %d numeric failures (%d walks that repeat, %d "
      "stalled scans), %d results with y beyond a real; most steps %lld; slowest %.1f ms: %s\n",
      count, seconds, t.completed, t.failures, t.walk_cycles, t.scan_stalls, t.unstorable_y,
      static_cast<long long>(t.most_steps), t.slowest_ms, t.slowest.c_str());
}

// The result hashes of today's engine: the first 200 cases of the subset's
// seed, and the 10,000 cases of the full run's seed.
constexpr int kHashedSubsetCases = 200;
constexpr std::uint64_t kSubsetHash = 0x14961a6ea86593ca;
constexpr std::uint64_t kTenThousandHash = 0x77f2e0129f6a39b4;

// The subset keeps a few seconds under the sanitizers, which slow the
// search about threefold.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSubsetCases = 200;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kSubsetCases = 200;
#else
constexpr int kSubsetCases = 300;
#endif
#else
constexpr int kSubsetCases = 300;
#endif

int CasesFromEnvironment(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::atoi(text) : otherwise;
}

TEST(StressTest, SeededSearchesEndWithResultsOrNumericFailures) {
  const int count = CasesFromEnvironment("SPIRAL_STRESS_SUBSET", kSubsetCases);
  const auto start = std::chrono::steady_clock::now();
  Hashes hashes;
  const Totals t = RunCases(20240601, count, 1, kHashedSubsetCases, hashes);
  Print(t, count, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  if (count >= kHashedSubsetCases) {
    EXPECT_EQ(hashes.first, kSubsetHash) << std::hex << "0x" << hashes.first;
  }
}

TEST(StressTest, TenThousandSearches) {
  const int count = CasesFromEnvironment("SPIRAL_STRESS_CASES", 0);
  if (count == 0) GTEST_SKIP() << "set SPIRAL_STRESS_CASES to run it";
  const int threads = std::max(1, CasesFromEnvironment("SPIRAL_STRESS_THREADS", 8));
  const auto start = std::chrono::steady_clock::now();
  Hashes hashes;
  const Totals t = RunCases(7, count, threads, count, hashes);
  Print(t, count, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::printf("result hash 0x%016llx\n", static_cast<unsigned long long>(hashes.all));
  if (count == 10000) {
    EXPECT_EQ(hashes.all, kTenThousandHash) << std::hex << "0x" << hashes.all;
  }
}

}  // namespace
