// The cost of one progress report on the panel, which the effects-mode search
// pays after every scan step and walk step.
#include <benchmark/benchmark.h>

#include "dialogs/number_text.h"
#include "dialogs/search_panel.h"
#include "engine/real.h"
#include "support/test_console.h"

namespace {

void BM_ShowProgress(benchmark::State& state) {
  support::TestConsole t;
  engine::ProgressReport r;
  r.value = engine::Real::Constant(-9.97998046875L);
  r.increment = engine::Real::Constant(0.000012345L);
  r.x1 = engine::Real::Constant(-1.23456789L);
  r.x2 = 1;
  r.x3 = 1;
  r.y = engine::Real::Constant(3.14159L);
  r.coordinate = 1;
  for (auto _ : state) {
    r.iterations++;
    dialogs::ShowProgress(t.console, r);
    benchmark::DoNotOptimize(t.screen.at(31, 10));
  }
}
BENCHMARK(BM_ShowProgress);

void BM_NumberText18(benchmark::State& state) {
  dialogs::NumberTextBuffer buffer;
  engine::Extended x = engine::Real::Constant(-1.23456789L);
  for (auto _ : state) {
    benchmark::DoNotOptimize(dialogs::NumberTextInto(x, 18, buffer));
  }
}
BENCHMARK(BM_NumberText18);

}  // namespace

BENCHMARK_MAIN();
