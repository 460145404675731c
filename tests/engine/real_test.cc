// Real::From checked bit for bit against a deliberately simple rounding that
// works only on the integer fields of the extended value.
#include "engine/real.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// The fields of an x87 extended value: sign, biased exponent (15 bits) and
// the 64-bit significand with its explicit leading bit.
struct Fields {
  bool negative = false;
  int biased = 0;
  std::uint64_t significand = 0;
};

Fields Split(Extended x) {
  unsigned char bytes[sizeof(Extended)] = {};
  std::memcpy(bytes, &x, 10);
  Fields f;
  std::memcpy(&f.significand, bytes, 8);
  const unsigned top = bytes[8] | (unsigned{bytes[9]} << 8);
  f.negative = (top & 0x8000u) != 0;
  f.biased = static_cast<int>(top & 0x7FFFu);
  return f;
}

Extended Join(bool negative, int biased, std::uint64_t significand) {
  unsigned char bytes[sizeof(Extended)] = {};
  std::memcpy(bytes, &significand, 8);
  const unsigned top = (negative ? 0x8000u : 0u) | static_cast<unsigned>(biased);
  bytes[8] = static_cast<unsigned char>(top & 0xFF);
  bytes[9] = static_cast<unsigned char>(top >> 8);
  Extended x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

// The value 1.s * 2^power as an extended with the given sign.
Extended Make(bool negative, int power, std::uint64_t significand) {
  return Join(negative, power + 16383, significand);
}

std::string Hex(Extended x) {
  const Fields f = Split(x);
  char text[64];
  std::snprintf(text, sizeof text, "%c%04X:%016" PRIX64, f.negative ? '-' : '+', f.biased,
                f.significand);
  return text;
}

// The reference: what a 6-byte real holding x reads back as, or nullopt.
std::optional<Extended> ReferenceRound(Extended x) {
  Fields f = Split(x);
  if (f.biased == 0x7FFF) return std::nullopt;  // infinity or NaN
  if (f.significand == 0) return Extended{0};
  // Value = significand * 2^(power - 63) once the leading bit is at bit 63.
  int power = (f.biased == 0 ? 1 : f.biased) - 16383;
  std::uint64_t s = f.significand;
  while ((s >> 63) == 0) {
    s <<= 1;
    --power;
  }
  // Keep 40 bits; only the first dropped bit decides (ties away from zero).
  std::uint64_t kept = s >> 24;
  if ((s >> 23) & 1u) ++kept;
  if (kept == (std::uint64_t{1} << 40)) {
    kept >>= 1;
    ++power;
  }
  if (power >= 127) return std::nullopt;
  if (power < -128) return Extended{0};
  return Join(f.negative, power + 16383, kept << 24);
}

bool SameBits(Extended a, Extended b) {
  const Fields fa = Split(a);
  const Fields fb = Split(b);
  return fa.negative == fb.negative && fa.biased == fb.biased && fa.significand == fb.significand;
}

// Compares Real::From with the reference; returns a description on mismatch.
std::optional<std::string> Check(Extended x) {
  const std::optional<Extended> expected = ReferenceRound(x);
  const std::optional<Real> got = Real::From(x);
  const bool same =
      expected.has_value() == got.has_value() && (!expected || SameBits(*expected, got->value()));
  if (same) return std::nullopt;
  return "x " + Hex(x) + ": expected " + (expected ? Hex(*expected) : "unstorable") + ", got " +
         (got ? Hex(got->value()) : "unstorable");
}

constexpr std::uint64_t kLead = std::uint64_t{1} << 63;
constexpr std::uint64_t kHalf = std::uint64_t{1} << 23;       // first dropped bit
constexpr std::uint64_t kKeptOnes = ~std::uint64_t{0} << 24;  // all 40 kept bits set

TEST(RealTest, BoundaryTableMatchesIntegerReference) {
  std::vector<Extended> cases;
  // Patterns of the dropped bits: exact, one unit below and above half,
  // exactly half, all dropped bits set.
  const std::uint64_t tails[] = {0, 1, kHalf - 1, kHalf, kHalf + 1, (kHalf << 1) - 1};
  // Patterns of the kept bits: the leading bit alone, the leading bit and the
  // last kept bit (odd), all kept bits (a round-up carries into the exponent).
  const std::uint64_t heads[] = {kLead, kLead | (std::uint64_t{1} << 24), kKeptOnes};
  const int powers[] = {-16382, -200, -130, -129, -128, -127, -1, 0, 1, 38, 125, 126, 127, 128};
  for (int power : powers)
    for (std::uint64_t head : heads)
      for (std::uint64_t tail : tails)
        for (bool negative : {false, true}) cases.push_back(Make(negative, power, head | tail));
  const Extended specials[] = {0.0L,
                               -0.0L,
                               1.0L,
                               0.1L,
                               0.00001L,
                               0.02L,
                               std::numeric_limits<Extended>::denorm_min(),
                               std::numeric_limits<Extended>::min(),
                               std::numeric_limits<Extended>::max(),
                               std::numeric_limits<Extended>::infinity(),
                               std::numeric_limits<Extended>::quiet_NaN()};
  for (Extended x : specials) {
    cases.push_back(x);
    cases.push_back(-x);
  }
  int failures = 0;
  for (Extended x : cases) {
    if (std::optional<std::string> error = Check(x)) {
      ADD_FAILURE() << *error;
      if (++failures > 20) break;
    }
  }
}

TEST(RealTest, NamedLimits) {
  const Extended largest = Make(false, 126, kKeptOnes);  // (2 - 2^-39) * 2^126
  ASSERT_TRUE(Real::From(largest).has_value());
  EXPECT_EQ(Real::From(largest)->value(), largest);
  EXPECT_EQ(Real::From(-largest)->value(), -largest);
  // Just below half a unit above the largest real rounds down to it; half a
  // unit reaches 2^127 and cannot be stored.
  EXPECT_EQ(Real::From(Make(false, 126, kKeptOnes | (kHalf - 1)))->value(), largest);
  EXPECT_FALSE(Real::From(Make(false, 126, kKeptOnes | kHalf)).has_value());
  EXPECT_FALSE(Real::From(kRealOverflow).has_value());
  EXPECT_FALSE(Real::From(-kRealOverflow).has_value());
  // 2^-128 is the smallest real; half of it is 0; a value that rounds up to
  // 2^-128 is stored as 2^-128.
  EXPECT_EQ(Real::From(kRealUnderflow)->value(), kRealUnderflow);
  EXPECT_EQ(Real::From(-kRealUnderflow)->value(), -kRealUnderflow);
  EXPECT_EQ(Real::From(kRealUnderflow / 2)->value(), 0);
  EXPECT_EQ(Real::From(Make(false, -129, kKeptOnes))->value(), 0);
  EXPECT_EQ(Real::From(Make(false, -129, kKeptOnes | kHalf))->value(), kRealUnderflow);
  // The default tolerance and the default scan step of 0.02.
  EXPECT_EQ(Hex(Real::From(0.02L)->value()), "+3FF9:A3D70A3D71000000");
  EXPECT_FALSE(Real::From(std::numeric_limits<Extended>::quiet_NaN()).has_value());
}

TEST(RealTest, SeededRandomValuesMatchIntegerReference) {
  std::mt19937_64 random(20240517);
  int failures = 0;
  for (int i = 0; i < 400000 && failures <= 20; ++i) {
    std::uint64_t significand = random() | kLead;
    // Often force the dropped bits onto a tie or next to one.
    switch (random() % 4) {
      case 0:
        significand = (significand & kKeptOnes) | kHalf;
        break;
      case 1:
        significand = (significand & kKeptOnes) | (kHalf - 1);
        break;
      default:
        break;
    }
    // Mostly exponents near the real's range, sometimes anywhere.
    const int power = random() % 8 == 0 ? static_cast<int>(random() % 32766) - 16382
                                        : static_cast<int>(random() % 300) - 150;
    const Extended x = Make(random() & 1u, power, significand);
    if (std::optional<std::string> error = Check(x)) {
      ADD_FAILURE() << *error;
      ++failures;
    }
  }
}

}  // namespace
}  // namespace engine
