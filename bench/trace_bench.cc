// The cost of watching a search: the default search of each function bare,
// recorded (the observer's scan loop and the thinning), and recorded with its
// trace, plot and step-through page written out (into memory, as the files
// receive them; the writer thread's work). The table at the end gives the
// ratios to the bare search.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/scan.h"
#include "engine/search_host.h"
#include "engine/search_observer.h"
#include "engine/search_state.h"
#include "trace/explain_page.h"
#include "trace/json_trace.h"
#include "trace/search_recorder.h"
#include "trace/svg_plot.h"

namespace {

// Stands in for the program around the search: no key is ever waiting and every report is dropped,
// so keyboard and display work stay out of the timings.
class QuietHost : public engine::SearchHost {
 public:
  bool KeyWaiting() override { return false; }
  void FlushKeyboard() override {}
  void ReportProgress(const engine::ProgressReport&) override {}
};

// A default search as the driver makes it (no progress reports).
void DefaultSearch(int function, engine::SearchState& state, engine::SearchObserver* observer) {
  const engine::ParameterTable& table = engine::DefaultParameterTable();
  QuietHost host;
  // The benchmarks pass the same state on every iteration, so it is reset here; otherwise a search
  // would begin with what the last one left behind.
  state = engine::SearchState();
  state.FunctionChoice = static_cast<std::uint8_t>(function);
  // Coordinates 2 and 3 are not set from the table until their own turn in the loop, so the first
  // scan needs values for them here. Coordinate 1 is set at the start of its own pass.
  state.x(2) = state.x(3) = engine::Real::Constant(1);
  // Rows 1 to 3 of the table hold each coordinate's start and limit; row 4 gives the tolerance in
  // its second value.
  state.Tolerance = table.row(4).second;
  if (observer) observer->SearchStarted(table, state);
  engine::RunOutcome outcome = engine::RunOutcome::kCompleted;
  // Each pass scans one coordinate on the state the earlier passes left. All three run whatever a
  // scan returns, and outcome keeps only the last result, which is what the observer is told at
  // the end.
  for (int k = 1; k <= 3; ++k) {
    state.Coordinate = static_cast<std::uint8_t>(k);
    state.x(k) = table.row(k).first;
    state.ScanLimit = table.row(k).second;
    engine::SearchContext context{table, state, host, false, observer};
    outcome = engine::ScanCoordinate(context, table.row(k).first);
  }
  if (observer) observer->SearchEnded(outcome, state);
}

// The baseline of the ratios: a null observer skips the start and end calls and leaves the scan
// with nothing to notify.
void BM_Bare(benchmark::State& bench, int function) {
  engine::SearchState state;
  for (auto _ : bench) {
    DefaultSearch(function, state, nullptr);
    benchmark::DoNotOptimize(state);
  }
}

void BM_Recorded(benchmark::State& bench, int function) {
  engine::SearchState state;
  // Built once outside the loop, so the recorder's construction is not part of the measured time.
  trace::SearchRecorder recorder(false);
  for (auto _ : bench) {
    DefaultSearch(function, state, &recorder);
    benchmark::DoNotOptimize(state);
  }
}

// Times the search and the recording as well as the writing, so its ratio to the bare search is
// the whole cost and not the writing alone.
void BM_Written(benchmark::State& bench, int function) {
  engine::SearchState state;
  trace::SearchRecorder recorder(false);
  std::size_t bytes = 0;
  for (auto _ : bench) {
    DefaultSearch(function, state, &recorder);
    std::string lines;
    trace::AppendTrace(lines, recorder.record());
    const std::string svg = trace::RenderPlot(recorder.record());
    // Takes the finished trace text and the plot as input, so both must be made before the page.
    const std::string page = trace::RenderExplainPage(recorder.record(), lines, svg);
    bytes = lines.size() + svg.size() + page.size();
    benchmark::DoNotOptimize(bytes);
  }
  // Set once after the loop, so it gives the output size of the last iteration, not a sum over
  // them all.
  bench.counters["bytes"] = static_cast<double>(bytes);
}

// The capture's name becomes part of the benchmark's name, as in "BM_Bare/function_1", which
// Summary looks up; renaming one drops its function from the table. The seven repetitions give the
// collector seven times to take the fastest from.
BENCHMARK_CAPTURE(BM_Bare, function_1, 1)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Recorded, function_1, 1)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Written, function_1, 1)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Bare, function_2, 2)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Recorded, function_2, 2)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Written, function_2, 2)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Bare, function_3, 3)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Recorded, function_3, 3)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK_CAPTURE(BM_Written, function_3, 3)->Unit(benchmark::kMicrosecond)->Repetitions(7);

// Fastest CPU time of each benchmark, for the ratios.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // With repetitions the library also reports aggregates such as the mean and the standard
      // deviation; a small deviation would otherwise pass for the fastest time.
      if (run.run_type != Run::RT_Iteration) continue;
      // Cuts "BM_Bare/function_1/repeats:7" to "BM_Bare/function_1", so that all repetitions share
      // one entry. Without the suffix, find returns npos and the whole name is kept.
      const std::string name =
          run.benchmark_name().substr(0, run.benchmark_name().find("/repeats"));
      const double t = run.GetAdjustedCPUTime();
      // The count test comes first because operator[] would insert a zero for a new name, and no
      // time would then be faster.
      if (!fastest_.count(name) || t < fastest_[name]) fastest_[name] = t;
    }
  }
  // Only the functions whose three benchmarks ran: a filter or a listing
  // runs fewer.
  void Summary() const {
    for (const char* f : {"function_1", "function_2", "function_3"}) {
      const std::string suffix = std::string("/") + f;
      const auto bare = fastest_.find("BM_Bare" + suffix);
      const auto recorded = fastest_.find("BM_Recorded" + suffix);
      const auto written = fastest_.find("BM_Written" + suffix);
      if (bare == fastest_.end() || recorded == fastest_.end() || written == fastest_.end()) {
        continue;
      }
      // The times are in each benchmark's own unit, so the ratios hold only while the three share
      // one. For example, 110 recorded against 100 bare prints 1.100.
      std::printf(
          "%s: recorded / bare = %.3f, recorded and written / bare = %.3f (fastest CPU times)\n", f,
          recorded->second / bare->second, written->second / bare->second);
    }
  }

 private:
  std::map<std::string, double> fastest_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  collector.Summary();
  benchmark::Shutdown();
  return 0;
}
