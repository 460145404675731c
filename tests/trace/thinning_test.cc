/*
 * Feeds long series of points to the two thinners one at a time and checks what is left in the
 * output vector. The caller owns that vector, passes it to each Add and reads it after Finish.
 * Short series must come through whole; longer ones must shrink to the bound while keeping their
 * order and their extreme values.
 */
#include "trace/thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/search_state.h"
#include "trace/recorded_search.h"

namespace trace {
namespace {

using testing::R;

TEST(LineThinnerTest, KeepsEveryPointUpToTheBound) {
  // Equal values too: a bucket of two equal points would keep only one.
  for (int period : {7, 1}) {
    // Positions 0 to 999 in steps of 1 are 1000 points, exactly the bound. Period 1 makes all
    // values 0, period 7 makes them vary.
    LineThinner thinner(0, 999, 1, 1000);
    std::vector<LinePoint> out;
    for (int i = 0; i < 1000; ++i)
      thinner.Add({static_cast<Extended>(i), static_cast<Extended>(i % period)}, out);
    thinner.Finish(out);
    ASSERT_EQ(out.size(), 1000u) << "values of period " << period;
    EXPECT_EQ(out[999].a, 999);
  }
}

TEST(LineThinnerTest, MorePointsThanForetoldGoIntoBuckets) {
  // 0..999 in steps of 1 foretells 1000 positions; 1010 arrive.
  LineThinner thinner(0, 999, 1, 1000);
  std::vector<LinePoint> out;
  // The spike sits at 1005, past the foretold end, among values of 0 to 6: losing it would show
  // that late points are dropped.
  for (int i = 0; i < 1010; ++i)
    thinner.Add({static_cast<Extended>(i), i == 1005 ? 1e9L : static_cast<Extended>(i % 7)}, out);
  thinner.Finish(out);
  EXPECT_LE(out.size(), 1000u);
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const LinePoint& p) { return p.a == 1005; }));
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end(),
                             [](const LinePoint& x, const LinePoint& y) { return x.a < y.a; }));
}

TEST(LineThinnerTest, BucketsKeepEverySpikeInPositionOrder) {
  // 10^6 positions of a smooth curve with a spike up, a spike down and a NaN.
  const int n = 1'000'000;
  LineThinner thinner(0, n - 1, 1, 1000);
  std::vector<LinePoint> out;
  for (int i = 0; i < n; ++i) {
    // The argument runs from 0 to about 10 radians, so the curve passes both 1 (near i = 157,080)
    // and -1 (near i = 471,239).
    Extended value = std::sin(i * 1e-5L);
    if (i == 123'457) value = 1e30L;
    if (i == 654'321) value = -1e30L;
    // NaN compares false with everything, so a search for the lowest and highest value would pass
    // over it unless it is handled on its own.
    if (i == 777'777) value = NAN;
    thinner.Add({static_cast<Extended>(i), value}, out);
  }
  thinner.Finish(out);
  EXPECT_LE(out.size(), 1000u);
  EXPECT_GE(out.size(), 900u);
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end(),
                             [](const LinePoint& x, const LinePoint& y) { return x.a < y.a; }));
  auto kept = [&](Extended a) {
    return std::any_of(out.begin(), out.end(), [a](const LinePoint& p) { return p.a == a; });
  };
  EXPECT_TRUE(kept(123'457));
  EXPECT_TRUE(kept(654'321));
  EXPECT_TRUE(kept(777'777));
  // The curve's own extremes near 1 and -1 survive as well.
  Extended curve_min = 2, curve_max = -2;
  for (const LinePoint& p : out) {
    // The planted spikes and the NaN are left out, or they would hide the curve's own extremes.
    if (!engine::isfinite(p.value) || engine::fabs(p.value) > 2) continue;
    curve_min = std::min(curve_min, p.value);
    curve_max = std::max(curve_max, p.value);
  }
  // Four positions from a peak the sine is off by (4e-5)²/2 = 8e-10, and five positions away by
  // 1.25e-9, so the tolerance demands a point practically at the peak.
  EXPECT_NEAR(static_cast<double>(curve_max), 1, 1e-9L);
  EXPECT_NEAR(static_cast<double>(curve_min), -1, 1e-9L);
}

TEST(StepThinnerTest, FirstStepsInFullThenBucketsOfLowAndHighIncrement) {
  StepThinner thinner(1000, 500);
  std::vector<WalkStep> out;
  const std::uint64_t n = 3'000'000;
  for (std::uint64_t i = 1; i <= n; ++i) {
    // Falling increments put the highest of a stretch at its start and the lowest at its end; the
    // burst of 5 stands above them all, since 1/i is at most 1.
    Extended increment = 1.0L / static_cast<Extended>(i);
    if (i == 2'500'001) increment = 5;  // a burst late in the walk
    thinner.Add({i, R(static_cast<Extended>(i)), R(increment)}, out);
  }
  thinner.Finish(out);
  // The bounds are 1000 steps in full plus one or two for each of the 500 buckets: 1500 to 2000.
  EXPECT_LE(out.size(), 2000u);
  EXPECT_GE(out.size(), 1000u + 500u);
  for (std::uint64_t i = 0; i < 1000; ++i) EXPECT_EQ(out[i].n, i + 1);
  EXPECT_TRUE(std::is_sorted(out.begin(), out.end(),
                             [](const WalkStep& x, const WalkStep& y) { return x.n < y.n; }));
  EXPECT_TRUE(
      std::any_of(out.begin(), out.end(), [](const WalkStep& s) { return s.n == 2'500'001; }));
  EXPECT_EQ(out.back().n, n);  // the smallest increment is the last one
}

}  // namespace
}  // namespace trace
