// The bit pattern of the 80-bit extended format, for the code that works on
// it with integer arithmetic (exp, the 6-byte real's rounding).
#ifndef SPIRAL_ENGINE_EXTENDED_BITS_H_
#define SPIRAL_ENGINE_EXTENDED_BITS_H_

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/real.h"

namespace engine {

// A 64-bit significand whose leading bit is explicit (set in every normal
// value), then the sign (bit 15) and the exponent biased by 16383.
struct ExtendedBits {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;

  friend constexpr bool operator==(ExtendedBits, ExtendedBits) = default;
};

inline constexpr int kExtendedBias = 16383;
inline constexpr std::uint64_t kExtendedLead = std::uint64_t{1} << 63;

#if defined(__x86_64__) || defined(__i386__)
// Straight between the value and the fields (no byte buffer, which would
// cost every call a stack guard).
inline ExtendedBits BitsOf(Extended x) {
  ExtendedBits b;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&x);
  std::memcpy(&b.significand, bytes, 8);
  std::memcpy(&b.sign_exponent, bytes + 8, 2);
  return b;
}

inline Extended FromBits(ExtendedBits b) {
  Extended x = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&x);
  std::memcpy(bytes, &b.significand, 8);
  std::memcpy(bytes + 8, &b.sign_exponent, 2);
  return x;
}
#else
// A long double of another format: through its value (finite values of
// the extended range; the significand cut to 64 bits).
inline ExtendedBits BitsOf(Extended x) {
  const std::uint16_t sign = std::signbit(x) ? 0x8000 : 0;
  if (std::isnan(x)) return {0xC000000000000000, static_cast<std::uint16_t>(sign | 0x7FFF)};
  if (std::isinf(x)) return {kExtendedLead, static_cast<std::uint16_t>(sign | 0x7FFF)};
  if (x == 0) return {0, sign};
  int exponent = 0;
  const Extended fraction = std::frexp(std::fabs(x), &exponent);  // [0.5, 1)
  const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  return {significand, static_cast<std::uint16_t>(sign | (exponent - 1 + kExtendedBias))};
}

inline Extended FromBits(ExtendedBits b) {
  const int field = b.sign_exponent & 0x7FFF;
  Extended magnitude;
  if (field == 0x7FFF) {
    magnitude = (b.significand << 1) == 0 ? std::numeric_limits<Extended>::infinity()
                                          : std::numeric_limits<Extended>::quiet_NaN();
  } else {
    magnitude = std::ldexp(static_cast<Extended>(b.significand), (field == 0 ? 1 : field) - kExtendedBias - 63);
  }
  return (b.sign_exponent & 0x8000) ? -magnitude : magnitude;
}
#endif

}  // namespace engine

#endif  // SPIRAL_ENGINE_EXTENDED_BITS_H_
