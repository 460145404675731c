#include "dialogs/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dialogs {
namespace {

// Decimal digits of the integer part in a fixed-point text such as
// "-123.45...": the exact test for "magnitude below 10^36", since no extended
// value equals 10^36 and the nearest one, 1e36L, lies below it.
int IntegerDigits(const char* text, int length) {
  const char* point = static_cast<const char*>(std::memchr(text, '.', length));
  int digits = point != nullptr ? static_cast<int>(point - text) : length;
  return text[0] == '-' ? digits - 1 : digits;
}

// The exponent form from "d.dddddddddddddddddE+dd" (the C library gives at
// least two exponent digits): the same mantissa, the exponent in four digits.
int WriteExponentForm(engine::Extended x, char* out) {
  char text[48];
  std::snprintf(text, sizeof text, "%.17LE", static_cast<long double>(x));
  const char* e = std::strchr(text, 'E');
  int mantissa = static_cast<int>(e - text);
  std::memcpy(out, text, mantissa);
  int length = mantissa;
  out[length++] = 'E';
  out[length++] = e[1];
  int exponent = std::atoi(e + 2);
  for (int divisor = 1000; divisor > 0; divisor /= 10) {
    out[length++] = static_cast<char>('0' + exponent / divisor % 10);
  }
  return length;
}

}  // namespace

std::string_view NumberTextInto(engine::Extended x, int n, NumberTextBuffer& buffer) {
  char* out = buffer.data();
  int length = 0;
  if (engine::isnan(x)) {
    length = std::snprintf(out, buffer.size(), "NAN");
  } else if (engine::isinf(x)) {
    length = std::snprintf(out, buffer.size(), x < 0 ? "-INF" : "INF");
  } else if (x == 0) {
    length = std::snprintf(out, buffer.size(), "0.00000000000000000");  // also -0
  } else {
    bool fixed = engine::fabs(x) < 1e35L;
    if (fixed || engine::fabs(x) < 1e37L) {
      length = std::snprintf(out, buffer.size(), "%.17Lf", static_cast<long double>(x));
      fixed = fixed || IntegerDigits(out, length) <= 36;
    }
    // A positive value's leading blank of the exponent form is never written.
    if (!fixed) {
      length = WriteExponentForm(x, out);
      // Cut at the end, the exponent would go and leave a mantissa that reads
      // as a small number: the mantissa is cut instead, keeping at least its
      // sign and first digit, and the point only with a digit after it.
      if (n < length) {
        constexpr int kExponentLength = 6;  // "E+dddd"
        const int least = out[0] == '-' ? 2 : 1;
        int mantissa = n - kExponentLength;
        if (mantissa < least) mantissa = least;
        if (mantissa == least + 1) mantissa = least;  // no bare point
        std::memmove(out + mantissa, out + length - kExponentLength, kExponentLength);
        length = mantissa + kExponentLength;
      }
    }
  }
  if (n < length) length = n < 0 ? 0 : n;
  return std::string_view(out, static_cast<std::size_t>(length));
}

std::string NumberText(engine::Extended x, int n) {
  NumberTextBuffer buffer;
  return std::string(NumberTextInto(x, n, buffer));
}

}  // namespace dialogs
