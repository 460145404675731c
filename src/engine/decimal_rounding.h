// Decimal numbers to binary: the one exact conversion that both number
// readers use (the plain prompts and the dialogs' fields). It works on the
// exact value with big integers and needs no floating-point rounding mode.
#ifndef SPIRAL_ENGINE_DECIMAL_ROUNDING_H_
#define SPIRAL_ENGINE_DECIMAL_ROUNDING_H_

#include <string_view>

#include "engine/real.h"

namespace engine {

enum class Rounding {
  kTowardZero,           // drop what the kept bits cannot hold
  kNearestTiesAway,      // to nearest; a tie goes away from zero
};

// The value of (negative ? -1 : 1) * digits * 10^exponent10, rounded once to
// significant_bits bits (1-64) in extended's exponent range, subnormals
// included (they keep fewer bits). digits holds decimal digits only (leading
// zeros allowed; empty is zero). Zero keeps the sign. A magnitude beyond the
// range gives, toward zero, the largest finite value of that many bits, and
// to nearest, infinity.
Extended RoundDecimal(bool negative, std::string_view digits, long exponent10,
                      int significant_bits, Rounding rounding);

// How the plain prompts read a number: truncated to extended, which keeps
// every rounding decision of the later rounding to a real, so Real::From of
// the result is the decimal itself rounded once. A magnitude beyond extended
// gives the largest finite extended value, which a real then refuses.
inline Extended TruncateToExtended(bool negative, std::string_view digits, long exponent10) {
  return RoundDecimal(negative, digits, exponent10, 64, Rounding::kTowardZero);
}

}  // namespace engine

#endif  // SPIRAL_ENGINE_DECIMAL_ROUNDING_H_
