// The objective as the engine sees it in the evaluation-count test: the
// program's own Objective, with every call logged, so that the count does
// not rest on the engine's own bookkeeping.
#ifndef SPIRAL_TESTS_PROBE_ENGINE_OBJECTIVE_H_
#define SPIRAL_TESTS_PROBE_ENGINE_OBJECTIVE_H_

#define Objective UnloggedObjective
#include "../../../src/engine/objective.h"
#undef Objective

#include "../evaluation_log.h"

namespace engine {

inline Extended Objective(int n, Extended x1, Extended x2, Extended x3, Extended tolerance) {
  probe::Log(n, static_cast<long double>(x1), static_cast<long double>(x2),
             static_cast<long double>(x3), static_cast<long double>(tolerance));
  return UnloggedObjective(n, x1, x2, x3, tolerance);
}

}  // namespace engine

#endif  // SPIRAL_TESTS_PROBE_ENGINE_OBJECTIVE_H_
