// exp against MPFR, the exact oracle: every result must be exp(x) rounded
// to nearest-even in the extended format, subnormals included.
#include "engine/exp.h"

#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/exp_exact.h"
#include "engine/exp_tables.h"

#ifndef SPIRAL_EXP_TEST_ARGUMENTS
#define SPIRAL_EXP_TEST_ARGUMENTS 1000000
#endif

namespace engine {
namespace {

constexpr ExtendedBits kPlusInfinity{kExtendedLead, 0x7FFF};

// An MPFR number of `precision` bits; the extended format's exponent range
// (with subnormals through mpfr_subnormalize) is set once for the process.
class Mp {
 public:
  explicit Mp(mpfr_prec_t precision = 64) { mpfr_init2(v_, precision); }
  ~Mp() { mpfr_clear(v_); }
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;
  mpfr_ptr get() { return v_; }

 private:
  mpfr_t v_;
};

void SetExtendedRange() {
  mpfr_set_emin(-16444);  // 2^-16445, the smallest subnormal, is 0.5 2^-16444
  mpfr_set_emax(16384);
}

void SetFromBits(mpfr_ptr out, ExtendedBits x) {
  const int field = x.sign_exponent & 0x7FFF;
  const long exponent = (field == 0 ? 1 : field) - kExtendedBias - 63;
  mpfr_set_ui_2exp(out, 0, 0, MPFR_RNDN);
  mpz_t z;
  mpz_init(z);
  mpz_import(z, 1, 1, sizeof x.significand, 0, 0, &x.significand);
  mpfr_set_z_2exp(out, z, exponent, MPFR_RNDN);  // exact: 64 bits
  mpz_clear(z);
  if (x.sign_exponent & 0x8000) mpfr_neg(out, out, MPFR_RNDN);
}

// A value that the extended format holds exactly (as MPFR's rounded
// results are) to its bits.
ExtendedBits BitsOfMp(mpfr_srcptr v) {
  const std::uint16_t sign = mpfr_signbit(v) ? 0x8000 : 0;
  if (mpfr_zero_p(v)) return {0, sign};
  if (mpfr_inf_p(v)) return {kExtendedLead, static_cast<std::uint16_t>(sign | 0x7FFF)};
  mpz_t z;
  mpz_init(z);
  long exponent = mpfr_get_z_2exp(z, v);
  mpz_abs(z, z);
  // Shift the integer to 64 bits exactly, or to the subnormal quantum.
  const long width = static_cast<long>(mpz_sizeinbase(z, 2));
  long shift = 64 - width;
  if (exponent - shift < -16445) shift = exponent + 16445;
  if (shift >= 0) {
    mpz_mul_2exp(z, z, static_cast<mp_bitcnt_t>(shift));
  } else {
    mpz_tdiv_q_2exp(z, z, static_cast<mp_bitcnt_t>(-shift));  // only zero bits go
  }
  exponent -= shift;
  std::uint64_t significand = 0;
  mpz_export(&significand, nullptr, 1, sizeof significand, 0, 0, z);
  mpz_clear(z);
  const long field = (significand & kExtendedLead) ? exponent + 63 + kExtendedBias : 0;
  return {significand, static_cast<std::uint16_t>(sign | field)};
}

ExtendedBits OracleExp(ExtendedBits x) {
  SetExtendedRange();
  Mp in;
  Mp out;
  SetFromBits(in.get(), x);
  const int inexact = mpfr_exp(out.get(), in.get(), MPFR_RNDN);
  mpfr_subnormalize(out.get(), inexact, MPFR_RNDN);
  return BitsOfMp(out.get());
}

std::string Show(ExtendedBits b) {
  char text[64];
  std::snprintf(text, sizeof text, "%04x:%016llx", b.sign_exponent,
                static_cast<unsigned long long>(b.significand));
  return text;
}

// The extended number next to x away from zero (+1) or towards it (-1),
// for finite nonzero normal x.
ExtendedBits Neighbour(ExtendedBits x, int direction) {
  if (direction > 0) {
    if (++x.significand == 0) {
      x.significand = kExtendedLead;
      ++x.sign_exponent;
    }
  } else if (x.significand-- == kExtendedLead) {
    x.significand = ~std::uint64_t{0};
    --x.sign_exponent;
  }
  return x;
}

// Lets MPFR hold values beyond the extended range (the thresholds' exact
// results).
void SetWideRange() {
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
}

// log(t) rounded to nearest, for t > 0 given by MPFR.
ExtendedBits RoundedLog(mpfr_ptr t) {
  SetWideRange();
  Mp log(64);
  mpfr_log(log.get(), t, MPFR_RNDN);
  SetExtendedRange();
  return BitsOfMp(log.get());
}

// Counts and names the misrounded results among `arguments`.
void ExpectAllMatch(const std::vector<ExtendedBits>& arguments, ExtendedBits (*exp)(ExtendedBits)) {
  int misrounded = 0;
  for (const ExtendedBits x : arguments) {
    const ExtendedBits got = exp(x);
    const ExtendedBits want = OracleExp(x);
    if (!(got == want) && ++misrounded <= 10) {
      ADD_FAILURE() << "exp(" << Show(x) << ") = " << Show(got) << ", MPFR " << Show(want);
    }
  }
  EXPECT_EQ(misrounded, 0) << "of " << arguments.size();
}

// Arguments in [low, high] uniformly, as the extended values nearest.
std::vector<ExtendedBits> Uniform(std::mt19937_64& random, double low, double high, int count) {
  std::vector<ExtendedBits> out;
  out.reserve(static_cast<std::size_t>(count));
  SetExtendedRange();
  Mp exact(256);
  Mp value(64);
  mpz_t z;
  mpz_init(z);
  for (int i = 0; i < count; ++i) {
    // low + (high - low) u for a 64-bit fraction u, exactly, then rounded once.
    const std::uint64_t bits = random();
    mpz_import(z, 1, 1, sizeof bits, 0, 0, &bits);
    mpfr_set_z_2exp(exact.get(), z, -64, MPFR_RNDN);
    mpfr_mul_d(exact.get(), exact.get(), high - low, MPFR_RNDN);
    mpfr_add_d(exact.get(), exact.get(), low, MPFR_RNDN);
    mpfr_set(value.get(), exact.get(), MPFR_RNDN);
    out.push_back(BitsOfMp(value.get()));
  }
  mpz_clear(z);
  return out;
}

constexpr int kArguments = SPIRAL_EXP_TEST_ARGUMENTS;

// The whole finite range where exp is neither 1 nor a limit, uniformly.
TEST(ExpTest, MatchesMpfrAcrossTheRange) {
  std::mt19937_64 random(20);
  ExpectAllMatch(Uniform(random, -11400.0L, 11357.0L, kArguments / 2), ExpBits);
}

// Every binade from 2^-72 to 2^14 equally, either sign, random
// significands: the small arguments that a uniform draw never makes.
TEST(ExpTest, MatchesMpfrInEveryBinade) {
  std::mt19937_64 random(21);
  std::vector<ExtendedBits> arguments;
  const int count = kArguments / 2 - kArguments / 10;
  for (int i = 0; i < count; ++i) {
    const int power = static_cast<int>(random() % 87) - 72;
    const std::uint16_t sign = (random() & 1) ? 0x8000 : 0;
    arguments.push_back(
        {random() | kExtendedLead, static_cast<std::uint16_t>(sign | (power + kExtendedBias))});
  }
  ExpectAllMatch(arguments, ExpBits);
}

// Where the results overflow, become subnormal or round to zero.
TEST(ExpTest, MatchesMpfrNearTheLimits) {
  std::mt19937_64 random(22);
  std::vector<ExtendedBits> arguments = Uniform(random, -11400.5L, -11354.0L, kArguments / 20);
  const std::vector<ExtendedBits> top = Uniform(random, 11350.0L, 11357.5L, kArguments / 20);
  arguments.insert(arguments.end(), top.begin(), top.end());
  ExpectAllMatch(arguments, ExpBits);
}

// The exact path on its own (the fast one decides nearly every argument
// above, so they seldom reach it).
TEST(ExpTest, ExactPathMatchesMpfr) {
  std::mt19937_64 random(23);
  std::vector<ExtendedBits> arguments = Uniform(random, -11400.0L, 11357.0L, 3000);
  for (int i = 0; i < 3000; ++i) {
    const int power = static_cast<int>(random() % 84) - 70;
    arguments.push_back(
        {random() | kExtendedLead,
         static_cast<std::uint16_t>(((random() & 1) ? 0x8000 : 0) | (power + kExtendedBias))});
  }
  const std::vector<ExtendedBits> subnormal = Uniform(random, -11399.5L, -11355.0L, 1000);
  arguments.insert(arguments.end(), subnormal.begin(), subnormal.end());
  ExpectAllMatch(arguments, ExactExp);
}

// Arguments whose exp lies a tiny fraction of an ulp from a midpoint: x =
// log(t) rounded, for midpoints t near 1, misses t by |x|/2 ulps or less.
// These are what a fast path with an error bound must hand on.
TEST(ExpTest, HardestCasesNearMidpoints) {
  std::mt19937_64 random(24);
  std::vector<ExtendedBits> arguments;
  Mp t(512);
  Mp distance(512);
  int nearest_checked = 0;
  for (int e = 30; e <= 66; ++e) {
    for (int i = 0; i < 40; ++i) {
      // A midpoint of the binade above 1 (quantum 2^-63) or below (2^-64)
      // at about 2^-e from 1.
      const bool above = i % 2 == 0;
      const int quantum = above ? 63 : 64;
      const int odd_bits = quantum - e;  // 2j + 1 of about 2^(quantum - e)
      std::uint64_t j =
          odd_bits > 1 ? (random() >> (65 - odd_bits)) | (std::uint64_t{1} << (odd_bits - 2)) : 0;
      mpfr_set_ui(t.get(), 1, MPFR_RNDN);
      mpfr_set_ui(distance.get(), 2 * j + 1, MPFR_RNDN);
      mpfr_mul_2si(distance.get(), distance.get(), -(quantum + 1), MPFR_RNDN);
      if (above) {
        mpfr_add(t.get(), t.get(), distance.get(), MPFR_RNDN);
      } else {
        mpfr_sub(t.get(), t.get(), distance.get(), MPFR_RNDN);
      }
      const ExtendedBits x = RoundedLog(t.get());
      arguments.push_back(x);
      // The fixture's claim: exp(x) is within 2^-29 ulps of the midpoint.
      Mp exact(512);
      Mp xs(512);
      SetFromBits(xs.get(), x);
      mpfr_exp(exact.get(), xs.get(), MPFR_RNDN);
      mpfr_sub(exact.get(), exact.get(), t.get(), MPFR_RNDN);
      mpfr_abs(exact.get(), exact.get(), MPFR_RNDN);
      mpfr_mul_2si(exact.get(), exact.get(), quantum + 29, MPFR_RNDN);
      EXPECT_LT(mpfr_cmp_ui(exact.get(), 1), 0) << Show(x);
      ++nearest_checked;
    }
  }
  // x = +-2^-64 and their neighbours: the boundary of returning 1.
  for (const std::uint16_t field : {kExtendedBias - 64, kExtendedBias - 65, kExtendedBias - 70}) {
    for (const std::uint16_t sign : {0, 0x8000}) {
      const ExtendedBits x{kExtendedLead, static_cast<std::uint16_t>(sign | field)};
      arguments.insert(arguments.end(), {Neighbour(x, -1), x, Neighbour(x, 1)});
    }
  }
  EXPECT_GT(nearest_checked, 1000);
  ExpectAllMatch(arguments, ExpBits);
  ExpectAllMatch(arguments, ExactExp);
}

// The thresholds: the last argument with a finite result and the first
// that overflows, the edges of the subnormal results and of zero, and the
// subnormal midpoints, each with its neighbours.
TEST(ExpTest, ThresholdsAndTheirNeighbours) {
  std::vector<ExtendedBits> centres;
  SetWideRange();
  Mp t(512);
  Mp half_quantum(512);
  // 2^16384 - 2^16319: halfway between the largest value and 2^16384.
  mpfr_set_ui_2exp(t.get(), 1, 16384, MPFR_RNDN);
  mpfr_set_ui_2exp(half_quantum.get(), 1, 16384 - 65, MPFR_RNDN);
  mpfr_sub(t.get(), t.get(), half_quantum.get(), MPFR_RNDN);
  centres.push_back(RoundedLog(t.get()));
  for (const double quanta : {0.5, 1.0, 1.5, 2.5, 1000.5}) {  // subnormal results
    SetWideRange();
    mpfr_set_d(t.get(), quanta, MPFR_RNDN);
    mpfr_mul_2si(t.get(), t.get(), -16445, MPFR_RNDN);
    centres.push_back(RoundedLog(t.get()));
  }
  SetWideRange();
  mpfr_set_ui_2exp(t.get(), 1, -16382, MPFR_RNDN);  // the smallest normal
  centres.push_back(RoundedLog(t.get()));
  // Where the fast path changes its way: the direct limits, 2^13.
  for (const double edge : {11357.0, -11400.0, 8192.0, -8192.0}) {
    mpfr_set_d(t.get(), edge, MPFR_RNDN);
    centres.push_back(BitsOfMp(t.get()));
  }
  std::vector<ExtendedBits> arguments;
  for (const ExtendedBits c : centres) {
    ExtendedBits down = c;
    ExtendedBits up = c;
    arguments.push_back(c);
    for (int i = 0; i < 3; ++i) {
      down = Neighbour(down, -1);
      up = Neighbour(up, 1);
      arguments.push_back(down);
      arguments.push_back(up);
    }
  }
  ExpectAllMatch(arguments, ExpBits);
  // The overflow threshold's neighbours: finite below, infinite above.
  EXPECT_EQ(ExpBits(Neighbour(centres[0], 1)), kPlusInfinity);
  EXPECT_NE(ExpBits(Neighbour(centres[0], -1)), kPlusInfinity);
}

TEST(ExpTest, ZerosInfinitiesAndNaN) {
  const ExtendedBits one{kExtendedLead, kExtendedBias};
  EXPECT_EQ(ExpBits({0, 0}), one);
  EXPECT_EQ(ExpBits({0, 0x8000}), one);
  EXPECT_EQ(ExpBits({1, 0}), one);  // the smallest subnormal
  EXPECT_EQ(ExpBits({1, 0x8000}), one);
  EXPECT_EQ(ExpBits(kPlusInfinity), kPlusInfinity);
  EXPECT_EQ(ExpBits({kExtendedLead, 0xFFFF}), (ExtendedBits{0, 0}));  // exp(-inf) = +0
  EXPECT_EQ(ExpBits({~std::uint64_t{0}, 0x7FFE}), kPlusInfinity);     // the largest value
  EXPECT_EQ(ExpBits({~std::uint64_t{0}, 0xFFFE}), (ExtendedBits{0, 0}));
  const ExtendedBits quiet{0xC000000000000000, 0x7FFF};
  const ExtendedBits signalling{0x8000000000000001, 0xFFFF};
  EXPECT_EQ(ExpBits(quiet), quiet);
  EXPECT_EQ(ExpBits(signalling), (ExtendedBits{0xC000000000000001, 0xFFFF}));  // made quiet
  // The hardware's extended agrees with the bit patterns.
  EXPECT_EQ(Exp(1.0L), FromBits(ExpBits(BitsOf(1.0L))));
  EXPECT_EQ(Exp(1.0L), 2.718281828459045235360287L);
}

TEST(ExpTest, TablesHoldTheRoundedPowersOfTwo) {
  Mp exact(256);
  Mp entry(256);
  for (int table = 0; table < 2; ++table) {
    const long denominator = table == 0 ? 256 : 65536;
    const Exp2Entry* entries = table == 0 ? kExp2Coarse : kExp2Fine;
    for (long j = 0; j < 256; ++j) {
      mpfr_set_si(exact.get(), j, MPFR_RNDN);
      mpfr_div_si(exact.get(), exact.get(), denominator, MPFR_RNDN);
      mpfr_exp2(exact.get(), exact.get(), MPFR_RNDN);
      mpfr_mul_2si(exact.get(), exact.get(), 127, MPFR_RNDN);
      mpfr_set_ui_2exp(entry.get(), entries[j].high, 64, MPFR_RNDN);
      mpfr_add_ui(entry.get(), entry.get(), entries[j].low, MPFR_RNDN);
      mpfr_sub(exact.get(), exact.get(), entry.get(), MPFR_RNDN);
      mpfr_abs(exact.get(), exact.get(), MPFR_RNDN);
      EXPECT_LE(mpfr_cmp_d(exact.get(), 0.5), 0) << "table " << table << " entry " << j;
    }
  }
}

}  // namespace
}  // namespace engine
