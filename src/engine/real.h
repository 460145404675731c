// The numeric model: extended arithmetic and the 6-byte real that every stored
// value goes through.
#ifndef SPIRAL_ENGINE_REAL_H_
#define SPIRAL_ENGINE_REAL_H_

#include <limits>
#include <optional>

namespace engine {

// All arithmetic is done in x87 extended precision (64-bit significand).
using Extended = long double;
#ifndef __EMSCRIPTEN__
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the engine needs 80-bit extended long double (x86-64)");
#endif

// A value of the 6-byte real: 40 significant bits, exponent bias 129.
// Built only through From (the single rounding function); reads back as
// Extended exactly.
class Real {
 public:
  static constexpr int kSignificantBits = 40;

  constexpr Real() = default;  // zero

  // Rounds x to 40 significant bits, ties away from zero; magnitudes below
  // 2^-128 become 0. Returns nullopt when x cannot be stored: NaN, infinite,
  // or a magnitude of 2^127 or more after rounding.
  static std::optional<Real> From(Extended x);

  // For constants that are storable by construction (the defaults); a value
  // that cannot be stored here is a programming error (asserted).
  static Real Constant(Extended x);

  constexpr Extended value() const { return value_; }
  constexpr operator Extended() const { return value_; }  // exact

  friend constexpr bool operator==(Real a, Real b) { return a.value_ == b.value_; }

 private:
  constexpr explicit Real(Extended v) : value_(v) {}
  Extended value_ = 0;
};

// 2^127: the first magnitude that cannot be stored.
inline constexpr Extended kRealOverflow = 170141183460469231731687303715884105728.0L;
// 2^-128: the smallest magnitude that is not flushed to zero.
inline constexpr Extended kRealUnderflow = 1.0L / 340282366920938463463374607431768211456.0L;

}  // namespace engine

#endif  // SPIRAL_ENGINE_REAL_H_
