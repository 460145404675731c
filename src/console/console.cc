/*
 * Carries out the console operations that take more than a forwarded call. Numbers are formatted
 * into text first and then written to the screen model at its cursor, while keys, tones, waits and
 * the clock go through the backend. The random generator is state of the console itself: each draw
 * advances it, and reseeding replaces it.
 */
#include "console/console.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace console {

void Console::ClearScreen() {
  backend_.BeforeClear();
  screen_.Clear();
}

void Console::WriteInteger(long long n, int width) {
  char text[32];
  int length = std::snprintf(text, sizeof text, "%*lld", width, n);
  screen_.WriteText(std::string_view(text, static_cast<std::size_t>(length)));
}

void Console::WriteReal(long double value, int width, int decimals) {
  char text[128];
  int length = std::snprintf(text, sizeof text, "%*.*Lf", width, decimals, value);
  if (length < 0) return;
  if (static_cast<std::size_t>(length) < sizeof text) {
    screen_.WriteText(std::string_view(text, static_cast<std::size_t>(length)));
    return;
  }
  // snprintf returned the full length needed, so the second pass fits exactly: one byte more for
  // its terminator, which is then dropped. Large long doubles can need thousands of digits.
  std::string wide(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(wide.data(), wide.size(), "%*.*Lf", width, decimals, value);
  wide.pop_back();
  screen_.WriteText(wide);
}

void Console::WriteRealExponent(long double value, int width, int decimals) {
  // Handled apart because printf writes these values without an "E", and the search for it below
  // would return null.
  if (!std::isfinite(value)) {
    std::string out = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
    if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), ' ');
    screen_.WriteText(out);
    return;
  }
  char text[96];
  std::snprintf(text, sizeof text, "%.*LE", decimals, value);
  // The C library writes at least two exponent digits.
  const char* e = std::strchr(text, 'E');
  std::string out(text, static_cast<std::size_t>(e + 2 - text));  // up to the exponent's sign
  const int exponent = std::atoi(e + 2);
  // Writes four digits, leading zeros included: for "E+36" the exponent is 36 and the divisors
  // 1000, 100, 10 and 1 give 0, 0, 3, 6.
  for (int divisor = 1000; divisor > 0; divisor /= 10) {
    out += static_cast<char>('0' + exponent / divisor % 10);
  }
  if (static_cast<int>(out.size()) < width) out.insert(0, width - out.size(), ' ');
  screen_.WriteText(out);
}

void Console::FlushKeyboard() {
  while (backend_.KeyWaiting()) backend_.ReadKey();
}

void Console::Tone(int hertz, int ms) {
  backend_.ToneOn(hertz);
  backend_.Wait(ms);
  backend_.ToneOff();
}

int Console::Random(int n) {
  // splitmix64, scaled by a multiply so that every n gets a uniform range.
  random_state_ += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = random_state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  if (n <= 0) return 0;
  // Takes the top 32 bits as a fraction of n: 0x80000000 with n = 6 gives 3, and the largest value
  // gives 5, so n itself is never returned.
  return static_cast<int>(((z >> 32) * static_cast<std::uint64_t>(n)) >> 32);
}

void Console::Reseed() {
  random_state_ = static_cast<std::uint64_t>(HundredthsOfDay(backend_.Now()));
}

}  // namespace console
