/*
 * Evaluates the objective on a run's line: run.point with its 1-based coordinate (1 to 3) set to
 * t, so coordinate 2 overwrites x[1].
 */
#include <array>

#include "engine/objective.h"
#include "trace/search_record.h"

namespace trace {

Extended ObjectiveAlong(const SearchRecord& record, const Run& run, Extended t) {
  std::array<Extended, 3> x{run.point[0], run.point[1], run.point[2]};
  x[static_cast<std::size_t>(run.coordinate - 1)] = t;
  return engine::Objective(record.function, x[0], x[1], x[2], record.tolerance);
}

}  // namespace trace
