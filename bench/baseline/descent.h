// The engine's scan and walk as they were before evaluations were reused: kept
// for the engine benchmark only, which times today's engine against it side
// by side. Not part of the program.
#ifndef SPIRAL_BENCH_BASELINE_DESCENT_H_
#define SPIRAL_BENCH_BASELINE_DESCENT_H_

#include <cstdint>

#include "engine/real.h"
#include "engine/scan.h"

namespace baseline {

using engine::Extended;
using engine::ProgressReport;
using engine::Real;
using engine::RunOutcome;
using engine::SearchContext;
using engine::SearchHost;
using engine::SearchState;

class Descent {
 public:
  explicit Descent(SearchContext& context) : context_(context) {}

  // The forward difference quotient (F_k(t + h) - F_k(t)) / h, with t + h
  // formed in extended. Changes nothing in the state.
  Extended Slope(Extended t, Extended h);

  // Sets ScanStep from the limits of row k: a thousandth of the interval, 1
  // when that is 10 or more, then multiplied by 10 (each product written as a
  // real) until it exceeds 100 tolerances. False when a product cannot be
  // stored or stops growing (equal limits give a step of 0).
  bool ChooseScanStep();

  // True when Slope(a, e) < 0 and Slope(a + ScanStep, e) > 0; the second
  // quotient is computed only when the first is negative.
  bool BracketAt(Extended a);

  // The refinement walk from the bracket position v: starts with an increment
  // of a hundredth of the initial step and steps towards larger values while
  // the increment exceeds e/4, reporting each step (when progress is
  // reported) and counting it in IterationCount; then offers its end point
  // (kCompleted). After 2^20 steps it polls the keyboard before each step: a
  // waiting key ends it where it stands, offering nothing (kInterrupted, the
  // key left waiting). kUnstorableValue: the increment or the point cannot be
  // stored; kWalkCycle: a pair of point and increment repeats exactly.
  RunOutcome RefineMinimum(Real v);

  // Counts a candidate for coordinate k and takes it as x_k when it is the
  // first one of the search, or when it lowers the objective, its slope lies
  // within e/5 of zero and the slope one tolerance further on is positive.
  void OfferMinimum(Real v);

  // The scan loop of ScanCoordinate (see scan.h).
  RunOutcome Scan(Real start);

  // Objective evaluations made so far by this Descent.
  std::uint64_t evaluations() const { return evaluations_; }

 private:
  // F_k(t), for function N, or FunctionChoice when N is 0. The scan loop is
  // compiled once per function so that the objective is not chosen anew at
  // every evaluation.
  template <int N>
  Extended Along(Extended t);
  // The sign of Slope(t, h): -1, 0 or +1, and 0 when the slope is NaN.
  template <int N>
  int SlopeSign(Extended t, Extended h);
  template <int N>
  bool IsBracket(Extended a);
  // The loop of Scan from the scan position a, once ScanStep is set; it
  // chooses ScanAlong for state.Coordinate.
  template <int N>
  RunOutcome ScanFrom(Extended a);
  // The loop along coordinate K, compiled once per function and coordinate.
  template <int N, int K>
  RunOutcome ScanAlong(Extended a);

  // Makes a progress report with value as the value under examination; value
  // is shown as its real when it can be stored, else as it is.
  void Report(Extended value);

  SearchContext& context_;
  std::uint64_t evaluations_ = 0;
};

}  // namespace baseline

#endif  // SPIRAL_BENCH_BASELINE_DESCENT_H_
