#include "engine/decimal_rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

namespace engine {
namespace {

TEST(TruncateToExtendedTest, RoundsTowardZeroAndSaturates) {
  // 0.1 lies between two extended values; nearest rounding takes the upper
  // one, truncation the lower (and its negative mirrors it).
  const long double lower = 0xc.cccccccccccccccp-7L;
  EXPECT_EQ(TruncateToExtended(false, "01", -1), lower);
  EXPECT_EQ(TruncateToExtended(true, "01", -1), -lower);
  EXPECT_EQ(TruncateToExtended(false, "5", -1), 0.5L);  // exact stays exact
  // Beyond extended: the largest finite value, so that a later store refuses it.
  EXPECT_EQ(TruncateToExtended(false, "1", 99999), std::numeric_limits<Extended>::max());
  EXPECT_EQ(TruncateToExtended(true, "1", 99999), -std::numeric_limits<Extended>::max());
  // The smallest subnormal and what lies below it.
  const Extended least = std::numeric_limits<Extended>::denorm_min();
  EXPECT_EQ(TruncateToExtended(false, "36451995318824746026", -4970), least);
  EXPECT_EQ(TruncateToExtended(false, "36451995318824746025", -4970), 0.0L);
  EXPECT_TRUE(engine::signbit(TruncateToExtended(true, "1", -99999)));
}

TEST(RoundDecimalTest, RoundsToNearestWithTiesAway) {
  // 2^-1 + 2^-41 is a tie at 40 bits.
  const std::string tie = "50000000000045474735088646411895751953125";
  const long double up = 0.5L + std::ldexp(1.0L, -40);
  EXPECT_EQ(RoundDecimal(false, tie, -41, 40, Rounding::kNearestTiesAway), up);
  EXPECT_EQ(RoundDecimal(true, tie, -41, 40, Rounding::kNearestTiesAway), -up);
  EXPECT_EQ(RoundDecimal(false, tie.substr(0, tie.size() - 1) + "4", -41, 40,
                         Rounding::kNearestTiesAway),
            0.5L);
  EXPECT_EQ(RoundDecimal(false, tie, -41, 40, Rounding::kTowardZero), 0.5L);
  // A carry into a new top bit.
  EXPECT_EQ(RoundDecimal(false, "99999999999999999999", -20, 40, Rounding::kNearestTiesAway),
            1.0L);
  EXPECT_EQ(RoundDecimal(false, "99999999999999999999999999", -26, 64,
                         Rounding::kNearestTiesAway),
            1.0L);
  // Beyond the range: infinity to nearest, the largest value of the bits kept
  // toward zero.
  EXPECT_TRUE(engine::isinf(RoundDecimal(false, "2", 4932, 64, Rounding::kNearestTiesAway)));
  EXPECT_EQ(RoundDecimal(false, "2", 4932, 40, Rounding::kTowardZero),
            std::ldexp(std::ldexp(1.0L, 40) - 1, 16384 - 40));
  // Half the smallest subnormal rounds up to it, less to zero.
  const Extended least = std::numeric_limits<Extended>::denorm_min();
  EXPECT_EQ(RoundDecimal(false, "18225997659412373013", -4970, 64, Rounding::kNearestTiesAway),
            least);
  EXPECT_EQ(RoundDecimal(false, "18225997659412373012", -4970, 64, Rounding::kNearestTiesAway),
            0.0L);
  EXPECT_EQ(RoundDecimal(false, "", 0, 64, Rounding::kNearestTiesAway), 0.0L);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

}  // namespace
}  // namespace engine
