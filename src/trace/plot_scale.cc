/*
 * Places data values on an axis in two steps: a transform, T, turns the value into linear, log10
 * or signed-log units, then a straight interpolation carries it to pixels. The named factories end
 * in one constructor, which widens an empty range and stores the transformed ends for both the
 * pixel map and Describe. ForValues chooses between the linear and symmetric scale from the data.
 * Ticks works in data units from the range and threshold, so its values still have to go through
 * the scale to become pixels.
 */
#include "trace/plot_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace trace {
namespace {

constexpr std::string_view kMinus = "\u2212";

// Each superscript digit takes several bytes in UTF-8, so the number is translated digit by digit
// through a table: -12 becomes "⁻¹²".
std::string Superscript(long exponent) {
  static constexpr std::string_view kDigits[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string text;
  if (exponent < 0) text += "⁻";
  const std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  for (char d : digits) text += kDigits[d - '0'];
  return text;
}

// "10³", "−10⁻²", "1", "−1".
std::string DecadeLabel(int sign, long exponent) {
  std::string text = sign < 0 ? std::string(kMinus) : "";
  if (exponent == 0) return text + "1";
  if (exponent == 1) return text + "10";
  return text + "10" + Superscript(exponent);
}

// The decades 10^k with k from first to last, thinned to at most `most`.
std::vector<long> Decades(long first, long last, int most) {
  std::vector<long> out;
  if (last < first) return out;
  // This is the number of decades divided by most, rounded up. From -5 to 6 there are 12, so with
  // most = 6 every is (11 + 6) / 6 = 2.
  const long every = std::max<long>(1, (last - first + most) / most);
  // Starts at the multiple of every at or below first, so that 10^0 is kept whenever it is in
  // range. The second remainder is needed because % can be negative: first = -5 and every = 2 give
  // k = -6, which is skipped, then -4, -2, 0, 2, 4 and 6.
  for (long k = first - (((first % every) + every) % every); k <= last; k += every)
    if (k >= first) out.push_back(k);
  return out;
}

}  // namespace

std::string LabelNumber(Extended v, int digits) {
  if (v == 0) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lg", digits, static_cast<long double>(v));
  std::string s(text);
  std::string out;
  const std::size_t e = s.find('e');
  // Without an exponent e is npos, and substr takes the whole text.
  std::string mantissa = s.substr(0, e);
  if (mantissa[0] == '-') out += kMinus, mantissa.erase(0, 1);
  out += mantissa;
  if (e != std::string::npos) {
    // strtol drops the plus sign and leading zeros that printf puts in exponents, so "1.5e-05"
    // ends as "1.5·10⁻⁵".
    const long exponent = std::strtol(s.c_str() + e + 1, nullptr, 10);
    out += "·10" + Superscript(exponent);
  }
  return out;
}

Scale::Scale(Kind kind, Extended lo, Extended hi, Extended threshold, double pixel_lo,
             double pixel_hi)
    : kind_(kind),
      lo_(lo),
      hi_(hi),
      threshold_(threshold),
      pixel_lo_(pixel_lo),
      pixel_hi_(pixel_hi) {
  // Written as a negation so that a NaN end also counts as an empty range.
  if (!(hi_ > lo_)) {
    // One value: a range around it, so that it lands in the middle.
    const Extended half = lo_ == 0 ? 1 : engine::fabs(lo_) / 2;
    if (kind_ == Kind::kLog) {
      // Halving and doubling keeps a positive lo positive and centres the value on a log axis: 4
      // gives 2 to 8. Subtracting could reach zero or below.
      lo_ = lo_ / 2, hi_ = hi_ * 2;
    } else {
      lo_ -= half, hi_ += half;
    }
  }
  // T reads kind_ and threshold_, and the ends must already be widened, so this comes last.
  t_lo_ = T(lo_);
  t_hi_ = T(hi_);
  // Ends too close for the transform to tell apart: one pixel range all the
  // same, rather than a division by zero.
  if (!(t_hi_ > t_lo_)) t_hi_ = t_lo_ + 1;
}

Scale Scale::Linear(Extended lo, Extended hi, double pixel_lo, double pixel_hi) {
  // The threshold of 1 is a filler: T ignores it for linear and log scales, though Describe still
  // prints it.
  return Scale(Kind::kLinear, lo, hi, 1, pixel_lo, pixel_hi);
}

Scale Scale::Log(Extended lo, Extended hi, double pixel_lo, double pixel_hi) {
  return Scale(Kind::kLog, lo, hi, 1, pixel_lo, pixel_hi);
}

Scale Scale::SymLog(Extended lo, Extended hi, Extended threshold, double pixel_lo,
                    double pixel_hi) {
  return Scale(Kind::kSymLog, lo, hi, threshold, pixel_lo, pixel_hi);
}

Scale Scale::ForValues(const std::vector<Extended>& values, double pixel_lo, double pixel_hi,
                       Extended spread) {
  Extended lo = 0, hi = 0;
  bool any = false;
  std::vector<Extended> magnitudes;
  for (Extended v : values) {
    if (!engine::isfinite(v)) continue;
    // The first finite value sets both ends, so the initial zeros never enter the range.
    if (!any || v < lo) lo = v;
    if (!any || v > hi) hi = v;
    any = true;
    if (v != 0) magnitudes.push_back(engine::fabs(v));
  }
  if (!any) return Linear(0, 1, pixel_lo, pixel_hi);
  if (!magnitudes.empty()) {
    // Taking the tenth percentile keeps a few tiny values from deciding the scale. With 25
    // magnitudes this is index 2, the third smallest; with fewer than ten it is the smallest.
    const std::size_t tenth = magnitudes.size() / 10;
    std::nth_element(magnitudes.begin(), magnitudes.begin() + static_cast<long>(tenth),
                     magnitudes.end());
    const Extended small = magnitudes[tenth];
    const Extended large = std::max(engine::fabs(lo), engine::fabs(hi));
    // Zeros were left out above, so the division and the logarithm are defined. With small = 0.03
    // and large = 500 the ratio is about 16667, and the threshold becomes 10^-2.
    if (large / small >= spread) {
      const Extended threshold = engine::pow(10, engine::floor(engine::log10(small)));
      return SymLog(lo, hi, threshold, pixel_lo, pixel_hi);
    }
  }
  return Linear(lo, hi, pixel_lo, pixel_hi);
}

Extended Scale::T(Extended v) const {
  switch (kind_) {
    case Kind::kLinear:
      return v;
    case Kind::kLog:
      return engine::log10(v);
    case Kind::kSymLog:
      // Adding 1 makes the two halves meet at zero: 0 maps to 0, 9 thresholds to 1, and -99
      // thresholds to -2.
      return (v < 0 ? -1 : 1) * engine::log10(1 + engine::fabs(v) / threshold_);
  }
  return v;
}

std::string Scale::Describe() const {
  // Indexed by Kind, so the order must match the enum's.
  static constexpr const char* kNames[] = {"linear", "log", "symlog"};
  char text[160];
  std::snprintf(text, sizeof text, "%s %.17g %.17g %.17g %.17g %.17g",
                kNames[static_cast<int>(kind_)], static_cast<double>(t_lo_),
                static_cast<double>(t_hi_), static_cast<double>(threshold_), pixel_lo_, pixel_hi_);
  return text;
}

double Scale::operator()(Extended v) const {
  // Works with pixel_lo_ above pixel_hi_ too: on a range of 0 to 10, the value 2.5 lands at 150
  // for pixels 100 to 300, and at 250 for 300 to 100.
  const Extended share = (T(v) - t_lo_) / (t_hi_ - t_lo_);
  return static_cast<double>(pixel_lo_ + share * (pixel_hi_ - pixel_lo_));
}

std::vector<Tick> Scale::Ticks(int target) const {
  std::vector<Tick> ticks;
  switch (kind_) {
    case Kind::kLinear: {
      // The step is the first of 1, 2, 5 or 10 times a power of ten that is at least this raw one.
      // For 0 to 7 with target 6, raw is about 1.17 and step 2, giving 0, 2, 4 and 6.
      const Extended raw = (hi_ - lo_) / target;
      const Extended decade = engine::pow(10, engine::floor(engine::log10(raw)));
      Extended step = decade;
      for (Extended m : {1.0L, 2.0L, 5.0L, 10.0L})
        if (decade * m >= raw) {
          step = decade * m;
          break;
        }
      // Enough digits that neighbouring ticks differ in their labels.
      const Extended span = std::max(engine::fabs(lo_), engine::fabs(hi_));
      // For 1000 to 1007 with a step of 2 this is 3 - 0 + 2 = 5 digits.
      const int digits = std::clamp(static_cast<int>(engine::floor(engine::log10(span)) -
                                                     engine::floor(engine::log10(step))) +
                                        2,
                                    1, 18);
      // Counted, not stepped: far from zero, i + 1 can equal i.
      const Extended first = engine::ceil(lo_ / step);
      for (int j = 0; j <= 4 * target; ++j) {
        const Extended i = first + j;
        // Stops past the range, or when adding j no longer changes the number, which would repeat
        // a tick.
        if (i * step > hi_ || (j > 0 && i == first + (j - 1))) break;
        const Extended v = engine::fabs(i) < 0.5L ? 0 : i * step;
        ticks.push_back({v, LabelNumber(v, digits)});
      }
      break;
    }
    case Kind::kLog: {
      const long first = static_cast<long>(engine::ceil(engine::log10(lo_)));
      const long last = static_cast<long>(engine::floor(engine::log10(hi_)));
      for (long k : Decades(first, last, target))
        ticks.push_back({engine::pow(10, static_cast<Extended>(k)), DecadeLabel(1, k)});
      // A range such as 2 to 8 contains no power of ten, so it gets the linear ticks 2, 4, 6 and
      // 8. The pixel ends passed here do not matter to Ticks.
      if (ticks.size() < 2) {
        ticks.clear();
        for (const Tick& t : Linear(lo_, hi_, 0, 1).Ticks(4))
          if (t.value > 0) ticks.push_back(t);
      }
      break;
    }
    case Kind::kSymLog: {
      // 0 and the decades from the threshold outwards on each side.
      const long base = static_cast<long>(engine::lround(engine::log10(threshold_)));
      // A side that does not reach past the threshold gets base - 1, an empty range for Decades.
      const long top_pos =
          hi_ > threshold_ ? static_cast<long>(engine::floor(engine::log10(hi_))) : base - 1;
      const long top_neg =
          -lo_ > threshold_ ? static_cast<long>(engine::floor(engine::log10(-lo_))) : base - 1;
      // The target is shared when both sides of zero show, with at least two per side.
      const int per_side = std::max(2, target / (hi_ > 0 && lo_ < 0 ? 2 : 1));
      std::vector<long> neg = Decades(base, top_neg, per_side);
      // Walked backwards so that ticks ascend: lo = -500 with threshold 0.01 and three per side
      // gives -100, -1, -0.01.
      for (auto it = neg.rbegin(); it != neg.rend(); ++it)
        ticks.push_back({-engine::pow(10.0L, static_cast<Extended>(*it)), DecadeLabel(-1, *it)});
      if (lo_ <= 0 && hi_ >= 0) ticks.push_back({0, "0"});
      for (long k : Decades(base, top_pos, per_side))
        ticks.push_back({engine::pow(10, static_cast<Extended>(k)), DecadeLabel(1, k)});
      break;
    }
  }
  return ticks;
}

}  // namespace trace
