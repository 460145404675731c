#include "engine/real.h"

#include <cassert>
#include <cmath>

namespace engine {

std::optional<Real> Real::From(Extended x) {
  if (std::isnan(x) || std::isinf(x)) return std::nullopt;
  if (x == 0) return Real();
  int exponent = 0;
  // |x| = fraction * 2^exponent with fraction in [0.5, 1): scaling the fraction
  // by 2^40 puts the 40 kept bits left of the point, exactly.
  Extended scaled = std::ldexp(std::frexp(std::fabs(x), &exponent), 40);
  Extended kept = std::floor(scaled);
  if (scaled - kept >= 0.5L) kept += 1;  // only the first dropped bit decides: ties away
  Extended magnitude = std::ldexp(kept, exponent - 40);
  if (magnitude >= kRealOverflow) return std::nullopt;
  if (magnitude < kRealUnderflow) return Real();
  return Real(std::signbit(x) ? -magnitude : magnitude);
}

Real Real::Constant(Extended x) {
  std::optional<Real> r = From(x);
  assert(r.has_value());
  return r.value_or(Real());
}

}  // namespace engine
