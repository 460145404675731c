#include "engine/real.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// Rounding by the library's frexp and ldexp, for every value; From takes it
// only for values far outside a real's range and for encodings no
// arithmetic makes (the walk rounds twice a step, and these calls cost more
// than its evaluations).
std::optional<Extended> RoundThroughLibrary(Extended x) {
  if (std::isnan(x) || std::isinf(x)) return std::nullopt;
  if (x == 0) return Extended{0};
  int exponent = 0;
  // |x| = fraction * 2^exponent with fraction in [0.5, 1): scaling the fraction
  // by 2^40 puts the 40 kept bits left of the point, exactly.
  Extended scaled = std::ldexp(std::frexp(std::fabs(x), &exponent), 40);
  Extended kept = std::floor(scaled);
  if (scaled - kept >= 0.5L) kept += 1;  // only the first dropped bit decides: ties away
  Extended magnitude = std::ldexp(kept, exponent - 40);
  if (magnitude >= kRealOverflow) return std::nullopt;
  if (magnitude < kRealUnderflow) return Extended{0};
  return std::signbit(x) ? -magnitude : magnitude;
}

}  // namespace

std::optional<Real> Real::From(Extended x) {
  // The x87 layout: a 64-bit significand with its leading bit explicit, then
  // the sign and the exponent biased by 16383.
  unsigned char bytes[sizeof(Extended)] = {};
  std::memcpy(bytes, &x, 10);
  std::uint64_t significand = 0;
  std::uint16_t top = 0;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  int power = (top & 0x7FFF) - 16383;
  constexpr std::uint64_t kLead = std::uint64_t{1} << 63;
  // Normal values within a few binades of a real's range; the rest (zero,
  // denormals, infinities, NaN, magnitudes far out) goes the long way.
  if ((significand & kLead) == 0 || power < -140 || power > 140) {
    const std::optional<Extended> r = RoundThroughLibrary(x);
    if (!r) return std::nullopt;
    return Real(*r);
  }
  // Keep the top 40 bits; only the first dropped bit decides (ties away from
  // zero). A carry out of the 40 bits makes the next power of two.
  std::uint64_t kept = (significand >> 24) + ((significand >> 23) & 1);
  if (kept >> 40) {
    kept >>= 1;
    ++power;
  }
  if (power >= 127) return std::nullopt;
  if (power < -128) return Real();
  significand = kept << 24;
  top = static_cast<std::uint16_t>((top & 0x8000) | (power + 16383));
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &top, 2);
  Extended rounded;
  std::memcpy(&rounded, bytes, sizeof rounded);
  return Real(rounded);
}

Real Real::Constant(Extended x) {
  std::optional<Real> r = From(x);
  assert(r.has_value());
  return r.value_or(Real());
}

}  // namespace engine
