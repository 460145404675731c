// The 80-bit extended format in software: a 64-bit significand with an
// explicit leading bit, a 15-bit exponent, round to nearest-even, gradual
// underflow. + - * / and the comparisons give the x87's results at its
// 64-bit precision bit for bit, so that a machine without the format
// computes the same figures as one with it.
#ifndef SPIRAL_ENGINE_SOFT_EXTENDED_H_
#define SPIRAL_ENGINE_SOFT_EXTENDED_H_

#include <cstdint>
#include <iosfwd>
#include <limits>

namespace engine {

struct ExtendedBits;

class SoftExtended {
 public:
  constexpr SoftExtended() = default;  // +0
  // Exact: every value of these types is a value of the format.
  constexpr SoftExtended(int v) : SoftExtended(static_cast<long long>(v)) {}   // NOLINT
  constexpr SoftExtended(long v) : SoftExtended(static_cast<long long>(v)) {}  // NOLINT
  constexpr SoftExtended(long long v)                                          // NOLINT
      : SoftExtended(v < 0 ? 0 - static_cast<unsigned long long>(v)
                           : static_cast<unsigned long long>(v)) {
    if (v < 0) sign_exponent_ |= 0x8000;
  }
  constexpr SoftExtended(unsigned v)
      : SoftExtended(static_cast<unsigned long long>(v)) {}  // NOLINT
  constexpr SoftExtended(unsigned long v)                    // NOLINT
      : SoftExtended(static_cast<unsigned long long>(v)) {}
  constexpr SoftExtended(unsigned long long v) {  // NOLINT
    if (v == 0) return;
    const int shift = __builtin_clzll(v);
    significand_ = v << shift;
    sign_exponent_ = static_cast<std::uint16_t>(16383 + 63 - shift);
  }
  SoftExtended(double v);  // NOLINT
  // Rounded to nearest-even where long double has more bits (IEEE quad).
  SoftExtended(long double v);  // NOLINT

  static constexpr SoftExtended FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
    SoftExtended x;
    x.significand_ = significand;
    x.sign_exponent_ = sign_exponent;
    return x;
  }
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr std::uint16_t sign_exponent() const { return sign_exponent_; }

  // Exact where long double holds the format (x87, IEEE quad); rounded to
  // nearest-even for double.
  explicit operator long double() const;
  explicit operator double() const;
  // Towards zero, as a C cast; the value must fit.
  explicit operator long long() const;
  explicit operator unsigned long long() const;
  explicit operator int() const { return static_cast<int>(static_cast<long long>(*this)); }
  explicit operator long() const { return static_cast<long>(static_cast<long long>(*this)); }
  explicit operator unsigned long() const {
    return static_cast<unsigned long>(static_cast<unsigned long long>(*this));
  }

  SoftExtended& operator+=(SoftExtended b);
  SoftExtended& operator-=(SoftExtended b);
  SoftExtended& operator*=(SoftExtended b);
  SoftExtended& operator/=(SoftExtended b);

 private:
  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

// At namespace scope rather than hidden friends, so that the types that
// convert to it (the 6-byte real) find them too.
SoftExtended operator+(SoftExtended a, SoftExtended b);
SoftExtended operator-(SoftExtended a, SoftExtended b);
SoftExtended operator*(SoftExtended a, SoftExtended b);
SoftExtended operator/(SoftExtended a, SoftExtended b);
inline SoftExtended operator-(SoftExtended a) {
  return SoftExtended::FromBits(a.significand(),
                                static_cast<std::uint16_t>(a.sign_exponent() ^ 0x8000));
}
inline SoftExtended operator+(SoftExtended a) { return a; }
inline SoftExtended& SoftExtended::operator+=(SoftExtended b) { return *this = *this + b; }
inline SoftExtended& SoftExtended::operator-=(SoftExtended b) { return *this = *this - b; }
inline SoftExtended& SoftExtended::operator*=(SoftExtended b) { return *this = *this * b; }
inline SoftExtended& SoftExtended::operator/=(SoftExtended b) { return *this = *this / b; }

// IEEE comparisons: a NaN is unordered (only != holds), -0 == +0.
bool operator==(SoftExtended a, SoftExtended b);
bool operator<(SoftExtended a, SoftExtended b);
inline bool operator!=(SoftExtended a, SoftExtended b) { return !(a == b); }
inline bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
inline bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }
inline bool operator>=(SoftExtended a, SoftExtended b) { return b < a || a == b; }

// Its value as the C library prints a long double (tests' messages).
std::ostream& operator<<(std::ostream& out, SoftExtended x);

// The library functions the engine and its callers use, for the type.
bool isnan(SoftExtended x);
bool isinf(SoftExtended x);
bool isfinite(SoftExtended x);
bool signbit(SoftExtended x);
SoftExtended fabs(SoftExtended x);
SoftExtended floor(SoftExtended x);
SoftExtended ceil(SoftExtended x);
SoftExtended trunc(SoftExtended x);
SoftExtended round(SoftExtended x);  // half away from zero
SoftExtended frexp(SoftExtended x, int* exponent);
SoftExtended ldexp(SoftExtended x, int exponent);
SoftExtended fmod(SoftExtended x, SoftExtended y);
// Through long double, not exact: for the plot's scales only.
SoftExtended log10(SoftExtended x);
SoftExtended pow(SoftExtended x, SoftExtended y);
SoftExtended sqrt(SoftExtended x);
long lround(SoftExtended x);

}  // namespace engine

// The format's limits, as the library gives them for the x87's long double.
template <>
class std::numeric_limits<engine::SoftExtended> {
  using T = engine::SoftExtended;

 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = true;
  static constexpr bool is_iec559 = true;
  static constexpr bool is_bounded = true;
  static constexpr int radix = 2;
  static constexpr int digits = 64;
  static constexpr int digits10 = 18;
  static constexpr int max_digits10 = 21;
  static constexpr int min_exponent = -16381;
  static constexpr int max_exponent = 16384;
  static constexpr int min_exponent10 = -4931;
  static constexpr int max_exponent10 = 4932;
  static constexpr float_round_style round_style = round_to_nearest;
  static constexpr T min() noexcept { return T::FromBits(std::uint64_t{1} << 63, 1); }
  static constexpr T max() noexcept { return T::FromBits(~std::uint64_t{0}, 0x7FFE); }
  static constexpr T lowest() noexcept { return T::FromBits(~std::uint64_t{0}, 0xFFFE); }
  static constexpr T epsilon() noexcept { return T::FromBits(std::uint64_t{1} << 63, 16383 - 63); }
  static constexpr T round_error() noexcept { return T::FromBits(std::uint64_t{1} << 63, 16382); }
  static constexpr T infinity() noexcept { return T::FromBits(std::uint64_t{1} << 63, 0x7FFF); }
  static constexpr T quiet_NaN() noexcept { return T::FromBits(0xC000000000000000, 0x7FFF); }
  static constexpr T signaling_NaN() noexcept { return T::FromBits(0xA000000000000000, 0x7FFF); }
  static constexpr T denorm_min() noexcept { return T::FromBits(1, 0); }
};

#endif  // SPIRAL_ENGINE_SOFT_EXTENDED_H_
