#include "engine/exp.h"

#include <cstdint>

#include "engine/exp_exact.h"
#include "engine/exp_tables.h"

namespace engine {

namespace {

__extension__ typedef unsigned __int128 U128;
__extension__ typedef __int128 I128;

constexpr ExtendedBits kOne{kExtendedLead, kExtendedBias};
constexpr ExtendedBits kPlusZero{0, 0};
constexpr ExtendedBits kPlusInfinity{kExtendedLead, 0x7FFF};
constexpr ExtendedBits kDefaultNaN{0xC000000000000000, 0xFFFF};

// Fixed-point scales: an argument in units of 2^-113 (|x| < 2^14 fits in
// 127 bits), the tables and the result in units of 2^-127.
constexpr int kArgumentFraction = 113;

// Beyond these the result is the limit itself (the exact thresholds lie
// inside: exp overflows from 11356.52... and rounds to zero below -11399.49...).
constexpr U128 kOverflowArgument = static_cast<U128>(11357) << kArgumentFraction;
constexpr U128 kUnderflowArgument = static_cast<U128>(11400) << kArgumentFraction;

constexpr std::int64_t kInverseLn2 = 0x5c551d94ae0bf85e;  // 2^62 / ln 2
// ln 2 * 2^97 (ln 2 / 2^16 in units of 2^-113) in three parts: its bits
// from 2^64 up, the 64 bits below, and the next 64 bits.
constexpr std::int64_t kLn2Top = 0x162e42fef;
constexpr std::uint64_t kLn2Middle = 0xa39ef35793c76730;
constexpr std::int64_t kLn2Low = 0x7e5ed5e81e6864d;

// 1/6 and 1/24 in units of 2^-63.
constexpr std::int64_t kSixth = 0x1555555555555555;
constexpr std::int64_t kTwentyFourth = 0x555555555555555;

// The fast result's error, in units of 2^-127 of a value in [1, 2): under
// 2^33 (2^-94 absolute: the polynomial's omitted terms, r^2 from a 64-bit
// r, the reduction and the products each well below 2^-96); the margin
// covers the normalisation's doubling and slack. A result this near a
// midpoint (about one argument in 2^27) goes the exact way.
constexpr std::uint64_t kFastError = std::uint64_t{1} << 37;

U128 FromEntry(const Exp2Entry& e) { return (static_cast<U128>(e.high) << 64) | e.low; }

// a * b / 2^128, below the truth by at most 3 (the product of the low
// halves is left out).
U128 MultiplyHigh(U128 a, U128 b) {
  const std::uint64_t ah = static_cast<std::uint64_t>(a >> 64);
  const std::uint64_t al = static_cast<std::uint64_t>(a);
  const std::uint64_t bh = static_cast<std::uint64_t>(b >> 64);
  const std::uint64_t bl = static_cast<std::uint64_t>(b);
  return static_cast<U128>(ah) * bh + ((static_cast<U128>(ah) * bl) >> 64) +
         ((static_cast<U128>(al) * bh) >> 64);
}

// True when the dropped part `rest` lies within the error bound of the
// midpoint `half` (then the rounding cannot be decided here).
bool NearMidpoint(U128 rest, U128 half) {
  const U128 distance = rest > half ? rest - half : half - rest;
  return distance <= kFastError;
}

// The whole of ExpBits, inlined into both entries: Exp then keeps its
// argument and result out of a second call.
inline ExtendedBits Compute(ExtendedBits x) {
  const bool negative = (x.sign_exponent & 0x8000) != 0;
  const int field = x.sign_exponent & 0x7FFF;
  const std::uint64_t m = x.significand;
  if (field == 0x7FFF) {
    if (m << 1 == 0) return negative ? kPlusZero : kPlusInfinity;
    return {m | (std::uint64_t{1} << 62), x.sign_exponent};  // NaN, made quiet
  }
  if (field != 0 && (m & kExtendedLead) == 0) return kDefaultNaN;
  const int power = field - kExtendedBias;  // zero and subnormals: far below
  // exp(x) lies strictly between the midpoints next to 1 (1 - 2^-65 and
  // 1 + 2^-64) when |x| < 2^-70.
  if (power < -70) return kOne;
  if (power >= 14) return negative ? kPlusZero : kPlusInfinity;

  // |x| in units of 2^-113 (bits below them dropped only when |x| < 2^-50).
  const int shift = power + kArgumentFraction - 63;
  const U128 magnitude =
      shift >= 0 ? static_cast<U128>(m) << shift : static_cast<U128>(m >> -shift);
  // One test for both limits (a branch on the sign would be mispredicted).
  if (magnitude >= (negative ? kUnderflowArgument : kOverflowArgument)) {
    return negative ? kPlusZero : kPlusInfinity;
  }
  // Signs by masks, not branches: a search's arguments change sign at random.
  const std::int64_t sign = -static_cast<std::int64_t>(negative);
  const auto sign_mask = static_cast<U128>(static_cast<I128>(sign));
  const auto argument = static_cast<I128>((magnitude ^ sign_mask) - sign_mask);

  // x = n ln2 / 2^16 + r with n the nearest integer to x 2^16 / ln 2, so
  // |r| <= ln2 / 2^17 < 2^-17.5, and exp(x) = 2^(n / 2^16) exp(r).
  // x 2^49 (truncated), straight from the significand.
  const int top_shift = 14 - power;
  const auto top_magnitude = static_cast<std::int64_t>(top_shift < 64 ? m >> top_shift : 0);
  const std::int64_t top = (top_magnitude ^ sign) - sign;
  const std::int64_t n = static_cast<std::int64_t>(
      (static_cast<I128>(top) * kInverseLn2 + (static_cast<I128>(1) << 94)) >> 95);
  // n ln2 / 2^16 comes near x, so the wrapped differences end in range.
  const U128 product_high = (static_cast<U128>(static_cast<std::uint64_t>(n * kLn2Top)) << 64) +
                            static_cast<U128>(static_cast<I128>(n) * static_cast<I128>(kLn2Middle));
  const I128 product_low = (static_cast<I128>(n) * kLn2Low) >> 64;
  const auto r = static_cast<I128>(static_cast<U128>(argument) - product_high -
                                   static_cast<U128>(product_low));

  // exp(r) - 1 = r + r^2/2 + r^3 (1/6 + r/24), in units of 2^-113; the
  // next term is below 2^-94.4. a = r 2^80 (|a| < 2^62.5).
  const auto a = static_cast<std::int64_t>(r >> 33);
  const I128 a_squared = static_cast<I128>(a) * a;  // r^2 2^160
  const I128 half_square = a_squared >> 48;
  const auto square_97 = static_cast<std::int64_t>(a_squared >> 63);  // r^2 2^97
  const std::int64_t c1 =
      kSixth + static_cast<std::int64_t>((static_cast<I128>(a) * kTwentyFourth) >> 80);
  const auto cube_113 =
      static_cast<std::int64_t>((static_cast<I128>(square_97) * a) >> 64);  // r^3 2^113
  const I128 cube_term = (static_cast<I128>(cube_113) * c1) >> 63;
  const I128 p = r + half_square + cube_term;

  // 2^(j/65536) from the two tables, then times exp(r).
  const int j = static_cast<int>(n & 0xFFFF);
  int k = static_cast<int>(n >> 16);  // floor
  const U128 base = MultiplyHigh(FromEntry(kExp2Coarse[j >> 8]), FromEntry(kExp2Fine[j & 0xFF]))
                    << 1;
  const auto p_mask = static_cast<U128>(p >> 127);
  const U128 p_magnitude = (static_cast<U128>(p) ^ p_mask) - p_mask;
  const U128 change = MultiplyHigh(base, p_magnitude << 32) >> 17;
  U128 y = base + ((change ^ p_mask) - p_mask);  // in [1 - 2^-17, 2) units of 2^-127
  if ((y >> 127) == 0) {
    y <<= 1;
    --k;
  }

  // exp(x) = y 2^(k - 127): round y to the format's quantum.
  const int biased = k + kExtendedBias;
  if (biased > 0) {
    const std::uint64_t rest = static_cast<std::uint64_t>(y);
    if (NearMidpoint(rest, kExtendedLead)) return ExactExp(x);
    std::uint64_t significand = static_cast<std::uint64_t>(y >> 64) + (rest >> 63);
    int exponent = biased;
    if (significand == 0) {  // carried out of 64 bits
      significand = kExtendedLead;
      ++exponent;
    }
    if (exponent >= 0x7FFF) return kPlusInfinity;
    return {significand, static_cast<std::uint16_t>(exponent)};
  }
  // Subnormal: the quantum is 2^-16445, 1 - biased bits further up.
  const int dropped = 64 + 1 - biased;
  if (dropped >= 128) return ExactExp(x);
  const U128 rest = y & ((static_cast<U128>(1) << dropped) - 1);
  const U128 half = static_cast<U128>(1) << (dropped - 1);
  if (NearMidpoint(rest, half)) return ExactExp(x);
  const auto significand = static_cast<std::uint64_t>((y >> dropped) + (rest > half ? 1 : 0));
  // A carry into the leading bit makes the smallest normal value.
  return {significand, static_cast<std::uint16_t>((significand & kExtendedLead) ? 1 : 0)};
}

}  // namespace

ExtendedBits ExpBits(ExtendedBits x) { return Compute(x); }

Extended Exp(Extended x) { return FromBits(Compute(BitsOf(x))); }

}  // namespace engine
