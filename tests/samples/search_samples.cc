// Writes the trace and the plot of a few searches that show every kind of
// event and end, for the tests that read those files outside the program
// (the trace schema, the plots' layout in a browser):
//   function-1, function-2, function-3  the default searches
//   pole-walk        function 1 with x1 from -10.000001: a walk from the pole
//   no-bracket       function 1 with x1 from 2 to 5: the x1 scan finds none
//   interrupted      function 1, a key during the x2 walk
//   numeric-failure  function 3, the x3 walk's increment outgrows a real
//   walk-cycle       function 3 far out on x3: its walk repeats its state
//   stalled-scan     function 1 with x1 from 1e30: the scan cannot advance
// Usage: search_samples <folder> [name...]   (all of them without names)
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "trace/json_trace.h"
#include "trace/recorded_search.h"
#include "trace/svg_plot.h"

namespace {

using trace::testing::R;
using trace::testing::RecordedSearch;

struct Sample {
  const char* name;
  int function;
  std::function<void(RecordedSearch&)> set_up;
};

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [name...]\n", argv[0]);
    return 2;
  }
  const std::vector<Sample> samples = {
      {"function-1", 1, [](RecordedSearch&) {}},
      {"function-2", 2, [](RecordedSearch&) {}},
      {"function-3", 3, [](RecordedSearch&) {}},
      {"pole-walk", 1, [](RecordedSearch& s) { s.table.row(1).first = R(-10.000001L); }},
      {"no-bracket", 1, [](RecordedSearch& s) { s.table.row(1) = {R(2), R(5)}; }},
      {"interrupted", 1,
       [](RecordedSearch& s) {
         s.effects = true;
         s.host.on_report = [&s](const engine::ProgressReport& report) {
           if (report.coordinate == 2 && report.value > 0) s.host.key = true;
         };
       }},
      {"numeric-failure", 3,
       [](RecordedSearch& s) {
         s.table.row(1) = {R(-3), R(3)};
         s.table.row(2) = {R(-2), R(2)};
         s.table.row(3) = {R(-1), R(4)};
       }},
      {"walk-cycle", 3,
       [](RecordedSearch& s) {
         s.table.row(1) = s.table.row(2) = {R(0.000001L), R(0.000002L)};
         s.table.row(3) = {R(999999995000.0L), R(1000000005000.0L)};
         s.table.row(4) = {R(0.1L), R(0.0000001L)};
       }},
      {"stalled-scan", 1, [](RecordedSearch& s) { s.table.row(1) = {R(1e30L), R(2e30L)}; }},
  };
  const std::string folder = argv[1];
  int written = 0;
  for (const Sample& sample : samples) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || sample.name == std::string(argv[i]);
    if (!wanted) continue;
    RecordedSearch search;
    sample.set_up(search);
    search.Run(sample.function);
    const std::string base = folder + "/" + sample.name;
    if (!WriteFile(base + ".jsonl", search.Trace()) ||
        !WriteFile(base + ".svg", trace::RenderPlot(search.recorder.record()))) {
      std::perror(base.c_str());
      return 1;
    }
    ++written;
  }
  if (written != (argc == 2 ? static_cast<int>(samples.size()) : argc - 2)) {
    std::fprintf(stderr, "unknown sample name\n");
    return 2;
  }
  return 0;
}
