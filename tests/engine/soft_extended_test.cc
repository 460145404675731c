// The software extended type against the x87 itself, bit for bit.
#include "engine/soft_extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// Runs the same operation in SoftExtended and in the processor's long double and demands equal
// significand and sign-exponent bits. Operands draws seeded pseudo-random inputs, Hardware hands
// each one to long double, and SameBits turns the hardware result back into a SoftExtended to
// compare the fields. Two further tests cover hand-picked rounding ties, and conversions with the
// library functions. The expected values are computed on the spot, so a long double with another
// precision would be the wrong yardstick; the assertion stops the build there.
static_assert(std::numeric_limits<long double>::digits == 64,
              "compared with the x87's own results");

long double Hardware(SoftExtended x) { return static_cast<long double>(x); }

// Hex fields keep apart what decimal text would merge, such as NaN payloads. 1.0 prints as
// 3fff:8000000000000000.
std::string Show(SoftExtended x) {
  char text[64];
  std::snprintf(text, sizeof text, "%04x:%016llx", x.sign_exponent(),
                static_cast<unsigned long long>(x.significand()));
  return text;
}

// Compares fields because == would reject equal NaNs and accept +0 for -0. It relies on the
// conversion from long double keeping every bit.
bool SameBits(SoftExtended soft, long double hard) {
  const SoftExtended h(hard);
  return soft.significand() == h.significand() && soft.sign_exponent() == h.sign_exponent();
}

// Operands of every class that arithmetic makes (no pseudo-denormals or
// unnormals): normal values over the whole exponent range and
// near 1, near the overflow and underflow edges, subnormals, zeros,
// infinities, NaNs (quiet and signalling), and values whose sums and
// products fall on rounding ties.
std::vector<SoftExtended> Operands(std::mt19937_64& random, int count) {
  std::vector<SoftExtended> out;
  for (int i = 0; i < count; ++i) {
    const std::uint16_t sign = (random() & 1) ? 0x8000 : 0;
    // The format stores its leading bit explicitly, and a normal value must have it set.
    std::uint64_t significand = random() | (std::uint64_t{1} << 63);
    int field;
    switch (random() % 8) {
      case 0:
        field = static_cast<int>(random() % 0x7FFF);
        break;  // anywhere
      case 1:
        field = 16383 + static_cast<int>(random() % 9) - 4;
        break;  // near 1
      case 2:
        field = 0x7FFE - static_cast<int>(random() % 3);
        break;  // near overflow
      case 3:
        field = 1 + static_cast<int>(random() % 3);
        break;  // near underflow
      case 4:
        field = 0;
        // The top bit is set beforehand and the shift is 1 to 63, so the result is never zero; a
        // shift of 63 leaves 1, the smallest subnormal.
        significand >>= 1 + random() % 63;
        break;  // subnormal
      case 5:   // few significant bits: exact sums, ties
        field = 16383 + static_cast<int>(random() % 130) - 65;
        // Clears the low 0 to 63 bits. The top bit survives, so at 63 the value is a power of two.
        significand &= ~std::uint64_t{0} << (random() % 64);
        break;
      case 6:
        field = 16383 + static_cast<int>(random() % 140) - 70;
        break;
      default:
        switch (random() % 5) {
          case 0:
            field = 0;
            significand = 0;
            break;  // zero
          case 1:
            field = 0x7FFF;
            significand = std::uint64_t{1} << 63;
            break;  // infinity
          case 2:
            field = 0x7FFF;
            significand |= std::uint64_t{1} << 62;
            break;  // quiet NaN
          case 3:
            field = 0x7FFF;
            significand &= ~(std::uint64_t{1} << 62);
            // With bit 62 clear, an otherwise empty fraction would mean infinity; the low bit
            // keeps this a signalling NaN.
            significand |= 1;
            break;
          default:
            field = 0x7FFF;
            significand = 0xC000000000000000;
            break;  // indefinite
        }
    }
    // The "anywhere" case can draw field 0 with the top bit still set, which would be a
    // pseudo-denormal.
    if (field == 0) significand &= ~(std::uint64_t{1} << 63);
    out.push_back(SoftExtended::FromBits(significand, static_cast<std::uint16_t>(sign | field)));
  }
  return out;
}

TEST(SoftExtendedTest, ArithmeticMatchesTheHardwareBitForBit) {
  // The fixed seed makes a failure repeatable. Both operand lists come from one generator in turn,
  // so b continues the sequence rather than repeating a.
  std::mt19937_64 random(80);
  const std::vector<SoftExtended> a = Operands(random, 400000);
  const std::vector<SoftExtended> b = Operands(random, 400000);
  int wrong = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const long double x = Hardware(a[i]);
    const long double y = Hardware(b[i]);
    const struct {
      const char* name;
      SoftExtended soft;
      long double hard;
    } results[] = {{"+", a[i] + b[i], x + y},
                   {"-", a[i] - b[i], x - y},
                   {"*", a[i] * b[i], x * y},
                   {"/", a[i] / b[i], x / y}};
    for (const auto& r : results) {
      // The count rises only on a mismatch. Details stop after ten, but the final check still sees
      // the full total.
      if (!SameBits(r.soft, r.hard) && ++wrong <= 10) {
        ADD_FAILURE() << Show(a[i]) << " " << r.name << " " << Show(b[i]) << ": " << Show(r.soft)
                      << ", the x87 " << Show(SoftExtended(r.hard));
      }
    }
    // Keep both arrays in the same order: a failure names the comparison only by its index. NaN
    // operands must make != true and the other five false.
    const bool soft_compare[] = {a[i] == b[i], a[i] != b[i], a[i]<b[i], a[i] <= b[i], a[i]> b[i],
                                 a[i] >= b[i]};
    const bool hard_compare[] = {x == y, x != y, x<y, x <= y, x> y, x >= y};
    for (int c = 0; c < 6; ++c) {
      if (soft_compare[c] != hard_compare[c] && ++wrong <= 10) {
        ADD_FAILURE() << "comparison " << c << " of " << Show(a[i]) << " and " << Show(b[i]);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Sums and products exactly halfway between two neighbours: ties go to the
// even significand, in the normal range and where the result is subnormal.
TEST(SoftExtendedTest, TiesRoundToEven) {
  const long double half_ulp_of_one = std::ldexp(1.0L, -64);
  const long double tiny = std::ldexp(1.0L, -16445);  // the smallest subnormal
  const struct {
    long double x, y;
  } sums[] = {
      {1, half_ulp_of_one},                        // 1 + 2^-64: down to 1
      {1 + 2 * half_ulp_of_one, half_ulp_of_one},  // odd + half: up
      {-1, -half_ulp_of_one},
      {std::ldexp(1.0L, 64) - 1, 0.5L},          // 2^64 - 1 + 1/2: up to 2^64
      {std::ldexp(1.0L, 63) + 1, 0.5L},          // even: stays
      {std::ldexp(1.0L, -16382), tiny / 2 * 0},  // plain
      {std::ldexp(1.0L, 16383) * (2 - 4 * half_ulp_of_one),
       std::ldexp(1.0L, 16383 - 64)},  // to inf
  };
  for (const auto& s : sums) {
    EXPECT_TRUE(SameBits(SoftExtended(s.x) + SoftExtended(s.y), s.x + s.y))
        << Show(SoftExtended(s.x));
  }
  // Halves of odd multiples of the smallest subnormal.
  for (long double odd : {1.0L, 3.0L, 5.0L, 1023.0L, std::ldexp(1.0L, 62) + 1}) {
    // The product is exact, so only the halving rounds. In units of tiny, 3 / 2 = 1.5 goes to 2, 5
    // / 2 = 2.5 also goes to 2, and 1 / 2 goes to 0.
    const long double x = odd * tiny;
    EXPECT_TRUE(SameBits(SoftExtended(x) * SoftExtended(0.5), x * 0.5L))
        << static_cast<double>(odd);
    EXPECT_TRUE(SameBits(SoftExtended(x) / SoftExtended(2), x / 2)) << static_cast<double>(odd);
  }
  // 3 * (1 + 2^-63) = 3 + 3 2^-63: its last bit is a tie.
  const long double one_up = 1 + 2 * half_ulp_of_one;
  // Between 2 and 4 neighbours are 2^-62 apart, so the excess over 3 is 1.5 steps and rounds to 2,
  // giving 3 + 2^-61.
  EXPECT_TRUE(SameBits(SoftExtended(one_up) * SoftExtended(3), one_up * 3));
}

TEST(SoftExtendedTest, ConversionsAndLibraryFunctions) {
  std::mt19937_64 random(81);
  for (const SoftExtended x : Operands(random, 20000)) {
    const long double h = Hardware(x);
    if (std::isnan(h)) {
      EXPECT_TRUE(isnan(x));
      continue;
    }
    EXPECT_EQ(isinf(x), std::isinf(h));
    EXPECT_EQ(signbit(x), std::signbit(h));
    EXPECT_TRUE(SameBits(fabs(x), std::fabs(h)));
    EXPECT_TRUE(SameBits(floor(x), std::floor(h))) << Show(x);
    EXPECT_TRUE(SameBits(ceil(x), std::ceil(h))) << Show(x);
    EXPECT_TRUE(SameBits(trunc(x), std::trunc(h))) << Show(x);
    // Halves go away from zero here, unlike the ties in arithmetic: 2.5 becomes 3.
    EXPECT_TRUE(SameBits(round(x), std::round(h))) << Show(x);
    const double d = static_cast<double>(x);
    const double hd = static_cast<double>(h);
    // Comparing bytes also checks the sign of a zero; NaNs have already been skipped.
    EXPECT_EQ(std::memcmp(&d, &hd, sizeof d), 0) << Show(x);
    int e1 = 0;
    int e2 = 0;
    EXPECT_TRUE(SameBits(frexp(x, &e1), std::frexp(h, &e2)));
    // The C standard leaves the exponent unspecified for infinity, so there this match follows the
    // host library's choice.
    EXPECT_EQ(e1, e2);
    // Shifts run from -100 to 99, enough to push operands near the edges into infinity, subnormals
    // or zero.
    const int shift = static_cast<int>(random() % 200) - 100;
    EXPECT_TRUE(SameBits(ldexp(x, shift), std::ldexp(h, shift))) << Show(x) << " " << shift;
  }
  for (long long v :
       {0LL, 1LL, -1LL, 123456789LL, -(1LL << 62), std::numeric_limits<long long>::max(),
        std::numeric_limits<long long>::min() + 1}) {
    EXPECT_TRUE(SameBits(SoftExtended(v), static_cast<long double>(v)));
    // Every magnitude here fits in 63 bits, so the round trip must be exact.
    EXPECT_EQ(static_cast<long long>(SoftExtended(v)), v);
  }
  for (double v :
       {0.0, -0.0, 0.1, -1e300, 5e-324, 1e-310, std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(SameBits(SoftExtended(v), static_cast<long double>(v)));
  }
  EXPECT_TRUE(SameBits(fmod(SoftExtended(10.5), SoftExtended(3)), std::fmod(10.5L, 3.0L)));
  // The quotient is about 1.4e29, more than a 64-bit significand holds exactly, so one rounded
  // division could not give the remainder. The result takes the dividend's sign.
  EXPECT_TRUE(SameBits(fmod(SoftExtended(-1e30L), SoftExtended(7)), std::fmod(-1e30L, 7.0L)));
}

}  // namespace
}  // namespace engine
