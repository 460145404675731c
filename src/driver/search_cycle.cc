#include "driver/search_cycle.h"

#include <utility>

#include "engine/scan.h"
#include "engine/search_observer.h"

namespace driver {

void OrderParameters(engine::ParameterTable& table) {
  for (int r = 1; r <= 3; ++r) {
    engine::ParameterRow& row = table.row(r);
    if (row.first > row.second) std::swap(row.first, row.second);
  }
  engine::ParameterRow& steps = table.row(4);
  if (steps.second > steps.first) std::swap(steps.first, steps.second);
}

int RunSearchCycle(ProgramState& state, ModeStages& stages, engine::SearchObserver* observer) {
  engine::ParameterTable& table = state.ParameterTable;
  engine::SearchState& search = state.SearchState;
  for (;;) {
    search.CandidateCount = {};
    stages.Input(state);
    OrderParameters(table);
    search.x(2) = search.x(3) = engine::Real::Constant(1);
    search.Tolerance = table.row(4).second;
    stages.SearchScreen(state);
    search.SearchStart = stages.Clock();
    if (observer) observer->SearchStarted(table, search);

    engine::RunOutcome outcome = engine::RunOutcome::kCompleted;
    int k = 1;
    for (; k <= 3; ++k) {
      search.Coordinate = static_cast<std::uint8_t>(k);
      search.x(k) = table.row(k).first;
      search.ScanLimit = table.row(k).second;
      engine::SearchContext context{table, search, stages.Host(), state.EffectsMode, observer};
      outcome = engine::ScanCoordinate(context, table.row(k).first);
      if (outcome != engine::RunOutcome::kCompleted) break;
    }
    if (observer) observer->SearchEnded(outcome, search);

    StageEnd end;
    switch (outcome) {
      case engine::RunOutcome::kCompleted:
        end = stages.AfterSearch(state);
        break;
      case engine::RunOutcome::kInterrupted:
        end = stages.AfterInterruption(state);
        break;
      case engine::RunOutcome::kNumericFailure:
        end = stages.AfterNumericFailure(state, k);
        break;
    }
    if (end) return *end;
  }
}

}  // namespace driver
