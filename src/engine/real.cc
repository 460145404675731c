#include "engine/real.h"

#include <cassert>
#include <cmath>

namespace engine {

namespace {

// Rounding by the library's frexp and ldexp, for every value; From takes it
// only for values far outside a real's range and for encodings no
// arithmetic makes (the walk rounds twice a step, and these calls cost more
// than its evaluations).
std::optional<Extended> RoundThroughLibrary(Extended x) {
  if (engine::isnan(x) || engine::isinf(x)) return std::nullopt;
  if (x == 0) return Extended{0};
  int exponent = 0;
  // |x| = fraction * 2^exponent with fraction in [0.5, 1): scaling the fraction
  // by 2^40 puts the 40 kept bits left of the point, exactly.
  Extended scaled = engine::ldexp(engine::frexp(engine::fabs(x), &exponent), 40);
  Extended kept = engine::floor(scaled);
  if (scaled - kept >= 0.5L) kept += 1;  // only the first dropped bit decides: ties away
  Extended magnitude = engine::ldexp(kept, exponent - 40);
  if (magnitude >= kRealOverflow) return std::nullopt;
  if (magnitude < kRealUnderflow) return Extended{0};
  return engine::signbit(x) ? -magnitude : magnitude;
}

}  // namespace

std::optional<Real> Real::FromFarOut(Extended x) {
  const std::optional<Extended> r = RoundThroughLibrary(x);
  if (!r) return std::nullopt;
  return Real(*r);
}

Real Real::Constant(Extended x) {
  std::optional<Real> r = From(x);
  assert(r.has_value());
  return r.value_or(Real());
}

}  // namespace engine
