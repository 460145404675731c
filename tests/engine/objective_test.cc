#include "engine/objective.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/search_state.h"

namespace engine {
namespace {

const Extended kTolerance = DefaultParameterTable().row(4).second;

struct ObjectiveCase {
  int n;
  Extended x1, x2, x3;
  Extended expected;
  Extended relative_error;
};

TEST(ObjectiveTest, ValuesAtKnownPoints) {
  const ObjectiveCase cases[] = {
      {1, 1, 2, 3, 3.73545179160L, 1e-11L},        // e^6 / 108, the minimum over x > 0
      {2, 1, 1, 1, 3, 0},                          //
      {2, -1, -1, -1, 3, 0},                       // -3 / -1
      {3, 0.5L, 1, 1, 0.824360635350L, 1e-11L},    // e^0.5 / 2
      {1, -1, 1, 1, -2.71828182846L, 1e-11L},      // negative denominator: -e
      {1, 0, 1, 1, 738905.609893L, 1e-11L},        // zero denominator: e^2 / tolerance
      {2, 0, 1, 1, 200000, 1e-11L},                // 2 / tolerance
      {3, 1, 1, -0.5L, 60653.0659713L, 1e-11L},    // 1 - 0.5 - 0.5 = 0: e^-0.5 / tolerance
      {3, 0, 0, 7, 100000, 1e-11L},                // e^0 / tolerance
      {2, 1e-30L, 1e-30L, 1e-30L, 3e60L, 1e-15L},  // a tiny denominator is divided by
  };
  for (const ObjectiveCase& c : cases) {
    const Extended got = Objective(c.n, c.x1, c.x2, c.x3, kTolerance);
    EXPECT_LE(engine::fabs(got - c.expected), c.relative_error * engine::fabs(c.expected))
        << "function " << c.n << " at (" << c.x1 << ", " << c.x2 << ", " << c.x3 << "): " << got;
  }
}

TEST(ObjectiveTest, SumsAreFormedLeftToRight) {
  // (x1 + x2) + x3: x1 + x2 cancels exactly first, so x3 survives; grouped
  // the other way, x3 would be lost to rounding.
  const Extended f2 = Objective(2, 1e30L, -1e30L, 1, kTolerance);  // 1 / -1e60
  EXPECT_NEAR(static_cast<double>(f2 / -1e-60L), 1, 1e-15L);
  const Extended f1 = Objective(1, 1e30L, -1e30L, 1, kTolerance);  // e / 1e90
  EXPECT_NEAR(static_cast<double>(f1 / 2.71828182846e-90L), 1, 1e-11L);
}

TEST(ObjectiveTest, BeyondTheRangeOfAReal) {
  // e^1000 / 300, about 6.6e431: an extended value, too large for a real.
  const Extended y = Objective(3, 10, 10, 10, kTolerance);
  EXPECT_TRUE(engine::isfinite(y));
  EXPECT_GT(y, kRealOverflow);
  EXPECT_NEAR(static_cast<double>(y / 6.566903713e431L), 1, 1e-9L);
  EXPECT_FALSE(Real::From(y).has_value());
}

TEST(ObjectiveTest, ZeroToleranceAndUnknownFunction) {
  EXPECT_TRUE(engine::isinf(Objective(2, 0, 1, 1, 0)));
  EXPECT_TRUE(engine::isnan(Objective(0, 1, 1, 1, kTolerance)));
  EXPECT_TRUE(engine::isnan(Objective(4, 1, 1, 1, kTolerance)));
}

}  // namespace
}  // namespace engine
