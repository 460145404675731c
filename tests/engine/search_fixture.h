// A scripted SearchHost and a search (RunSearch), for the engine's tests.
#ifndef SPIRAL_TESTS_ENGINE_SEARCH_FIXTURE_H_
#define SPIRAL_TESTS_ENGINE_SEARCH_FIXTURE_H_

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/descent.h"
#include "engine/objective.h"
#include "engine/real.h"
#include "engine/scan.h"
#include "engine/search.h"
#include "engine/search_host.h"
#include "engine/search_state.h"

namespace engine::testing {

// Keys and progress under the test's control: `key` is whether a key is
// waiting (or key_now, when set, says so); on_report may press one; on_flush
// sees the flush that starts every run; due, when set, answers ProgressDue,
// asked every stride steps.
class ScriptedHost : public SearchHost {
 public:
  bool KeyWaiting() override {
    ++key_polls;
    return key || (key_now && key_now());
  }
  void FlushKeyboard() override {
    ++flushes;
    key = false;
    if (on_flush) on_flush();
  }
  void ReportProgress(const ProgressReport& report) override {
    reports.push_back(report);
    if (on_report) on_report(report);
  }
  bool ProgressDue() override { return !due || due(); }
  std::uint32_t ProgressStride() override { return stride; }

  bool key = false;
  int key_polls = 0;
  int flushes = 0;
  std::vector<ProgressReport> reports;
  std::function<void(const ProgressReport&)> on_report;
  std::function<void()> on_flush;
  std::function<bool()> key_now;
  std::function<bool()> due;
  std::uint32_t stride = 1;
};

inline Real R(Extended x) {
  std::optional<Real> r = Real::From(x);
  if (!r) throw std::invalid_argument("not storable as a real");
  return *r;
}

// Extended value printed with its 20 significant digits.
inline std::string Digits(Extended x, int digits = 20) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lg", digits, static_cast<long double>(x));
  return text;
}

// One search by RunSearch, its candidate counts reset first as the driver
// does, with the figures of each of its runs.
struct Search {
  ParameterTable table = DefaultParameterTable();
  SearchState state;
  ScriptedHost host;
  bool report_progress = true;

  std::array<std::optional<RunOutcome>, 3> outcomes{};
  std::array<int, 3> walk_steps{};  // IterationCount gained per run
  std::array<std::size_t, 3> report_counts{};

  RunOutcome Run(int function) {
    state.FunctionChoice = static_cast<std::uint8_t>(function);
    state.CandidateCount = {};
    outcomes = {};
    walk_steps = {};
    report_counts = {};
    // Each run flushes the keyboard once its scan step is chosen: the figures
    // gained since then are that run's.
    int run = 0;
    std::int32_t iterations = 0;
    std::size_t reports = 0;
    auto close_run = [&] {
      if (run == 0) return;
      walk_steps[run - 1] +=
          static_cast<std::int32_t>(static_cast<std::uint32_t>(state.IterationCount) -
                                    static_cast<std::uint32_t>(iterations));
      report_counts[run - 1] += host.reports.size() - reports;
    };
    host.on_flush = [&] {
      close_run();
      run = state.Coordinate;
      iterations = state.IterationCount;
      reports = host.reports.size();
    };
    SearchContext context{table, state, host, report_progress};
    const SearchOutcome searched = RunSearch(context);
    close_run();
    host.on_flush = nullptr;
    const int last = searched.outcome == RunOutcome::kCompleted ? 3 : searched.coordinate;
    for (int k = 1; k <= last; ++k)
      outcomes[k - 1] = k < last ? RunOutcome::kCompleted : searched.outcome;
    return searched.outcome;
  }

  Extended F() const {
    return Objective(state.FunctionChoice, state.x(1), state.x(2), state.x(3), state.Tolerance);
  }

  // The scan positions of coordinate k (from its left limit, in steps of the
  // run's ScanStep) where the bracket test holds, with the CurrentPoint as it
  // stands.
  std::vector<Extended> BracketPositions(int k) {
    state.Coordinate = static_cast<std::uint8_t>(k);
    state.ScanLimit = table.row(k).second;
    SearchContext context{table, state, host, false};
    Descent descent(context);
    std::vector<Extended> found;
    if (descent.ChooseScanStep() != RunOutcome::kCompleted) return found;
    for (Extended a = table.row(k).first; a <= state.ScanLimit; a += state.ScanStep)
      if (descent.BracketAt(a)) found.push_back(a);
    return found;
  }
};

}  // namespace engine::testing

#endif  // SPIRAL_TESTS_ENGINE_SEARCH_FIXTURE_H_
