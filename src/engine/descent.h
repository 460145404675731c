// Spiral coordinate descent along one coordinate: the scan step, the bracket
// test, the refinement walk and the candidates. A Descent serves one search
// run (one call of ScanCoordinate); it works in place on the driver's table
// and state and keeps nothing of its own besides a count of evaluations.
//
// Notation: k is state.Coordinate, e the Tolerance, F_k(t) the objective of
// FunctionChoice at the CurrentPoint with coordinate k replaced by t. All
// arithmetic is extended; every value kept in the state is written through
// Real::From. An operation that must store a value that no real can hold
// (NaN, infinite, 2^127 or more) answers false: a numeric failure, after which
// no point of the state is a result.
//
// The public operations and the scan loop run on the same code: each takes
// F_k with the function and the coordinate fixed at compile time, instantiated
// once per pair, so a unit test of the bracket test, the walk or the candidate
// tests checks what the scan itself runs.
//
// The objective is a template parameter: the program's is Objective
// (Descent, compiled once in descent.cc); a test may instantiate
// BasicDescent with one that counts its calls (the definitions are in
// descent-inl.h), and its count then rests on no bookkeeping of the engine.
#ifndef SPIRAL_ENGINE_DESCENT_H_
#define SPIRAL_ENGINE_DESCENT_H_

#include <array>
#include <cstdint>
#include <optional>

#include "engine/objective.h"
#include "engine/real.h"
#include "engine/scan.h"
#include "engine/search_host.h"
#include "engine/search_observer.h"

namespace engine {

template <ObjectiveFunction& kObjective>
class BasicDescent {
 public:
  explicit BasicDescent(SearchContext& context) : context_(context) {}

  // The forward difference quotient (F_k(t + h) - F_k(t)) / h, with t + h
  // formed in extended. Changes nothing in the state.
  Extended Slope(Extended t, Extended h);

  // Sets ScanStep from the limits of row k: a thousandth of the interval, 1
  // when that is 10 or more, then multiplied by 10 (each product written as a
  // real) until it exceeds 100 tolerances. kCompleted when ScanStep is set;
  // kUnstorableValue when a product cannot be stored, kScanStalled when it stops
  // growing (equal limits give a step of 0, which would never advance the
  // scan).
  RunOutcome ChooseScanStep();

  // True when Slope(a, e) < 0 and Slope(a + ScanStep, e) > 0 (the scan's
  // bracket test); the second quotient is computed only when the first is
  // negative.
  bool BracketAt(Extended a);

  // The refinement walk from the bracket position v: starts with an increment
  // of a hundredth of the initial step and steps towards larger values while
  // the increment exceeds e/4, reporting each step (when progress is
  // reported) and counting it in IterationCount; then offers its end point
  // (kCompleted). After 2^20 steps it polls the keyboard before every 16th
  // step: a waiting key ends it where it stands, offering nothing
  // (kInterrupted, the key left waiting). kUnstorableValue: the increment or
  // the point cannot be stored. kWalkCycle: the walk would never end: its
  // point stands still (the increment above e/4 but too small to move it)
  // and a pair of point and increment repeats exactly. A point that stands
  // still without a repeat walks on, however long.
  RunOutcome RefineMinimum(Real v);

  // Counts a candidate for coordinate k and takes it as x_k when it is the
  // first one of the search, or when it lowers the objective, its slope lies
  // within e/5 of zero and the slope one tolerance further on is positive.
  void OfferMinimum(Real v);

  // The scan loop of ScanCoordinate (see scan.h).
  RunOutcome Scan(Real start);

  // ScanCoordinate (scan.h) on this objective: Scan, then the observer told
  // of the run's end.
  static RunOutcome ScanCoordinate(SearchContext& context, Real start);

  // Objective evaluations made so far by this Descent.
  std::uint64_t evaluations() const { return evaluations_; }

 private:
  // Calls op(f_k) with F_k of FunctionChoice and Coordinate, its operands
  // frozen as the state stands (FrozenObjective, see descent-inl.h), and counts
  // its evaluations. Every operation, public or within the scan, runs on
  // that one point source.
  template <typename Op>
  auto WithFrozenObjective(Op op);
  // The loop of Scan from the scan position a, once ScanStep is set.
  template <bool kObserved, typename Fk>
  RunOutcome ScanFrom(Fk& f_k, Extended a);
  // The work of RefineMinimum and OfferMinimum on a given F_k, which the scan
  // calls with its own: the walk from v, and the candidate v offered (judged,
  // and taken as x_k or refused). known_at_v, when given, is F_k(v).
  template <typename Fk>
  RunOutcome Walk(Fk& f_k, Real v, std::optional<Extended> known_at_v);
  template <typename Fk>
  void ConsiderCandidate(Fk& f_k, Real v, std::optional<Extended> known_at_v);
  // OfferMinimum's tests: counts the candidate and says whether it is taken.
  template <typename Fk>
  CandidateVerdict JudgeCandidate(Fk& f_k, Real v, std::optional<Extended> known_at_v);

  // After a scan step (kWalk false) or walk step with progress reported,
  // value being the value under examination: reports the step when the host
  // may draw it (asking at every ProgressStride()-th step), else keeps what
  // of its report the run may still change: the value and the iteration
  // count, and a walk step's increment.
  template <bool kWalk>
  void Stepped(Extended value);
  // Before a walk sets its first increment: keeps the increment as the last
  // step, unreported, showed it.
  void KeepShownIncrement();
  // At the end of a run: reports its last step if Stepped kept it back.
  void ReportLastStep();
  // The progress report of a step: value under examination (shown as its
  // real when it can be stored, else as it is), with the state's increment,
  // point and iteration count after that step.
  // Out of line: the scan and the walk call it only when a frame may be due.
  [[gnu::noinline]] ProgressReport ReportOf(Extended value, Real increment,
                                            const std::array<Real, 3>& point,
                                            std::int32_t iterations) const;

  // The last step, unreported, as its report would show it, before that
  // report is built (y from the point, the value rounded); the increment
  // where kept, else as the state has it, and the state's point.
  struct UnreportedStep {
    bool pending = false;
    bool has_increment = false;
    Extended value = 0;
    std::int32_t iterations = 0;
    Real increment;
  };

  SearchContext& context_;
  std::uint64_t evaluations_ = 0;
  std::uint32_t progress_stride_ = 1;
  std::uint32_t steps_to_ask_ = 1;  // steps until ProgressDue is asked
  UnreportedStep unreported_;
};

extern template class BasicDescent<Objective>;

// The program's descent.
using Descent = BasicDescent<Objective>;

}  // namespace engine

#endif  // SPIRAL_ENGINE_DESCENT_H_
