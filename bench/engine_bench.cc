// The engine against the bare cost of its objective evaluations: a default
// search of each function (no progress reports, as in the plain mode), and
// the same number of Objective evaluations along the scanned interval. The
// table at the end gives the ratio search / evaluations per function.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/descent.h"
#include "engine/objective.h"
#include "engine/real.h"
#include "engine/scan.h"
#include "engine/search_host.h"
#include "engine/search_state.h"

namespace {

using engine::Extended;

class QuietHost : public engine::SearchHost {
 public:
  bool KeyWaiting() override { return false; }
  void FlushKeyboard() override {}
  void ReportProgress(const engine::ProgressReport&) override {}
};

// A default search as the driver makes it; returns the objective evaluations
// it made when counted through Descent, else 0.
std::uint64_t DefaultSearch(int function, engine::SearchState& state, bool count) {
  const engine::ParameterTable& table = engine::DefaultParameterTable();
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
    if (count) {
      engine::Descent descent(context);
      descent.Scan(table.row(k).first);
      evaluations += descent.evaluations();
    } else {
      engine::ScanCoordinate(context, table.row(k).first);
    }
  }
  return evaluations;
}

void BM_Search(benchmark::State& bench, int function) {
  engine::SearchState state;
  const std::uint64_t evaluations = DefaultSearch(function, state, true);
  for (auto _ : bench) {
    DefaultSearch(function, state, false);
    benchmark::DoNotOptimize(state);
  }
  bench.counters["evaluations"] = static_cast<double>(evaluations);
  bench.counters["iterations_of_descent"] = state.IterationCount;
}

void BM_Evaluations(benchmark::State& bench, int function) {
  engine::SearchState state;
  const std::uint64_t evaluations = DefaultSearch(function, state, true);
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
  Extended w = 1;
  int n = function;
  benchmark::DoNotOptimize(start);
  benchmark::DoNotOptimize(step);
  benchmark::DoNotOptimize(u);
  benchmark::DoNotOptimize(w);
  benchmark::DoNotOptimize(n);
  for (auto _ : bench) {
    Extended sum = 0;
    Extended x = start;
    for (std::uint64_t i = 0; i < third; ++i, x += step)
      sum += engine::Objective(n, x, u, w, tolerance);
    x = start;
    for (std::uint64_t i = 0; i < third; ++i, x += step)
      sum += engine::Objective(n, u, x, w, tolerance);
    x = start;
    for (std::uint64_t i = 0; i < third; ++i, x += step)
      sum += engine::Objective(n, u, w, x, tolerance);
    x = start;
    for (std::uint64_t i = 0; i < rest; ++i, x += step)
      sum += engine::Objective(n, x, u, w, tolerance);
    benchmark::DoNotOptimize(sum);
  }
  bench.counters["evaluations"] = static_cast<double>(evaluations);
}

// Prints the usual table, then search time / evaluation time per function,
// from the fastest of the repetitions (the one least disturbed by other load).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
        times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (int f = 1; f <= 3; ++f) {
      const std::string n = std::to_string(f);
      auto search = times_.find("BM_Search/function:" + n);
      auto bare = times_.find("BM_Evaluations/function:" + n);
      if (search == times_.end() || bare == times_.end()) continue;
      std::printf("function %d: search / its evaluations = %.3f (fastest CPU times)\n", f,
                  search->second / bare->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

// The fastest of several repetitions.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

}  // namespace

int main(int argc, char** argv) {
  for (int f = 1; f <= 3; ++f) {
    const std::string n = std::to_string(f);
    for (auto* b : {benchmark::RegisterBenchmark(("BM_Search/function:" + n).c_str(), BM_Search, f),
                    benchmark::RegisterBenchmark(("BM_Evaluations/function:" + n).c_str(),
                                                 BM_Evaluations, f)})
      b->Unit(benchmark::kMicrosecond)
          ->Repetitions(7)
          ->ComputeStatistics("min", Fastest)
          ->DisplayAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
