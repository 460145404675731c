/*
 * Does the arithmetic of the x87's 80-bit extended format in integers, so that sums, products,
 * quotients and remainders do not depend on the host's long double. An operation unpacks its
 * operands, answers NaN, infinity and zero first, normalizes what is left, computes in 128 bits
 * and lets RoundPack round once. That order matters, because Normalize counts leading zeros and
 * needs a nonzero significand. Only log10, pow, sqrt and stream output go through the host's long
 * double.
 */
#include "engine/soft_extended.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <utility>

namespace engine {

namespace {

__extension__ typedef unsigned __int128 U128;

constexpr int kBias = 16383;
constexpr std::uint64_t kLead = std::uint64_t{1} << 63;
constexpr std::uint16_t kMaxField = 0x7FFF;

// The x87's default NaN (the "indefinite"), the result of an invalid
// operation.
constexpr std::uint64_t kIndefinite = 0xC000000000000000;

// Assembles the bits as given, with no rounding or normalizing: for a nonzero field the caller
// must supply a significand with its leading bit set.
SoftExtended Make(bool negative, std::uint16_t field, std::uint64_t significand) {
  return SoftExtended::FromBits(significand,
                                static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field));
}

SoftExtended Infinity(bool negative) { return Make(negative, kMaxField, kLead); }
SoftExtended Zero(bool negative) { return Make(negative, 0, 0); }
SoftExtended Indefinite() { return Make(true, kMaxField, kIndefinite); }

// The raw fields of a value, with the sign split off so that Add can flip it. The format stores
// its leading significand bit explicitly, so the NaN and infinity tests shift that bit out and
// look only at the 63 fraction bits.
struct Unpacked {
  bool negative;
  int field;                  // the biased exponent as stored
  std::uint64_t significand;  // as stored
  bool IsNaN() const { return field == kMaxField && (significand << 1) != 0; }
  bool IsInfinity() const { return field == kMaxField && (significand << 1) == 0; }
  bool IsZero() const { return field == 0 && significand == 0; }
};

Unpacked Unpack(SoftExtended x) {
  return {(x.sign_exponent() & 0x8000) != 0, x.sign_exponent() & kMaxField, x.significand()};
}

// A finite nonzero value as significand (leading bit set) times
// 2^(exponent - 63).
struct Normal {
  int exponent;
  std::uint64_t significand;
};

// Needs a finite nonzero value, since the count of leading zeros is undefined for 0. Field 0 has
// the same scale as field 1, hence the 1 - kBias: the smallest subnormal, significand 1, has shift
// 63 and gives exponent 1 - 16383 - 63 = -16445.
Normal Normalize(const Unpacked& u) {
  if (u.field != 0) return {u.field - kBias, u.significand};
  const int shift = __builtin_clzll(u.significand);
  return {1 - kBias - shift, u.significand << shift};
}

// x >> n, with every bit shifted out ORed into the lowest bit.
U128 ShiftRightJamming(U128 x, int n) {
  if (n <= 0) return x;
  // A shift by the full width is undefined in C++, so it is answered here: only the jammed bit can
  // remain.
  if (n >= 128) return x != 0 ? 1 : 0;
  const U128 out = x & ((static_cast<U128>(1) << n) - 1);
  return (x >> n) | (out != 0 ? 1 : 0);
}

// Rounds significand * 2^(exponent - 127), the significand's bit 127 set,
// to nearest-even in the format, with overflow to infinity and gradual
// underflow. `sticky` says whether nonzero bits lie below the significand.
SoftExtended RoundPack(bool negative, int exponent, U128 significand, bool sticky) {
  // From here on the upper 64 bits are the result and the lower 64 decide the rounding, with kLead
  // standing for exactly half a unit. Callers pass an unrounded significand, so a value is rounded
  // only once.
  int field = exponent + kBias;
  if (field <= 0) {
    // Subnormal: the quantum stays 2^-16445.
    significand = ShiftRightJamming(significand, 1 - field);
    field = 0;
  }
  auto kept = static_cast<std::uint64_t>(significand >> 64);
  const auto rest = static_cast<std::uint64_t>(significand);
  const bool above_half = rest > kLead || (rest == kLead && sticky);
  const bool tie = rest == kLead && !sticky;
  // A tie goes to the even neighbour: an odd kept moves up, an even one stays.
  if (above_half || (tie && (kept & 1))) {
    if (++kept == 0) {  // a carry out of 64 bits
      kept = kLead;
      ++field;
    } else if (field == 0 && kept == kLead) {
      field = 1;  // rounded up to the smallest normal
    }
  }
  // Tested after the rounding, because a carry can lift the largest finite field to kMaxField.
  if (field >= kMaxField) return Infinity(negative);
  return Make(negative, static_cast<std::uint16_t>(field), kept);
}

// The x87's choice between NaN operands, made quiet: a quiet one before a
// signalling one, else the one with the larger significand, else the
// positive one.
SoftExtended PropagateNaN(const Unpacked& a, const Unpacked& b) {
  constexpr std::uint64_t kQuiet = std::uint64_t{1} << 62;
  const Unpacked* chosen = &a;
  if (a.IsNaN() && b.IsNaN()) {
    const bool a_quiet = (a.significand & kQuiet) != 0;
    const bool b_quiet = (b.significand & kQuiet) != 0;
    if (a_quiet != b_quiet) {
      chosen = b_quiet ? &b : &a;
    } else if (b.significand > a.significand || (b.significand == a.significand && !b.negative)) {
      chosen = &b;
    }
  } else if (!a.IsNaN()) {
    chosen = &b;
  }
  return Make(chosen->negative, kMaxField, chosen->significand | kQuiet);
}

SoftExtended Add(SoftExtended x, SoftExtended y, bool subtract) {
  Unpacked a = Unpack(x);
  Unpacked b = Unpack(y);
  // NaN operands must leave before the sign flip below, or a subtraction would change the sign of
  // the NaN it returns.
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);  // the operand's own sign
  if (subtract) b.negative = !b.negative;
  if (a.IsInfinity() || b.IsInfinity()) {
    if (a.IsInfinity() && b.IsInfinity() && a.negative != b.negative) return Indefinite();
    return Infinity(a.IsInfinity() ? a.negative : b.negative);
  }
  // Two zeros give -0 only when both are negative after the flip, so -0 - (+0) is -0 while 0 - 0
  // is +0.
  if (a.IsZero() && b.IsZero()) return Zero(a.negative && b.negative);
  // Rebuilt from b rather than returned as y, because b carries the flipped sign: 0 - y must give
  // -y.
  if (a.IsZero()) return Make(b.negative, static_cast<std::uint16_t>(b.field), b.significand);
  if (b.IsZero()) return Make(a.negative, static_cast<std::uint16_t>(a.field), a.significand);

  Normal na = Normalize(a);
  Normal nb = Normalize(b);
  bool a_larger =
      na.exponent > nb.exponent || (na.exponent == nb.exponent && na.significand >= nb.significand);
  // The signs move along with the magnitudes, so that a.negative is the sign of the result and the
  // subtraction below cannot go under zero.
  if (!a_larger) {
    std::swap(na, nb);
    std::swap(a, b);
  }
  // The larger at bits 126..63 (a bit of headroom for the carry), the
  // smaller aligned below it.
  const U128 large = static_cast<U128>(na.significand) << 63;
  // Nothing is lost for exponent differences up to 63. Beyond that the lost bits are jammed into
  // bit 0, far below the rounding position, where they still tell a tie from a near tie.
  const U128 small =
      ShiftRightJamming(static_cast<U128>(nb.significand) << 63, na.exponent - nb.exponent);
  U128 sum;
  if (a.negative == b.negative) {
    sum = large + small;
  } else {
    sum = large - small;
    if (sum == 0) return Zero(false);  // x - x is +0 when rounding to nearest
  }
  const auto high = static_cast<std::uint64_t>(sum >> 64);
  const int shift =
      high != 0 ? __builtin_clzll(high) : 64 + __builtin_clzll(static_cast<std::uint64_t>(sum));
  // sum = value * 2^(126 - exponent); bring its leading bit to 127.
  return RoundPack(a.negative, na.exponent + 1 - shift, sum << shift, false);
}

}  // namespace

// Exact for every double: the 52 fraction bits move up by 11 to sit just below the explicit
// leading bit. A NaN keeps its sign and payload.
SoftExtended::SoftExtended(double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  const bool negative = (bits >> 63) != 0;
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0x7FF) {
    *this =
        fraction == 0 ? Infinity(negative) : Make(negative, kMaxField, kLead | (fraction << 11));
    return;
  }
  if (field == 0) {
    if (fraction == 0) {
      *this = Zero(negative);
      return;
    }
    // A double's subnormal is a normal value in the wider exponent range. For fraction 1 the shift
    // is 63 and the exponent -1022 - 52 + 63 - 63 = -1074.
    const int shift = __builtin_clzll(fraction);
    *this = Make(negative, static_cast<std::uint16_t>(kBias - 1022 - 52 + 63 - shift),
                 fraction << shift);
    return;
  }
  *this =
      Make(negative, static_cast<std::uint16_t>(field - 1023 + kBias), kLead | (fraction << 11));
}

SoftExtended::SoftExtended(long double v) {
  // The branch is picked at compile time by the significand width of the host's long double: 64
  // bits can be copied, 53 bits hold no more than a double, and other widths are taken apart by
  // value.
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    // The x87 format itself.
    unsigned char bytes[sizeof v];
    // Only the first ten bytes carry the value, the significand and then sign and exponent; the
    // rest of the object is padding.
    std::memcpy(bytes, &v, sizeof v);
    std::memcpy(&significand_, bytes, 8);
    std::memcpy(&sign_exponent_, bytes + 8, 2);
  } else if constexpr (std::numeric_limits<long double>::digits == 53) {
    *this = SoftExtended(static_cast<double>(v));
  } else {
    const bool negative = std::signbit(v);
    if (std::isnan(v)) {
      *this = Make(negative, kMaxField, kIndefinite);
    } else if (std::isinf(v)) {
      *this = Infinity(negative);
    } else if (v == 0) {
      *this = Zero(negative);
    } else {
      // Two 64-bit pieces of the significand, exactly, and whether more
      // bits follow; then one rounding.
      int exponent = 0;
      const long double fraction = std::frexp(std::fabs(v), &exponent);  // [0.5, 1)
      const long double scaled = std::ldexp(fraction, 64);
      // scaled lies in [2^63, 2^64), so the cast drops the fraction and leaves the leading bit at
      // bit 63, as RoundPack requires.
      const auto high = static_cast<std::uint64_t>(scaled);
      const long double rest = std::ldexp(scaled - static_cast<long double>(high), 64);
      const auto low = static_cast<std::uint64_t>(rest);
      const bool sticky = rest != static_cast<long double>(low);
      *this = RoundPack(negative, exponent - 1, (static_cast<U128>(high) << 64) | low, sticky);
    }
  }
}

SoftExtended::operator long double() const {
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    long double v = 0;
    // Zeroed so that the padding bytes after the tenth have a defined value.
    unsigned char bytes[sizeof v] = {};
    std::memcpy(bytes, &significand_, 8);
    std::memcpy(bytes + 8, &sign_exponent_, 2);
    std::memcpy(&v, bytes, sizeof v);
    return v;
  } else {
    const Unpacked u = Unpack(*this);
    long double magnitude;
    if (u.IsNaN()) {
      magnitude = std::numeric_limits<long double>::quiet_NaN();
    } else if (u.IsInfinity()) {
      magnitude = std::numeric_limits<long double>::infinity();
    } else {
      // The stored significand is scaled as it is, without Normalize: a subnormal uses field 1,
      // whose lowest bit is worth 2^(1 - 16383 - 63) = 2^-16445.
      magnitude = std::ldexp(static_cast<long double>(u.significand),
                             (u.field == 0 ? 1 : u.field) - kBias - 63);
    }
    return u.negative ? -magnitude : magnitude;
  }
}

// Rounds to nearest-even in integers, at the precision double has at this magnitude. Because the
// rounding is finished before ldexp, the scaling adds no second one; magnitudes too large for a
// double become infinite in it.
SoftExtended::operator double() const {
  const Unpacked u = Unpack(*this);
  if (u.IsNaN())
    return u.negative ? -std::numeric_limits<double>::quiet_NaN()
                      : std::numeric_limits<double>::quiet_NaN();
  if (u.IsInfinity())
    return u.negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
  if (u.IsZero()) return u.negative ? -0.0 : 0.0;
  // Round to 53 bits (or fewer, for double's subnormals) by the integer
  // rule, then scale exactly.
  const Normal n = Normalize(u);
  int keep = 53;
  // Each binade below 2^-1022 costs one bit: at exponent -1074 one bit is kept, and at -1075 none,
  // which leaves only the question whether the value exceeds half the smallest subnormal. Exactly
  // half goes to the even neighbour, 0.
  if (n.exponent < -1022) keep = 53 - (-1022 - n.exponent);
  if (keep <= 0) {
    // Below half of double's smallest subnormal, or at most that.
    const bool above_half = keep == 0 && (n.significand << 1) != 0;
    const double smallest = std::ldexp(1.0, -1074);
    const double r = above_half ? smallest : 0.0;
    return u.negative ? -r : r;
  }
  // keep is 1 to 53 here, so drop is 11 to 63 and the shifts below stay within 64 bits.
  const int drop = 64 - keep;
  std::uint64_t kept = n.significand >> drop;
  const std::uint64_t rest = n.significand & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  // A carry to 2^keep needs no repair, since the scaling below takes it as the next power of two.
  if (rest > half || (rest == half && (kept & 1))) ++kept;
  const double r = std::ldexp(static_cast<double>(kept), n.exponent - keep + 1);
  return u.negative ? -r : r;
}

// Truncates towards zero; NaN and infinity give 0. For 5.75 the exponent is 2, so the significand
// moves right by 61 and leaves 5.
SoftExtended::operator long long() const {
  const Unpacked u = Unpack(*this);
  if (u.IsZero() || u.field == kMaxField) return 0;
  const Normal n = Normalize(u);
  if (n.exponent < 0) return 0;
  const std::uint64_t magnitude =
      n.exponent >= 63 ? n.significand : n.significand >> (63 - n.exponent);
  // The negation is done unsigned, so -2^63, whose magnitude has no positive long long, comes out
  // right.
  return u.negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
}

// Negative values give 0, as NaN and infinity do. From 2^63 up to 2^64 the exponent is 63 and the
// significand is already the integer.
SoftExtended::operator unsigned long long() const {
  const Unpacked u = Unpack(*this);
  if (u.IsZero() || u.field == kMaxField || u.negative) return 0;
  const Normal n = Normalize(u);
  if (n.exponent < 0) return 0;
  return n.exponent >= 63 ? n.significand : n.significand >> (63 - n.exponent);
}

SoftExtended operator+(SoftExtended a, SoftExtended b) { return Add(a, b, false); }
SoftExtended operator-(SoftExtended a, SoftExtended b) { return Add(a, b, true); }

SoftExtended operator*(SoftExtended x, SoftExtended y) {
  const Unpacked a = Unpack(x);
  const Unpacked b = Unpack(y);
  const bool negative = a.negative != b.negative;
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  if (a.IsInfinity() || b.IsInfinity()) {
    // Infinity times zero has no value, and must be caught before the infinity is returned.
    if (a.IsZero() || b.IsZero()) return Indefinite();
    return Infinity(negative);
  }
  if (a.IsZero() || b.IsZero()) return Zero(negative);
  const Normal na = Normalize(a);
  const Normal nb = Normalize(b);
  U128 product = static_cast<U128>(na.significand) * nb.significand;  // [2^126, 2^128)
  int exponent = na.exponent + nb.exponent;
  // The leading bit is at 126 or 127, depending on whether the significands multiply to 2 or more.
  // For 1.5 * 1.5 = 2.25 bit 127 is set and the exponent rises to 1; for 1 * 1 the product moves
  // up one bit instead. All 128 bits are exact, so nothing is sticky.
  if ((product >> 127) == 0) {
    product <<= 1;
  } else {
    ++exponent;
  }
  return RoundPack(negative, exponent, product, false);
}

SoftExtended operator/(SoftExtended x, SoftExtended y) {
  const Unpacked a = Unpack(x);
  const Unpacked b = Unpack(y);
  const bool negative = a.negative != b.negative;
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  // The order of these tests settles the mixed cases: infinity over zero is infinite, zero over
  // infinity is zero, and only infinity over infinity and zero over zero are invalid.
  if (a.IsInfinity()) return b.IsInfinity() ? Indefinite() : Infinity(negative);
  if (b.IsInfinity()) return Zero(negative);
  if (b.IsZero()) return a.IsZero() ? Indefinite() : Infinity(negative);
  if (a.IsZero()) return Zero(negative);
  const Normal na = Normalize(a);
  const Normal nb = Normalize(b);
  // 128 quotient bits with the leading one at bit 127: the first 64 from
  // the significands, the next 64 from the remainder.
  int exponent = na.exponent - nb.exponent;
  U128 numerator = static_cast<U128>(na.significand) << 64;
  // Keeps the first quotient within 64 bits and its leading bit at 63. For 1 / 3 the significand
  // of 1 is the smaller, so the exponent becomes 0 - 1 - 1 = -2, and 1 / 3 is 1.33... * 2^-2. The
  // halving otherwise loses nothing, as the low 64 bits are zero.
  if (na.significand < nb.significand) {
    --exponent;
  } else {
    numerator >>= 1;
  }
  const U128 high = numerator / nb.significand;  // [2^63, 2^64)
  const U128 remainder = numerator % nb.significand;
  // The remainder is below the 64-bit divisor, so it can be shifted by 64 without overflow and
  // this quotient fits in 64 bits.
  const U128 low = (remainder << 64) / nb.significand;
  const bool sticky = (remainder << 64) % nb.significand != 0;
  return RoundPack(negative, exponent, (high << 64) | low, sticky);
}

bool operator==(SoftExtended x, SoftExtended y) {
  const Unpacked a = Unpack(x);
  const Unpacked b = Unpack(y);
  if (a.IsNaN() || b.IsNaN()) return false;
  // The two zeros differ in their sign bit but compare equal, so the comparison of fields must not
  // see them.
  if (a.IsZero() && b.IsZero()) return true;
  return a.negative == b.negative && a.field == b.field && a.significand == b.significand;
}

bool operator<(SoftExtended x, SoftExtended y) {
  const Unpacked a = Unpack(x);
  const Unpacked b = Unpack(y);
  if (a.IsNaN() || b.IsNaN()) return false;
  if (a.IsZero() && b.IsZero()) return false;
  if (a.negative != b.negative) return a.negative;
  // Field first, then significand, orders magnitudes, with infinity on top because its field is
  // the largest. For two negative values the order turns round: -2 < -1 as 2 is the larger
  // magnitude.
  const bool magnitude_less =
      a.field != b.field ? a.field < b.field : a.significand < b.significand;
  const bool magnitude_equal = a.field == b.field && a.significand == b.significand;
  return a.negative ? !magnitude_less && !magnitude_equal : magnitude_less;
}

bool isnan(SoftExtended x) { return Unpack(x).IsNaN(); }
bool isinf(SoftExtended x) { return Unpack(x).IsInfinity(); }
bool isfinite(SoftExtended x) { return Unpack(x).field != kMaxField; }
bool signbit(SoftExtended x) { return Unpack(x).negative; }
SoftExtended fabs(SoftExtended x) {
  return SoftExtended::FromBits(x.significand(),
                                static_cast<std::uint16_t>(x.sign_exponent() & 0x7FFF));
}

namespace {

// x with its fraction bits cleared (towards zero); `fraction` says whether
// any were set.
SoftExtended Truncated(SoftExtended x, bool* fraction) {
  const Unpacked u = Unpack(x);
  *fraction = false;
  if (u.field == kMaxField || u.IsZero()) return x;
  const int exponent = u.field - kBias;  // subnormals: far below 0
  // With an exponent of 63 or more even the lowest significand bit is worth at least 1, so there
  // is no fraction.
  if (exponent >= 63) return x;
  if (exponent < 0) {
    *fraction = true;
    return Zero(u.negative);
  }
  // The mask keeps exponent + 1 bits: for 5.75, exponent 2, the top three bits 101 stay and give
  // 5.
  const std::uint64_t mask = ~std::uint64_t{0} << (63 - exponent);
  *fraction = (u.significand & ~mask) != 0;
  return Make(u.negative, static_cast<std::uint16_t>(u.field), u.significand & mask);
}

}  // namespace

SoftExtended trunc(SoftExtended x) {
  bool fraction = false;
  return Truncated(x, &fraction);
}

SoftExtended floor(SoftExtended x) {
  bool fraction = false;
  const SoftExtended t = Truncated(x, &fraction);
  // Truncation already goes down for positive values, so only a negative one with a fraction needs
  // the step: -2.5 becomes -2, then -3.
  return fraction && signbit(x) ? t - SoftExtended(1) : t;
}

SoftExtended ceil(SoftExtended x) {
  bool fraction = false;
  const SoftExtended t = Truncated(x, &fraction);
  // For -0.5 the truncated -0 is returned, so the sign survives.
  return fraction && !signbit(x) ? t + SoftExtended(1) : t;
}

// Halves go away from zero, unlike the nearest-even rounding of the arithmetic: 2.5 gives 3 and
// -2.5 gives -3.
SoftExtended round(SoftExtended x) {
  bool fraction = false;
  const SoftExtended t = Truncated(x, &fraction);
  if (!fraction) return t;
  const SoftExtended rest = fabs(x - t);  // exact
  if (rest >= SoftExtended(0.5)) return signbit(x) ? t - SoftExtended(1) : t + SoftExtended(1);
  return t;
}

SoftExtended frexp(SoftExtended x, int* exponent) {
  const Unpacked u = Unpack(x);
  *exponent = 0;
  if (u.field == kMaxField || u.IsZero()) return x;
  const Normal n = Normalize(u);
  *exponent = n.exponent + 1;
  // Field kBias - 1 puts the magnitude in [0.5, 1), hence the exponent one higher than
  // Normalize's: 8 is 0.5 * 2^4.
  return Make(u.negative, static_cast<std::uint16_t>(kBias - 1), n.significand);
}

SoftExtended ldexp(SoftExtended x, int exponent) {
  const Unpacked u = Unpack(x);
  if (u.field == kMaxField || u.IsZero()) return x;
  const Normal n = Normalize(u);
  long e = static_cast<long>(n.exponent) + exponent;
  // Both bounds lie far outside the format's exponents, so a clamped value still ends as infinity
  // or zero in RoundPack.
  if (e > 20000) e = 20000;
  if (e < -20000) e = -20000;
  return RoundPack(u.negative, static_cast<int>(e), static_cast<U128>(n.significand) << 64, false);
}

SoftExtended fmod(SoftExtended x, SoftExtended y) {
  // Exact, as the library's: x - n y with n = trunc(x / y), by long
  // division of the significands.
  const Unpacked a = Unpack(x);
  const Unpacked b = Unpack(y);
  if (a.IsNaN() || b.IsNaN()) return PropagateNaN(a, b);
  if (a.IsInfinity() || b.IsZero()) return Indefinite();
  if (b.IsInfinity() || a.IsZero()) return x;
  const Normal na = Normalize(a);
  const Normal nb = Normalize(b);
  // A smaller exponent means |x| < |y|, so x is its own remainder.
  if (na.exponent < nb.exponent) return x;
  U128 r = na.significand;
  // One quotient bit per step. Reducing before doubling keeps r below 2^65; the loop runs once for
  // each binade between the operands, which can be thousands of steps. For 7 mod 2, r goes from 7
  // * 2^61 to 3 * 2^61, doubles to 6 * 2^61, and the last reduction leaves 2^62, which is 1 at y's
  // scale.
  for (int e = na.exponent; e > nb.exponent; --e) {
    r %= nb.significand;
    r <<= 1;
  }
  r %= nb.significand;
  // A zero remainder keeps the sign of x, like any other remainder here.
  if (r == 0) return Zero(a.negative);
  const auto remainder = static_cast<std::uint64_t>(r);
  const int shift = __builtin_clzll(remainder);
  return RoundPack(a.negative, nb.exponent - shift, static_cast<U128>(remainder << shift) << 64,
                   false);
}

// These three use the host's library, so their precision and range are those of its long double,
// which may be narrower than this format.
SoftExtended log10(SoftExtended x) { return SoftExtended(std::log10(static_cast<long double>(x))); }
SoftExtended pow(SoftExtended x, SoftExtended y) {
  return SoftExtended(std::pow(static_cast<long double>(x), static_cast<long double>(y)));
}
long lround(SoftExtended x) { return static_cast<long>(round(x)); }
SoftExtended sqrt(SoftExtended x) { return SoftExtended(std::sqrt(static_cast<long double>(x))); }

std::ostream& operator<<(std::ostream& out, SoftExtended x) {
  return out << static_cast<long double>(x);
}

}  // namespace engine
