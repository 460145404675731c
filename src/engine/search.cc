/*
 * Runs the three coordinates in turn on one shared state, so a later run starts from the values
 * that earlier runs left, and stops at the first run that does not complete.
 */
#include "engine/search.h"

#include "engine/search_observer.h"

namespace engine {

SearchOutcome RunSearch(SearchContext& context, const std::function<void()>& prepared) {
  return RunSearchWith(ScanCoordinate, context, prepared);
}

SearchOutcome RunSearchWith(CoordinateScan& scan, SearchContext& context,
                            const std::function<void()>& prepared) {
  const ParameterTable& table = context.table;
  SearchState& state = context.state;
  // The run for x1 comes before x2 and x3 are set to their left limits, so both need a value here.
  state.x(2) = state.x(3) = Real::Constant(1);
  state.Tolerance = table.row(4).second;
  if (prepared) prepared();
  if (context.observer) context.observer->SearchStarted(table, state);
  SearchOutcome searched;
  for (int k = 1; k <= 3 && searched.outcome == RunOutcome::kCompleted; ++k) {
    state.Coordinate = static_cast<std::uint8_t>(k);
    state.x(k) = table.row(k).first;
    state.ScanLimit = table.row(k).second;
    const RunOutcome outcome = scan(context, table.row(k).first);
    if (outcome != RunOutcome::kCompleted) searched = {outcome, k};
  }
  if (context.observer) context.observer->SearchEnded(searched.outcome, state);
  return searched;
}

}  // namespace engine
