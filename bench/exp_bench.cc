// The engine's exp against the C library's expl, side by side in one run:
// arguments whose results are normal, and arguments beyond either limit (a
// wide box of function 1 or 3 evaluates mostly those). The lines at the end
// give exp / expl per range from the fastest repetitions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/exp.h"

namespace {

using engine::Extended;

struct Range {
  const char* name;
  Extended low;
  Extended high;
};
constexpr Range kRanges[] = {
    {"normal", -11355, 11356},
    {"small", -1, 1},
    {"overflow", 11400, 1e6},
    {"underflow", -1e6, -11400},
};

std::vector<Extended> Arguments(const Range& r) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<Extended> out(4096);
  for (Extended& x : out) x = r.low + (r.high - r.low) * static_cast<Extended>(u(random));
  return out;
}

template <Extended (*F)(Extended)>
void BM_Exp(benchmark::State& bench, Range r) {
  const std::vector<Extended> arguments = Arguments(r);
  for (auto _ : bench) {
    for (const Extended x : arguments) benchmark::DoNotOptimize(F(x));
  }
  bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations() * arguments.size()));
}

Extended Ours(Extended x) { return engine::Exp(x); }
Extended Library(Extended x) { return expl(x); }

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
        times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Range& r : kRanges) {
      const std::string n = r.name;
      auto ours = times_.find("BM_Exp/" + n);
      auto library = times_.find("BM_Expl/" + n);
      if (ours == times_.end() || library == times_.end()) continue;
      std::printf("%s: exp / expl = %.3f (%.2f ns against %.2f ns a call; fastest CPU times)\n",
                  r.name, ours->second / library->second, ours->second / 4096,
                  library->second / 4096);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // Interleaved, so that both see the same load.
  for (const Range& r : kRanges) {
    for (auto* b :
         {benchmark::RegisterBenchmark((std::string("BM_Exp/") + r.name).c_str(), BM_Exp<Ours>, r),
          benchmark::RegisterBenchmark((std::string("BM_Expl/") + r.name).c_str(), BM_Exp<Library>,
                                       r)}) {
      b->Repetitions(10)->ComputeStatistics("min", [](const std::vector<double>& v) {
        double m = v[0];
        for (double t : v) m = t < m ? t : m;
        return m;
      });
    }
  }
  // Repetitions in a random order, so that a burst of other load falls on
  // both functions alike.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
