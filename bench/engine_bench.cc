// The engine against the bare cost of its objective evaluations, and against
// the search written as its rules read, with nothing reused (the tests'
// reference, tests/support/reference_descent.h), side by side in one run: a
// default search of each function (no progress reports, as in the plain
// mode), a search with a long walk from a bracket at a pole, and the same
// number of Objective evaluations as each search of today's engine along the
// scanned interval. The table at the end gives today / baseline (the
// reference) per case and search / evaluations per function.
//
// Beside them, today's engine alone on function 2 with x1 from -1e6 to 1e6,
// whose time goes into walks of millions of steps, with a host whose keyboard
// reads the monotonic clock at every look, as the terminal's does: the cost
// of a walk that polls the keyboard; and the same with progress reported as
// the live panel takes it.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/descent.h"
#include "engine/objective.h"
#include "engine/real.h"
#include "engine/scan.h"
#include "engine/search.h"
#include "engine/search_host.h"
#include "engine/search_state.h"
#include "support/reference_descent.h"

namespace {

using engine::Extended;

class QuietHost : public engine::SearchHost {
 public:
  bool KeyWaiting() override { return false; }
  void FlushKeyboard() override {}
  void ReportProgress(const engine::ProgressReport&) override {}
};

// No key ever, found out as the terminal finds it: by a look at the clock.
class ClockedHost : public QuietHost {
 public:
  bool KeyWaiting() override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    benchmark::DoNotOptimize(now);
    return false;
  }
};

// The searches timed: the defaults of each function, and function 1 from a
// left limit of x1 just below -10, where a scan position falls just below
// the pole at 0 and its walk takes 52,551 steps.
struct Workload {
  const char* name;   // of the benchmark
  const char* label;  // in the ratio lines
  int function;
  Extended x1_left;
};
constexpr Workload kWorkloads[] = {
    {"function:1", "function 1", 1, -10},
    {"function:2", "function 2", 2, -10},
    {"function:3", "function 3", 3, -10},
    {"long_walk", "long walk", 1, -10.000001L},
};

engine::ParameterTable TableOf(const Workload& w) {
  engine::ParameterTable table = engine::DefaultParameterTable();
  table.row(1).first = engine::Real::From(w.x1_left).value();
  return table;
}

// A search as RunSearch makes it, by the engine of today or the baseline,
// through Descent itself; returns the objective evaluations that it counted.
template <typename Descent>
std::uint64_t CountedSearch(const engine::ParameterTable& table, int function,
                            engine::SearchState& state) {
  QuietHost host;
  state = engine::SearchState();
  state.FunctionChoice = static_cast<std::uint8_t>(function);
  state.x(2) = state.x(3) = engine::Real::Constant(1);
  state.Tolerance = table.row(4).second;
  std::uint64_t evaluations = 0;
  for (int k = 1; k <= 3; ++k) {
    state.Coordinate = static_cast<std::uint8_t>(k);
    state.x(k) = table.row(k).first;
    state.ScanLimit = table.row(k).second;
    engine::SearchContext context{table, state, host, false};
    Descent descent(context);
    descent.Scan(table.row(k).first);
    evaluations += descent.evaluations();
  }
  return evaluations;
}

// Today's engine as the program runs it.
void TodaysSearch(const engine::ParameterTable& table, int function, engine::SearchState& state) {
  QuietHost host;
  state = engine::SearchState();
  state.FunctionChoice = static_cast<std::uint8_t>(function);
  engine::SearchContext context{table, state, host, false};
  engine::RunSearch(context);
}

template <typename Descent>
void BM_Search(benchmark::State& bench, Workload w) {
  const engine::ParameterTable table = TableOf(w);
  engine::SearchState state;
  const std::uint64_t evaluations = CountedSearch<Descent>(table, w.function, state);
  for (auto _ : bench) {
    if constexpr (std::is_same_v<Descent, engine::Descent>)
      TodaysSearch(table, w.function, state);
    else
      CountedSearch<Descent>(table, w.function, state);
    benchmark::DoNotOptimize(state);
  }
  bench.counters["evaluations"] = static_cast<double>(evaluations);
  bench.counters["iterations_of_descent"] = state.IterationCount;
}

// As many evaluations as today's engine makes in the default search.
void BM_Evaluations(benchmark::State& bench, Workload w) {
  engine::SearchState state;
  const std::uint64_t evaluations = CountedSearch<engine::Descent>(TableOf(w), w.function, state);
  const Extended tolerance = state.Tolerance;
  // Points like the scan's: a third of them along each coordinate over
  // -10..10, the other two coordinates 1. Each point is the one before plus
  // a step, in a register, as the scan forms its positions (points read
  // from memory would add a 10-byte load to every evaluation).
  const std::uint64_t third = evaluations / 3;
  const std::uint64_t rest = evaluations - 3 * third;
  // Opaque to the optimizer, so that nothing is folded away.
  Extended start = -10;
  Extended step = Extended{20} / static_cast<Extended>(third);
  Extended u = 1;
  Extended v = 1;
  int n = w.function;
  benchmark::DoNotOptimize(start);
  benchmark::DoNotOptimize(step);
  benchmark::DoNotOptimize(u);
  benchmark::DoNotOptimize(v);
  benchmark::DoNotOptimize(n);
  for (auto _ : bench) {
    Extended sum = 0;
    Extended x = start;
    for (std::uint64_t i = 0; i < third; ++i, x += step)
      sum += engine::Objective(n, x, u, v, tolerance);
    x = start;
    for (std::uint64_t i = 0; i < third; ++i, x += step)
      sum += engine::Objective(n, u, x, v, tolerance);
    x = start;
    for (std::uint64_t i = 0; i < third; ++i, x += step)
      sum += engine::Objective(n, u, v, x, tolerance);
    x = start;
    for (std::uint64_t i = 0; i < rest; ++i, x += step)
      sum += engine::Objective(n, x, u, v, tolerance);
    benchmark::DoNotOptimize(sum);
  }
  bench.counters["evaluations"] = static_cast<double>(evaluations);
}

// With progress reported, as the live panel takes it: asked every 64 steps
// whether a frame is due (a look at the clock), a report every 16 ms.
class PanelHost : public ClockedHost {
 public:
  bool ProgressDue() override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ms = now.tv_sec * 1000LL + now.tv_nsec / 1'000'000;
    if (ms - last_ms_ < 16) return false;
    last_ms_ = ms;
    return true;
  }
  std::uint32_t ProgressStride() override { return 64; }
  void ReportProgress(const engine::ProgressReport& report) override {
    benchmark::DoNotOptimize(report);
  }

 private:
  long long last_ms_ = 0;
};

// Function 2 over x1 from -1e6 to 1e6: 5,738,578 walk steps, most of them
// past the 2^20th step of their walk; unshown (the plain mode), or shown.
template <bool kShown>
void BM_LongWalks(benchmark::State& bench) {
  engine::ParameterTable table = engine::DefaultParameterTable();
  table.row(1).first = engine::Real::Constant(-1e6L);
  table.row(1).second = engine::Real::Constant(1e6L);
  engine::SearchState state;
  for (auto _ : bench) {
    PanelHost host;
    state = engine::SearchState();
    state.FunctionChoice = 2;
    engine::SearchContext context{table, state, host, kShown};
    engine::RunSearch(context);
    benchmark::DoNotOptimize(state);
  }
  bench.counters["iterations_of_descent"] = state.IterationCount;
}

// Prints the usual table, then today / baseline per workload and search time
// / evaluation time per function, from the fastest of the repetitions (the
// one least disturbed by other load), with the evaluations of both engines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
        times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
      if (run.run_type == Run::RT_Aggregate && run.counters.count("evaluations"))
        evaluations_[run.run_name.function_name] = run.counters.at("evaluations");
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Workload& w : kWorkloads) {
      const std::string n = w.name;
      auto today = times_.find("BM_Search/" + n);
      auto before = times_.find("BM_Baseline/" + n);
      if (today == times_.end() || before == times_.end()) continue;
      std::printf(
          "%s: today / baseline = %.3f (%.0f against %.0f evaluations; fastest CPU times)\n",
          w.label, today->second / before->second, evaluations_["BM_Search/" + n],
          evaluations_["BM_Baseline/" + n]);
    }
    for (const Workload& w : kWorkloads) {
      const std::string n = w.name;
      auto search = times_.find("BM_Search/" + n);
      auto bare = times_.find("BM_Evaluations/" + n);
      if (search == times_.end() || bare == times_.end()) continue;
      std::printf("%s: search / its evaluations = %.3f (fastest CPU times)\n", w.label,
                  search->second / bare->second);
    }
    auto walks = times_.find("BM_LongWalks/function:2");
    auto shown = times_.find("BM_LongWalks/function:2/shown");
    if (walks != times_.end() && shown != times_.end()) {
      std::printf("long walks, function 2: %.1f ms, shown %.1f ms: shown / unshown = %.3f "
                  "(fastest CPU times)\n",
                  walks->second, shown->second, shown->second / walks->second);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> evaluations_;
};

// The fastest of several repetitions.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

}  // namespace

int main(int argc, char** argv) {
  for (const Workload& w : kWorkloads) {
    const std::string n = w.name;
    std::vector<benchmark::internal::Benchmark*> cases = {
        benchmark::RegisterBenchmark(("BM_Search/" + n).c_str(), BM_Search<engine::Descent>, w),
        benchmark::RegisterBenchmark(("BM_Baseline/" + n).c_str(), BM_Search<support::ReferenceDescent>,
                                     w)};
    if (w.x1_left == -10)
      cases.push_back(
          benchmark::RegisterBenchmark(("BM_Evaluations/" + n).c_str(), BM_Evaluations, w));
    for (auto* b : cases)
      b->Unit(benchmark::kMicrosecond)
          ->Repetitions(7)
          ->ComputeStatistics("min", Fastest)
          ->DisplayAggregatesOnly(true);
  }
  for (auto* b : {benchmark::RegisterBenchmark("BM_LongWalks/function:2", BM_LongWalks<false>),
                  benchmark::RegisterBenchmark("BM_LongWalks/function:2/shown", BM_LongWalks<true>)})
    b->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ComputeStatistics("min", Fastest)
        ->DisplayAggregatesOnly(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
