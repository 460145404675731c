// The numeric model: extended arithmetic and the 6-byte real that every stored
// value goes through.
#ifndef SPIRAL_ENGINE_REAL_H_
#define SPIRAL_ENGINE_REAL_H_

#include <cstdint>
#include <optional>

#include "engine/extended.h"

namespace engine {

// A value of the 6-byte real: 40 significant bits, exponent bias 129.
// Built only through From (the single rounding function); reads back as
// Extended exactly.
class Real {
 public:
  static constexpr int kSignificantBits = 40;

  constexpr Real() = default;  // zero

  // Rounds x to 40 significant bits, ties away from zero; magnitudes below
  // 2^-128 become 0. Returns nullopt when x cannot be stored: NaN, infinite,
  // or a magnitude of 2^127 or more after rounding. Inline (see below): a walk
  // rounds twice a step, and an out-of-line call spills the extended values
  // that it keeps in registers.
  static std::optional<Real> From(Extended x);

  // For constants that are storable by construction (the defaults); a value
  // that cannot be stored here is a programming error (asserted).
  static Real Constant(Extended x);

  constexpr Extended value() const { return value_; }
  constexpr operator Extended() const { return value_; }  // exact

  friend bool operator==(Real a, Real b) { return a.value_ == b.value_; }

 private:
  constexpr explicit Real(Extended v) : value_(v) {}
  // From for zero, denormals, infinities, NaN and magnitudes far outside a
  // real's range.
  static std::optional<Real> FromFarOut(Extended x);
  Extended value_ = 0;
};

// 2^127: the first magnitude that cannot be stored.
inline const Extended kRealOverflow = FromBits({kExtendedLead, kExtendedBias + 127});
// 2^-128: the smallest magnitude that is not flushed to zero.
inline const Extended kRealUnderflow = FromBits({kExtendedLead, kExtendedBias - 128});

inline std::optional<Real> Real::From(Extended x) {
  const ExtendedBits bits = BitsOf(x);
  std::uint64_t significand = bits.significand;
  std::uint16_t top = bits.sign_exponent;
  int power = (top & 0x7FFF) - 16383;
  constexpr std::uint64_t kLead = std::uint64_t{1} << 63;
  // Normal values within a few binades of a real's range; the rest goes the
  // long way.
  if ((significand & kLead) == 0 || power < -140 || power > 140) return FromFarOut(x);
  // Keep the top 40 bits; only the first dropped bit decides (ties away from
  // zero). A carry out of the 40 bits makes the next power of two.
  std::uint64_t kept = (significand >> 24) + ((significand >> 23) & 1);
  if (kept >> 40) {
    kept >>= 1;
    ++power;
  }
  if (power >= 127) return std::nullopt;
  if (power < -128) return Real();
  return Real(FromBits({kept << 24, static_cast<std::uint16_t>((top & 0x8000) | (power + 16383))}));
}

}  // namespace engine

#endif  // SPIRAL_ENGINE_REAL_H_
