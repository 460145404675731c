// The engine's arithmetic type: the 80-bit extended format (64-bit
// significand, round to nearest-even). The x87's own long double on x86;
// elsewhere (aarch64, WebAssembly, whose long double is IEEE quad) or when
// SPIRAL_SOFT_EXTENDED is defined, the software type of the same format,
// which gives the same results bit for bit.
#ifndef SPIRAL_ENGINE_EXTENDED_H_
#define SPIRAL_ENGINE_EXTENDED_H_

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if !defined(SPIRAL_SOFT_EXTENDED) && __LDBL_MANT_DIG__ != 64
#define SPIRAL_SOFT_EXTENDED 1
#endif

#ifdef SPIRAL_SOFT_EXTENDED
#include "engine/soft_extended.h"
#endif

namespace engine {

#ifdef SPIRAL_SOFT_EXTENDED
using Extended = SoftExtended;
#else
using Extended = long double;
#endif

// The bit pattern of the format, for the code that works on it with
// integer arithmetic (exp, the 6-byte real's rounding): a 64-bit
// significand whose leading bit is explicit (set in every normal value),
// then the sign (bit 15) and the exponent biased by 16383.
struct ExtendedBits {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;

  friend constexpr bool operator==(ExtendedBits, ExtendedBits) = default;
};

inline constexpr int kExtendedBias = 16383;
inline constexpr std::uint64_t kExtendedLead = std::uint64_t{1} << 63;

#ifdef SPIRAL_SOFT_EXTENDED
inline ExtendedBits BitsOf(Extended x) { return {x.significand(), x.sign_exponent()}; }
inline Extended FromBits(ExtendedBits b) {
  return Extended::FromBits(b.significand, b.sign_exponent);
}
#else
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

// The library's functions under the names the software type gives them,
// so that code written once calls either (unqualified inside namespace
// engine, engine:: elsewhere).
inline bool isnan(Extended x) { return std::isnan(x); }
inline bool isinf(Extended x) { return std::isinf(x); }
inline bool isfinite(Extended x) { return std::isfinite(x); }
inline bool signbit(Extended x) { return std::signbit(x); }
inline Extended fabs(Extended x) { return std::fabs(x); }
inline Extended floor(Extended x) { return std::floor(x); }
inline Extended ceil(Extended x) { return std::ceil(x); }
inline Extended trunc(Extended x) { return std::trunc(x); }
inline Extended round(Extended x) { return std::round(x); }
inline Extended frexp(Extended x, int* exponent) { return std::frexp(x, exponent); }
inline Extended ldexp(Extended x, int exponent) { return std::ldexp(x, exponent); }
inline Extended fmod(Extended x, Extended y) { return std::fmod(x, y); }
inline Extended log10(Extended x) { return std::log10(x); }
inline Extended pow(Extended x, Extended y) { return std::pow(x, y); }
inline Extended sqrt(Extended x) { return std::sqrt(x); }
inline long lround(Extended x) { return std::lround(x); }
#endif

// The largest finite value, infinity and the default NaN of the format.
inline Extended ExtendedMax() { return FromBits({~std::uint64_t{0}, 0x7FFE}); }
inline Extended ExtendedInfinity() { return FromBits({kExtendedLead, 0x7FFF}); }
inline Extended ExtendedNaN() { return FromBits({0xC000000000000000, 0x7FFF}); }

}  // namespace engine

#endif  // SPIRAL_ENGINE_EXTENDED_H_
