/*
 * Each case of n sets a numerator and a denominator, and one shared tail divides them.
 */
#include "engine/objective.h"

#include <cmath>
#include <limits>

namespace engine {

Extended Objective(int n, Extended x1, Extended x2, Extended x3, Extended tolerance) {
  Extended numerator;
  Extended denominator;
  switch (n) {
    case 1:
      numerator = expl((x1 + x2) + x3);
      denominator = ((((x1 * x2) * x2) * x3) * x3) * x3;
      break;
    case 2:
      numerator = (x1 + x2) + x3;
      denominator = (x1 * x2) * x3;
      break;
    case 3:
      numerator = expl((x1 * x2) * x3);
      denominator = ((x1 * x2) + (x2 * x3)) + (x1 * x3);
      break;
    default:
      return std::numeric_limits<Extended>::quiet_NaN();
  }
  // Nonzero arguments can land here too: case 3 at (1, 1, -0.5) sums 1 - 0.5 - 0.5 = 0. A negative
  // zero also matches.
  if (denominator == 0) return numerator / tolerance;
  return numerator / denominator;
}

}  // namespace engine
