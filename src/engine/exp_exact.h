// The exact path of exp: what decides the arguments whose fast result lies
// too near a rounding boundary to be trusted.
#ifndef SPIRAL_ENGINE_EXP_EXACT_H_
#define SPIRAL_ENGINE_EXP_EXACT_H_

#include "engine/extended.h"

namespace engine {

// exp(x) rounded to nearest-even, for a finite normal x with
// 2^-70 <= |x| < 16384. Computed with a proven error bound at 192 bits and
// again at twice the precision while the bound leaves the rounding open
// (exp of a nonzero binary number is never exactly on a boundary, so this
// ends). Slow: microseconds.
ExtendedBits ExactExp(ExtendedBits x);

}  // namespace engine

#endif  // SPIRAL_ENGINE_EXP_EXACT_H_
