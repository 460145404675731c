/*
 * Carries the program from typed parameters to its exit code. Each pass lets the stages fill the
 * state, orders the table in place, searches on it and hands the outcome to one stage. That
 * stage's answer ends the loop or starts another pass.
 */
#include "driver/search_cycle.h"

#include <utility>

#include "engine/search.h"

namespace driver {

void OrderParameters(engine::ParameterTable& table) {
  for (int r = 1; r <= 3; ++r) {
    engine::ParameterRow& row = table.row(r);
    if (row.first > row.second) std::swap(row.first, row.second);
  }
  engine::ParameterRow& steps = table.row(4);
  // Row 4 runs the other way: 0.001 and 0.5 become 0.5 and 0.001.
  if (steps.second > steps.first) std::swap(steps.first, steps.second);
}

int RunSearchCycle(ProgramState& state, ModeStages& stages, engine::SearchObserver* observer) {
  engine::ParameterTable& table = state.ParameterTable;
  engine::SearchState& search = state.SearchState;
  for (;;) {
    search.CandidateCount = {};
    stages.Input(state);
    OrderParameters(table);
    engine::SearchContext context{table, search, stages.Host(), state.EffectsMode, observer};
    const engine::SearchOutcome searched = engine::RunSearch(context, [&] {
      stages.SearchScreen(state);
      // Read after the screen is shown, so that work is not timed.
      search.SearchStart = stages.Clock();
    });

    StageEnd end;
    switch (searched.outcome) {
      case engine::RunOutcome::kCompleted:
        end = stages.AfterSearch(state);
        break;
      case engine::RunOutcome::kInterrupted:
        end = stages.AfterInterruption(state);
        break;
      case engine::RunOutcome::kUnstorableValue:
      case engine::RunOutcome::kWalkCycle:
      case engine::RunOutcome::kScanStalled:
        end = stages.AfterNumericFailure(state, searched);
        break;
    }
    // Tests presence, not value: exit code 0 ends the program too.
    if (end) return *end;
  }
}

}  // namespace driver
