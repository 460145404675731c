// A scripted SearchHost and a search of three runs, as the driver makes it,
// for the engine's tests.
#ifndef SPIRAL_TESTS_ENGINE_SEARCH_FIXTURE_H_
#define SPIRAL_TESTS_ENGINE_SEARCH_FIXTURE_H_

#include <array>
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
#include "engine/search_host.h"
#include "engine/search_state.h"

namespace engine::testing {

// Keys and progress under the test's control: `key` is whether a key is
// waiting; on_report may press one.
class ScriptedHost : public SearchHost {
 public:
  bool KeyWaiting() override {
    ++key_polls;
    return key;
  }
  void FlushKeyboard() override {
    ++flushes;
    key = false;
  }
  void ReportProgress(const ProgressReport& report) override {
    reports.push_back(report);
    if (on_report) on_report(report);
  }

  bool key = false;
  int key_polls = 0;
  int flushes = 0;
  std::vector<ProgressReport> reports;
  std::function<void(const ProgressReport&)> on_report;
};

inline Real R(Extended x) {
  std::optional<Real> r = Real::From(x);
  if (!r) throw std::invalid_argument("not storable as a real");
  return *r;
}

// Extended value printed with its 20 significant digits.
inline std::string Digits(Extended x, int digits = 20) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lg", digits, x);
  return text;
}

// One search: the driver's preparation, then the runs for x1, x2, x3 until
// one does not complete.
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
    state.x(2) = state.x(3) = R(1);
    state.Tolerance = table.row(4).second;
    outcomes = {};
    RunOutcome outcome = RunOutcome::kCompleted;
    for (int k = 1; k <= 3; ++k) {
      state.Coordinate = static_cast<std::uint8_t>(k);
      state.x(k) = table.row(k).first;
      state.ScanLimit = table.row(k).second;
      const std::int32_t iterations = state.IterationCount;
      const std::size_t reports = host.reports.size();
      SearchContext context{table, state, host, report_progress};
      outcome = ScanCoordinate(context, table.row(k).first);
      outcomes[k - 1] = outcome;
      walk_steps[k - 1] =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(state.IterationCount) -
                                    static_cast<std::uint32_t>(iterations));
      report_counts[k - 1] = host.reports.size() - reports;
      if (outcome != RunOutcome::kCompleted) break;
    }
    return outcome;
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
    if (!descent.ChooseScanStep()) return found;
    for (Extended a = table.row(k).first; a <= state.ScanLimit; a += state.ScanStep)
      if (descent.BracketAt(a)) found.push_back(a);
    return found;
  }
};

}  // namespace engine::testing

#endif  // SPIRAL_TESTS_ENGINE_SEARCH_FIXTURE_H_
