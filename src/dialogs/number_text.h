// The one text format for reals on the effects-mode screens.
#ifndef SPIRAL_DIALOGS_NUMBER_TEXT_H_
#define SPIRAL_DIALOGS_NUMBER_TEXT_H_

#include <array>
#include <string>
#include <string_view>

#include "engine/real.h"

namespace dialogs {

// Fixed point with 17 digits after the point: "-" for a negative value, the
// integer digits ("0" below 1), the point, 17 digits; zero (also -0) has no
// sign. From a magnitude of 10^36 on, the exponent form instead: "-" or
// nothing, one digit, the point, 17 digits, "E", the exponent's sign and four
// exponent digits. The digits are the exact binary value of x correctly
// rounded; the text is then cut to at most n characters (n >= 1), without
// rounding at the cut. An exponent form longer than n keeps its exponent and
// loses mantissa digits instead (n = 18: "6.7425596371E+0036"), down to the
// sign and one digit. A value that is not finite shows as "INF", "-INF" or
// "NAN".
std::string NumberText(engine::Extended x, int n);

// Room for the longest uncut text (a fixed-point value just below 10^36).
using NumberTextBuffer = std::array<char, 64>;

// The same text, written into buffer without allocating; the view points
// into buffer.
std::string_view NumberTextInto(engine::Extended x, int n, NumberTextBuffer& buffer);

}  // namespace dialogs

#endif  // SPIRAL_DIALOGS_NUMBER_TEXT_H_
