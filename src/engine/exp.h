// The exponential of the objectives, correctly rounded.
#ifndef SPIRAL_ENGINE_EXP_H_
#define SPIRAL_ENGINE_EXP_H_

#include "engine/extended.h"
#include "engine/real.h"

namespace engine {

// exp(x) rounded to nearest-even in the extended format, with its overflow
// (+inf from about 11356.52) and underflow (subnormal results below about
// -11355.14, +0 below about -11399.50); exp(+-0) = 1, exp(-inf) = +0,
// exp(+inf) = +inf, a NaN comes back quiet. Integer arithmetic only, so the
// result is the same bit for bit on every machine and with any C library.
Extended Exp(Extended x);

// The same on bit patterns. An encoding that arithmetic never makes (a
// nonzero exponent with the leading bit clear) gives the default NaN.
ExtendedBits ExpBits(ExtendedBits x);

}  // namespace engine

#endif  // SPIRAL_ENGINE_EXP_H_
