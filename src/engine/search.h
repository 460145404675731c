// One search: its preparation and the runs for x1, x2, x3.
#ifndef SPIRAL_ENGINE_SEARCH_H_
#define SPIRAL_ENGINE_SEARCH_H_

#include <functional>

#include "engine/scan.h"

namespace engine {

// How a search ended: kCompleted when all three runs completed, else the
// outcome of the run that did not, with its coordinate (1..3).
struct SearchOutcome {
  RunOutcome outcome = RunOutcome::kCompleted;
  int coordinate = 0;  // 0 when completed
};

// The search on context's table, which must be in order (rows 1-3 first not
// above second, row 4 first not below second) and the candidate counts reset
// (the driver resets them before its input stage): sets x2 = x3 = 1 and the Tolerance to row 4's
// second value, calls prepared (where the driver shows its search screen and reads SearchStart),
// then for k = 1, 2, 3 sets Coordinate, x_k to the left limit and ScanLimit to the right one and
// runs ScanCoordinate from the left limit, until a run does not complete. The coordinates already
// searched keep the values their runs left.
SearchOutcome RunSearch(SearchContext& context, const std::function<void()>& prepared = nullptr);

// RunSearch with each run made by scan in place of ScanCoordinate: a test's
// descent on an objective of its own (descent.h).
using CoordinateScan = RunOutcome(SearchContext& context, Real start);
SearchOutcome RunSearchWith(CoordinateScan& scan, SearchContext& context,
                            const std::function<void()>& prepared = nullptr);

}  // namespace engine

#endif  // SPIRAL_ENGINE_SEARCH_H_
