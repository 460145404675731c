// The search written as its rules read, with nothing reused: every Slope
// evaluates F_k at t + h and at t and divides by h, a walk step computes
// both of its quotients afresh, a candidate's tests their slopes, and F_k
// reads the CurrentPoint anew at every evaluation. The engine reuses values
// in four ways (the bracket test's second slope as the next position's
// first, the sign of a quotient without its division for 0 < e <= 1, the
// walk's last two points, the watched scan's batch); this is what they must
// give, bit for bit: the oracle of the engine's tests, and the baseline of
// the engine benchmark.
//
// The rules beyond the plain slope and walk rules are the engine's own: a
// scan polls the keyboard at every position; a walk polls it before every
// step past its 2^20th; a walk whose point and increment repeat a pair saved
// at a power of two steps (Brent's test) fails, as does a value that no real
// can hold and a scan position that no longer advances, each its outcome.
#ifndef SPIRAL_TESTS_SUPPORT_REFERENCE_DESCENT_H_
#define SPIRAL_TESTS_SUPPORT_REFERENCE_DESCENT_H_

#include <cstdint>
#include <functional>

#include "engine/real.h"
#include "engine/scan.h"
#include "engine/search.h"

namespace support {

class ReferenceDescent {
 public:
  explicit ReferenceDescent(engine::SearchContext& context) : context_(context) {}

  // (F_k(t + h) - F_k(t)) / h, with t + h formed in extended.
  engine::Extended Slope(engine::Extended t, engine::Extended h);
  // ScanStep from row k's limits: kCompleted, or kUnstorableValue when a
  // value cannot be stored, kScanStalled when a product does not grow.
  engine::RunOutcome ChooseScanStep();
  // Slope(a, e) < 0, then Slope(a + ScanStep, e) > 0.
  bool BracketAt(engine::Extended a);
  // The walk from v, then OfferMinimum of its end.
  engine::RunOutcome RefineMinimum(engine::Real v);
  void OfferMinimum(engine::Real v);
  // ChooseScanStep, the keyboard flushed, then the scan from start to
  // ScanLimit with a walk at every bracket.
  engine::RunOutcome Scan(engine::Real start);

  // Objective evaluations made so far.
  std::uint64_t evaluations() const { return evaluations_; }

 private:
  // F_k(t): FunctionChoice at the CurrentPoint with x_k replaced by t.
  engine::Extended F(engine::Extended t);
  void Report(engine::Extended value);

  engine::SearchContext& context_;
  std::uint64_t evaluations_ = 0;
};

// engine::RunSearch with the reference's runs: x2 = x3 = 1 and the Tolerance
// set, prepared called, then the runs for x1, x2, x3 until one does not
// complete; the observer (when there is one) told as the engine tells it.
engine::SearchOutcome ReferenceSearch(engine::SearchContext& context,
                                      const std::function<void()>& prepared = nullptr);

}  // namespace support

#endif  // SPIRAL_TESTS_SUPPORT_REFERENCE_DESCENT_H_
