// The three functions that the program minimizes.
#ifndef SPIRAL_ENGINE_OBJECTIVE_H_
#define SPIRAL_ENGINE_OBJECTIVE_H_

#include <cmath>
#include <limits>

#include "engine/exp.h"
#include "engine/real.h"

namespace engine {

// The value of function n (1, 2 or 3) at (x1, x2, x3), in extended:
//   1: exp((x1 + x2) + x3) / (((((x1 * x2) * x2) * x3) * x3) * x3)
//   2: ((x1 + x2) + x3) / ((x1 * x2) * x3)
//   3: exp((x1 * x2) * x3) / (((x1 * x2) + (x2 * x3)) + (x1 * x3))
// Each operation is one extended operation in exactly this order. A
// denominator that is exactly zero is replaced by tolerance (no threshold).
// Another n gives NaN. Results beyond the extended range are infinite; a zero
// denominator with a zero tolerance gives an infinity or NaN. No side effects.
//
// Inline: extended arguments of an out-of-line call travel through the stack,
// which costs the search loop as much as function 2's arithmetic.
inline Extended Objective(int n, Extended x1, Extended x2, Extended x3, Extended tolerance) {
  Extended numerator;
  Extended denominator;
  switch (n) {
    case 1:
      numerator = Exp((x1 + x2) + x3);
      denominator = ((((x1 * x2) * x2) * x3) * x3) * x3;
      break;
    case 2:
      numerator = (x1 + x2) + x3;
      denominator = (x1 * x2) * x3;
      break;
    case 3:
      numerator = Exp((x1 * x2) * x3);
      denominator = ((x1 * x2) + (x2 * x3)) + (x1 * x3);
      break;
    default:
      return std::numeric_limits<Extended>::quiet_NaN();
  }
  if (denominator == 0) return numerator / tolerance;
  return numerator / denominator;
}

// The objective's signature, as the descent takes it (descent.h).
using ObjectiveFunction = Extended(int n, Extended x1, Extended x2, Extended x3,
                                   Extended tolerance);

}  // namespace engine

#endif  // SPIRAL_ENGINE_OBJECTIVE_H_
