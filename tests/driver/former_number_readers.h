// The two number conversions as they were before the engine had one exact
// decimal rounding (the plain prompts ran strtold under truncation, the
// fields divided on 128-bit integers), kept word for word as the reference
// that the engine's rounding must match bit for bit.
#ifndef SPIRAL_TESTS_DRIVER_FORMER_NUMBER_READERS_H_
#define SPIRAL_TESTS_DRIVER_FORMER_NUMBER_READERS_H_

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/real.h"

namespace former {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Counts the run of digits starting at i without moving i. A zero result, also given when i is at
// the end, is how ParseRealNumber notices a missing mantissa or exponent.
inline std::size_t Digits(std::string_view text, std::size_t i) {
  std::size_t n = 0;
  while (i + n < text.size() && IsDigit(text[i + n])) ++n;
  return n;
}

// Checks the whole text against the grammar before converting, since strtold alone would also take
// leading spaces, hex, "inf" or a valid prefix. ".5" and "5." pass; "." and "1e" do not.
inline std::optional<long double> ParseRealNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa_digits = Digits(text, i);
  i += mantissa_digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t fraction = Digits(text, i);
    mantissa_digits += fraction;
    i += fraction;
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t exponent = Digits(text, i);
    if (exponent == 0) return std::nullopt;
    i += exponent;
  }
  if (i != text.size()) return std::nullopt;

  // strtold needs a terminating NUL, which a string_view does not promise.
  const std::string copy(text);
  const int saved = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  const long double value = std::strtold(copy.c_str(), nullptr);
  // The rounding mode belongs to the whole thread, so it is put back before returning.
  std::fesetround(saved);
  return value;
}

__extension__ typedef unsigned __int128 Wide;

inline int BitLength(Wide x) {
  int n = 0;
  while (x != 0) {
    x >>= 1;
    ++n;
  }
  return n;
}

inline std::optional<engine::Real> TextToReal(std::string_view text) {
  if (text.size() > 17) return std::nullopt;
  bool negative = !text.empty() && text[0] == '-';
  Wide digits = 0;
  int decimals = 0;
  bool after_point = false;
  for (char ch : text) {
    if (ch == '.') {
      after_point = true;
    } else if (ch >= '0' && ch <= '9') {
      digits = digits * 10 + static_cast<unsigned>(ch - '0');
      if (after_point) ++decimals;
    }
  }
  // Zero leaves here because the loop below could never scale it up to kLow; "-0" and empty text
  // also give a plain zero.
  if (digits == 0) return engine::Real();
  Wide power = 1;
  for (int i = 0; i < decimals; ++i) power *= 10;

  constexpr Wide kLow = static_cast<Wide>(1) << 39;
  constexpr Wide kHigh = kLow << 1;
  // The bit lengths put the quotient within one step of 40 bits. For "0.1", 1/10 gives shift 42
  // and quotient 439804651110, below 2^39, so shift becomes 43 and the quotient 879609302220.
  int shift = 39 - (BitLength(digits) - BitLength(power));
  Wide numerator = 0;
  Wide denominator = 0;
  Wide quotient = 0;
  for (;;) {
    numerator = shift >= 0 ? digits << shift : digits;
    // A negative shift scales the denominator instead, so no low bits of digits are lost.
    denominator = shift >= 0 ? power : power << -shift;
    quotient = numerator / denominator;
    if (quotient >= kHigh) {
      --shift;
    } else if (quotient < kLow) {
      ++shift;
    } else {
      break;
    }
  }
  Wide remainder = numerator - quotient * denominator;
  // Half or more rounds up in magnitude, as the sign is applied later. For "0.1" the remainder is
  // 8 of 10, giving 879609302221.
  if (2 * remainder >= denominator) ++quotient;
  engine::Extended magnitude =
      std::ldexp(static_cast<engine::Extended>(static_cast<std::uint64_t>(quotient)), -shift);
  return engine::Real::From(negative ? -magnitude : magnitude);
}

}  // namespace former

#endif  // SPIRAL_TESTS_DRIVER_FORMER_NUMBER_READERS_H_
