// Axes of a plot: maps from data values to pixels and the ticks that label
// them. A symmetric logarithmic scale shows values that span many decades on
// both sides of zero (near a pole): linear within a threshold c of zero,
// logarithmic beyond, t(v) = sign(v) * log10(1 + |v| / c).
#ifndef SPIRAL_TRACE_PLOT_SCALE_H_
#define SPIRAL_TRACE_PLOT_SCALE_H_

#include <string>
#include <vector>

#include "engine/real.h"

namespace trace {

using engine::Extended;

struct Tick {
  Extended value;
  std::string label;
};

class Scale {
 public:
  enum class Kind { kLinear, kLog, kSymLog };

  // [lo, hi] onto [pixel_lo, pixel_hi]; an empty range is widened around its
  // value. Log needs 0 < lo; SymLog needs threshold > 0.
  static Scale Linear(Extended lo, Extended hi, double pixel_lo, double pixel_hi);
  static Scale Log(Extended lo, Extended hi, double pixel_lo, double pixel_hi);
  static Scale SymLog(Extended lo, Extended hi, Extended threshold, double pixel_lo,
                      double pixel_hi);
  // Linear, or SymLog when the finite values span `spread` or more (three
  // decades unless told; the threshold is the power of ten at or below the
  // tenth percentile of their nonzero magnitudes).
  static Scale ForValues(const std::vector<Extended>& values, double pixel_lo, double pixel_hi,
                         Extended spread = 1000);

  // The pixel of v (beyond the range when v is); v must be finite.
  double operator()(Extended v) const;
  // Ticks inside the range, labelled; about `target` of them on a linear
  // scale, every decade or every few decades otherwise.
  std::vector<Tick> Ticks(int target = 6) const;

  // The map for a script that places marks itself: "kind t_lo t_hi
  // threshold pixel_lo pixel_hi", kind one of linear, log, symlog; a value v
  // lands at pixel_lo + (T(v) - t_lo) / (t_hi - t_lo) * (pixel_hi - pixel_lo)
  // with T(v) = v, log10 v, or sign(v) * log10(1 + |v| / threshold).
  std::string Describe() const;

  Kind kind() const { return kind_; }
  Extended lo() const { return lo_; }
  Extended hi() const { return hi_; }
  Extended threshold() const { return threshold_; }

 private:
  Scale(Kind kind, Extended lo, Extended hi, Extended threshold, double pixel_lo, double pixel_hi);
  Extended T(Extended v) const;

  Kind kind_;
  Extended lo_, hi_, threshold_;
  double pixel_lo_, pixel_hi_;
  Extended t_lo_, t_hi_;
};

// A number for a label: up to `digits` significant digits, a minus sign
// (U+2212) for negatives, exponents as "·10⁻⁵".
std::string LabelNumber(Extended v, int digits = 6);

}  // namespace trace

#endif  // SPIRAL_TRACE_PLOT_SCALE_H_
