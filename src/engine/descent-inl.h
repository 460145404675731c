// The definitions of BasicDescent (descent.h), for the files that
// instantiate it: descent.cc for the program's objective, and a test for an
// objective of its own.
#ifndef SPIRAL_ENGINE_DESCENT_INL_H_
#define SPIRAL_ENGINE_DESCENT_INL_H_

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "engine/descent.h"
#include "engine/search_observer.h"

namespace engine {
namespace descent_internal {

// Real::From out of line, for the scan's bracket positions. Inlined into the
// scan loop, its reading of the position's bits keeps the position in memory
// through the loop instead of in a register (a 10-byte store and several
// loads at every position: function 2's default search takes 34 us instead
// of 21); a bracket is rare enough for a call.
[[gnu::noinline]] inline std::optional<Real> RealFromOutOfLine(Extended x) { return Real::From(x); }

// The value that a progress report carries for display: as its real, or
// the extended value itself when no real can hold it (the display shows that
// in its exponent form).
inline Extended DisplayedValue(Extended x) {
  std::optional<Real> r = Real::From(x);
  return r ? r->value() : x;
}

// A walk that has taken this many steps (about half a second) may go on for
// days; from then on it polls the keyboard before every kWalkPollStride-th
// step, so that a key can end it. Shorter walks never look. A look at every
// step would cost a fifth of such a walk (the terminal reads the clock at
// each); sixteen steps take a few microseconds.
inline constexpr std::uint32_t kQuietWalkSteps = 1u << 20;
inline constexpr std::uint32_t kWalkPollStride = 16;

// F_k(t) for function N and coordinate K with its operands frozen: the
// CurrentPoint, Tolerance, ScanStep and ScanLimit, read once and held as
// doubles. A real is a double exactly (40 significant bits, binary exponents
// -128..126), so the values and every result computed from them stay as they
// are, and a double loads onto the x87 stack at a fraction of the cost of a
// 10-byte extended. Taken once per run (or per operation called on its own):
// within a run nothing changes them, as the walks write only Increment,
// IterationCount, the candidate counts and x_k, which F_k replaces by t, and
// the host only reads the keyboard (or draws a progress report). N is 0 when
// FunctionChoice names no function, and Objective is then NaN for any n.
//
// Everything here is inlined: an extended argument of an out-of-line call
// goes through the stack (stored as 10 bytes, read back as 8 and 2), which
// costs about as much as evaluating function 2.
template <ObjectiveFunction& kObjective, int N, int K>
struct FrozenObjective {
  double x1, x2, x3;   // the CurrentPoint (x_k unused)
  double e;            // Tolerance
  double step;         // ScanStep
  double limit;        // ScanLimit
  bool e_at_most_one;  // 0 < e <= 1
  std::uint64_t evaluations = 0;

  explicit FrozenObjective(const SearchState& s)
      : x1(AsDouble(s.CurrentPoint[0])),
        x2(AsDouble(s.CurrentPoint[1])),
        x3(AsDouble(s.CurrentPoint[2])),
        e(AsDouble(s.Tolerance)),
        step(AsDouble(s.ScanStep)),
        limit(AsDouble(s.ScanLimit)),
        e_at_most_one(e > 0 && e <= 1) {}

  [[gnu::always_inline]] Extended operator()(Extended t) {
    ++evaluations;
    if constexpr (K == 1) return kObjective(N, t, x2, x3, e);
    if constexpr (K == 2) return kObjective(N, x1, t, x3, e);
    return kObjective(N, x1, x2, t, e);
  }

  static double AsDouble(Real r) { return static_cast<double>(r.value()); }
};

// The forward difference quotient (F_k(t + h) - F_k(t)) / h.
template <typename Fk>
[[gnu::always_inline]] inline Extended Slope(Fk& f_k, Extended t, Extended h) {
  const Extended a = f_k(t + h);
  const Extended b = f_k(t);
  return (a - b) / h;
}

// The sign of Slope(t, e): -1, 0 or +1, and 0 for NaN, leaving F_k(t) in
// at_t. The bracket test only needs the sign of a slope. For 0 < e <= 1 the
// quotient has the sign of the difference and is zero, NaN or infinite
// exactly when the difference is (|d| / e >= |d| cannot round to zero), so
// the division, as dear as an evaluation of function 2, is skipped there.
template <typename Fk>
[[gnu::always_inline]] inline int SlopeSign(Fk& f_k, Extended t, Extended& at_t) {
  const Extended ahead = f_k(t + f_k.e);
  at_t = f_k(t);
  const Extended d = ahead - at_t;
  const Extended q = f_k.e_at_most_one ? d : d / f_k.e;
  return q < 0 ? -1 : (q > 0 ? 1 : 0);
}

// Not a sign: the slope is not known.
inline constexpr int kUnknownSign = 2;

// The bracket test at the scan position a, given the sign of Slope(a, e): a
// bracket when that is negative and Slope(a + ScanStep, e) is positive, the
// second quotient computed only when the first is negative. A zero or NaN
// slope is neither. The second slope's sign and F_k(a + ScanStep) are left
// in next_sign and at_next (kUnknownSign when not computed).
template <typename Fk>
[[gnu::always_inline]] inline bool IsBracket(Fk& f_k, Extended a, int first_sign, int& next_sign,
                                             Extended& at_next) {
  next_sign = kUnknownSign;
  if (!(first_sign < 0)) return false;
  next_sign = SlopeSign(f_k, a + f_k.step, at_next);
  return next_sign > 0;
}

// Whether two arguments are the same bit for bit (+0 and -0 are not).
[[gnu::always_inline]] inline bool SameBits(Extended a, Extended b) {
  return a == b && engine::signbit(a) == engine::signbit(b);
}

// Scan values gathered for the observer and handed out in batches. The scan
// writes F_k straight into the slot of its position, where the bracket test
// computes it (the second slope's F_k(a + ScanStep) into the next
// position's slot), so that the 10-byte value never goes through a variable
// from one position to the next: spilled, reloaded and copied into the
// batch, it would cost the watched scan as much as function 2's evaluation.
class ScanBatch {
 public:
  explicit ScanBatch(SearchObserver* observer) : observer_(observer) {}
  // F_k at the position not yet added; after Add, at the next position,
  // which is where the bracket test puts F_k(a + ScanStep).
  Extended& value() { return values_[count_].value; }
  // F_k at the position added last (also after the flush of a full batch).
  Extended last_value() const { return values_[(count_ == 0 ? values_.size() : count_) - 1].value; }
  // Adds position a with value() as F_k there.
  void Add(Extended a) {
    values_[count_++].a = a;
    if (count_ == values_.size()) Flush();
  }
  void Flush() {
    if (count_ > 0) observer_->Scanned(std::span<const ScanValue>(values_.data(), count_));
    count_ = 0;
  }

 private:
  SearchObserver* observer_;
  std::array<ScanValue, 256> values_;
  std::size_t count_ = 0;
};

struct NoBatch {
  explicit NoBatch(SearchObserver*) {}
};

}  // namespace descent_internal

template <ObjectiveFunction& kObjective>
template <typename Op>
[[gnu::always_inline]] inline auto BasicDescent<kObjective>::WithFrozenObjective(Op op) {
  const SearchState& s = context_.state;
  auto run = [&]<int N>() {
    auto with = [&]<int K>() {
      descent_internal::FrozenObjective<kObjective, N, K> f_k(s);
      auto result = op(f_k);
      evaluations_ += f_k.evaluations;
      return result;
    };
    if constexpr (N == 0) {
      // With no function every F_k is NaN, whatever k: one instance serves
      // every coordinate (each would be some 5 KB of code).
      return with.template operator()<1>();
    } else {
      switch (s.Coordinate) {
        case 1:
          return with.template operator()<1>();
        case 2:
          return with.template operator()<2>();
        default:
          return with.template operator()<3>();
      }
    }
  };
  switch (s.FunctionChoice) {
    case 1:
      return run.template operator()<1>();
    case 2:
      return run.template operator()<2>();
    case 3:
      return run.template operator()<3>();
    default:
      return run.template operator()<0>();
  }
}

template <ObjectiveFunction& kObjective>
Extended BasicDescent<kObjective>::Slope(Extended t, Extended h) {
  return WithFrozenObjective([&](auto& f_k) { return descent_internal::Slope(f_k, t, h); });
}

template <ObjectiveFunction& kObjective>
RunOutcome BasicDescent<kObjective>::ChooseScanStep() {
  SearchState& s = context_.state;
  const ParameterRow& limits = context_.table.row(s.Coordinate);
  std::optional<Real> step = Real::From((Extended{limits.second} - limits.first) / 1000);
  if (!step) return RunOutcome::kUnstorableValue;
  if (*step >= 10) step = Real::Constant(1);
  const Extended least = 100 * Extended{s.Tolerance};
  while (*step <= least) {
    std::optional<Real> larger = Real::From(*step * Extended{10});
    if (!larger) return RunOutcome::kUnstorableValue;
    // A step of 0 (equal limits) would be multiplied for ever.
    if (!(*larger > *step)) return RunOutcome::kScanStalled;
    step = larger;
  }
  s.ScanStep = *step;
  return RunOutcome::kCompleted;
}

template <ObjectiveFunction& kObjective>
bool BasicDescent<kObjective>::BracketAt(Extended a) {
  return WithFrozenObjective([&](auto& f_k) {
    Extended at_a, at_next;
    int next_sign;
    return descent_internal::IsBracket(f_k, a, descent_internal::SlopeSign(f_k, a, at_a), next_sign,
                                       at_next);
  });
}

template <ObjectiveFunction& kObjective>
RunOutcome BasicDescent<kObjective>::RefineMinimum(Real v) {
  return WithFrozenObjective([&](auto& f_k) { return Walk(f_k, v, std::nullopt); });
}

template <ObjectiveFunction& kObjective>
void BasicDescent<kObjective>::OfferMinimum(Real v) {
  WithFrozenObjective([&](auto& f_k) {
    ConsiderCandidate(f_k, v, std::nullopt);
    return 0;
  });
}

template <ObjectiveFunction& kObjective>
template <typename Fk>
RunOutcome BasicDescent<kObjective>::Walk(Fk& f_k, Real v, std::optional<Extended> known_at_v) {
  constexpr RunOutcome kUnstorable = RunOutcome::kUnstorableValue;
  SearchState& s = context_.state;
  std::optional<Real> first = Real::From(Extended{context_.table.row(4).first} / 100);
  if (!first) return kUnstorable;
  if (context_.report_progress) KeepShownIncrement();
  s.Increment = *first;
  const Extended quarter = Extended{f_k.e} / 4;
  // v stands still while the increment is below half a unit in its last
  // place, and moves on when the increment grows again (or the walk ends when
  // it shrinks to e/4). Standing still, a step depends on the increment
  // alone, so a pair (v, Increment) seen before means the walk never ends:
  // Brent's cycle test keeps one earlier pair and renews it at every power of
  // two steps. Nothing less stops a walk: a point may stand for millions of
  // steps while the increment creeps up, and then move on.
  Real cycle_v = v;
  Real cycle_increment = s.Increment;
  std::uint64_t cycle_power = 1;
  std::uint64_t cycle_length = 0;
  std::uint32_t quiet_steps = 0;
  // A step evaluates F_k at v, (v - h) + h, v - h and v + h, and no point
  // twice: (v - h) + h is v itself whenever v - h is exact, and v and v - h
  // are often points of the step before (the old v + h when the point moved
  // by the same increment, the old v when it stands still or when v - h
  // undoes the move exactly). F_k stays as it is for the whole run.
  constexpr Extended kNone = std::numeric_limits<Extended>::quiet_NaN();
  Extended last_v = known_at_v ? Extended{v} : kNone;  // the last step's v
  Extended at_last_v = known_at_v ? *known_at_v : 0;
  Extended last_ahead = kNone;  // the last step's v + h
  Extended at_last_ahead = 0;
  auto at = [&](Extended t) {
    if (descent_internal::SameBits(t, last_v)) return at_last_v;
    if (descent_internal::SameBits(t, last_ahead)) return at_last_ahead;
    return f_k(t);
  };
  SearchObserver* const observer = context_.observer;
  if (observer) observer->WalkStarted(v, s.Increment);
  while (Extended{v} + f_k.step > v && engine::fabs(Extended{s.Increment}) > quarter) {
    if (++quiet_steps == descent_internal::kQuietWalkSteps + descent_internal::kWalkPollStride) {
      quiet_steps = descent_internal::kQuietWalkSteps;
      if (context_.host.KeyWaiting()) return RunOutcome::kInterrupted;  // no candidate
    }
    const Extended h = s.Increment;
    const Extended at_v = at(v);
    const Extended back = v - h;
    const Extended back_end = back + h;
    const Extended at_back_end = descent_internal::SameBits(back_end, v) ? at_v : f_k(back_end);
    const Extended backward = (at_back_end - at(back)) / h;
    const Extended q = h / backward;
    const Extended ahead = v + h;
    const Extended at_ahead = f_k(ahead);
    const Extended forward = (at_ahead - at_v) / h;
    last_v = v;
    at_last_v = at_v;
    last_ahead = ahead;
    at_last_ahead = at_ahead;
    // A zero backward quotient makes q infinite and the increment unstorable.
    std::optional<Real> increment = Real::From(engine::fabs(q * forward));
    if (!increment) return kUnstorable;
    s.Increment = *increment;
    std::optional<Real> next = Real::From(Extended{v} + s.Increment);
    if (!next) return kUnstorable;
    v = *next;
    if (v == cycle_v && s.Increment == cycle_increment) return RunOutcome::kWalkCycle;
    if (++cycle_length == cycle_power) {
      cycle_v = v;
      cycle_increment = s.Increment;
      cycle_power *= 2;
      cycle_length = 0;
    }
    if (observer) observer->WalkStepped(v, s.Increment);
    if (context_.report_progress) Stepped<true>(v);
    s.IterationCount = WrappingIncrement(s.IterationCount);
  }
  if (observer) observer->WalkEnded(v);
  std::optional<Extended> at_end;
  if (descent_internal::SameBits(v, last_v)) at_end = at_last_v;
  if (descent_internal::SameBits(v, last_ahead)) at_end = at_last_ahead;
  ConsiderCandidate(f_k, v, at_end);
  return RunOutcome::kCompleted;
}

template <ObjectiveFunction& kObjective>
template <typename Fk>
void BasicDescent<kObjective>::ConsiderCandidate(Fk& f_k, Real v,
                                                 std::optional<Extended> known_at_v) {
  const CandidateVerdict verdict = JudgeCandidate(f_k, v, known_at_v);
  SearchState& s = context_.state;
  if (SearchObserver* observer = context_.observer) {
    // Counted as no evaluation of the search: the search itself needs no
    // value of a first candidate.
    const Extended value =
        kObjective(s.FunctionChoice, s.Coordinate == 1 ? v : s.x(1), s.Coordinate == 2 ? v : s.x(2),
                   s.Coordinate == 3 ? v : s.x(3), s.Tolerance);
    observer->CandidateOffered(v, value, verdict);
  }
  if (verdict == CandidateVerdict::kFirst || verdict == CandidateVerdict::kTaken)
    s.x(s.Coordinate) = v;
}

template <ObjectiveFunction& kObjective>
template <typename Fk>
CandidateVerdict BasicDescent<kObjective>::JudgeCandidate(Fk& f_k, Real v,
                                                          std::optional<Extended> known_at_v) {
  SearchState& s = context_.state;
  const int k = s.Coordinate;
  std::uint16_t& count = s.CandidateCount[static_cast<std::size_t>(k - 1)];
  count = static_cast<std::uint16_t>(count + 1);
  if (count == 1) return CandidateVerdict::kFirst;
  const Extended e = f_k.e;
  const Extended at_v = known_at_v ? *known_at_v : f_k(v);
  const Extended at_x = s.x(k) == v ? at_v : f_k(s.x(k));
  if (!(at_v < at_x)) return CandidateVerdict::kNotLower;
  // Slope(v, e) and Slope(v + e, e) meet at F_k(v + e).
  const Extended beyond = v + e;
  const Extended at_beyond = f_k(beyond);
  const Extended slope = (at_beyond - at_v) / e;
  if (!(-e / 5 <= slope && slope <= e / 5)) return CandidateVerdict::kNotFlat;
  if (!((f_k(beyond + e) - at_beyond) / e > 0)) return CandidateVerdict::kNotRising;
  return CandidateVerdict::kTaken;
}

template <ObjectiveFunction& kObjective>
RunOutcome BasicDescent<kObjective>::ScanCoordinate(SearchContext& context, Real start) {
  BasicDescent descent(context);
  const RunOutcome outcome = descent.Scan(start);
  if (context.observer) context.observer->RunEnded(outcome, context.state);
  return outcome;
}

template <ObjectiveFunction& kObjective>
RunOutcome BasicDescent<kObjective>::Scan(Real start) {
  if (const RunOutcome chosen = ChooseScanStep(); chosen != RunOutcome::kCompleted) return chosen;
  context_.host.FlushKeyboard();
  if (context_.report_progress) {
    progress_stride_ = std::max<std::uint32_t>(context_.host.ProgressStride(), 1);
    steps_to_ask_ = progress_stride_;
  }
  RunOutcome outcome;
  if (context_.observer) {
    context_.observer->RunStarted(context_.state, start);
    outcome = WithFrozenObjective([&](auto& f_k) { return ScanFrom<true>(f_k, start); });
  } else {
    outcome = WithFrozenObjective([&](auto& f_k) { return ScanFrom<false>(f_k, start); });
  }
  if (context_.report_progress) ReportLastStep();
  return outcome;
}

template <ObjectiveFunction& kObjective>
template <bool kObserved, typename Fk>
RunOutcome BasicDescent<kObjective>::ScanFrom(Fk& f_k, Extended a) {
  SearchHost& host = context_.host;
  // Unwatched, the loop has no batch at all.
  [[maybe_unused]] std::conditional_t<kObserved, descent_internal::ScanBatch,
                                      descent_internal::NoBatch>
      batch(context_.observer);
  // The sign of Slope(a, e) and F_k(a), when the last bracket test has
  // computed them; watched, F_k(a) is in the batch.
  int sign = descent_internal::kUnknownSign;
  Extended at_a = 0;
  // The keyboard is asked at every kScanPollStride-th position (scan.h says
  // why) and before every walk: a key that would have ended the loop at a
  // position ends it a few positions on, before any walk could change the
  // state, so the outcome is the same, and the delay is a few hundred
  // nanoseconds.
  std::uint32_t unasked = 0;  // positions passed since the keyboard was asked
  for (;;) {
    if (a > f_k.limit) break;
    const bool asked = ++unasked == kScanPollStride;
    if (asked) {
      unasked = 0;
      if (host.KeyWaiting()) break;
    }
    if (sign == descent_internal::kUnknownSign) {
      if constexpr (kObserved)
        sign = descent_internal::SlopeSign(f_k, a, batch.value());
      else
        sign = descent_internal::SlopeSign(f_k, a, at_a);
    }
    if constexpr (kObserved) batch.Add(a);
    int next_sign;
    Extended at_next;
    // Watched, F_k(a + ScanStep) goes into the next position's slot.
    bool bracket;
    if constexpr (kObserved)
      bracket = descent_internal::IsBracket(f_k, a, sign, next_sign, batch.value());
    else
      bracket = descent_internal::IsBracket(f_k, a, sign, next_sign, at_next);
    if (bracket) {
      if (!asked && host.KeyWaiting()) break;
      if constexpr (kObserved) {
        at_a = batch.last_value();
        batch.Flush();
        context_.observer->BracketFound(a);
      }
      std::optional<Real> v = descent_internal::RealFromOutOfLine(a);
      if (!v) return RunOutcome::kUnstorableValue;
      // The walk starts at a written as a real. When that is a itself, the
      // observed scan has F_k(a) for it; the plain one carries no value from
      // one position to the next (a 10-byte value through memory at every
      // step would cost more than function 2's evaluation saves), and the
      // walk evaluates F_k(a) again.
      std::optional<Extended> at_v;
      if constexpr (kObserved) {
        if (descent_internal::SameBits(*v, a)) at_v = at_a;
      }
      const RunOutcome walk = Walk(f_k, *v, at_v);
      if (walk != RunOutcome::kCompleted) return walk;
      // The next test's first slope is positive: this one's second. A walk
      // leaves F_k as it was, but no value is carried over it.
      next_sign = descent_internal::kUnknownSign;
    }
    // The next position, a + ScanStep formed as the bracket test formed it,
    // has the test's second slope for its first: the same arguments, bit for
    // bit, of the same F_k.
    sign = next_sign;
    const Extended next = a + f_k.step;
    if (!(next > a)) {  // the scan has stalled
      if constexpr (kObserved) batch.Flush();
      return RunOutcome::kScanStalled;
    }
    a = next;
    if (context_.report_progress) Stepped<false>(a);
  }
  if constexpr (kObserved) batch.Flush();
  return host.KeyWaiting() ? RunOutcome::kInterrupted : RunOutcome::kCompleted;
}

template <ObjectiveFunction& kObjective>
template <bool kWalk>
inline void BasicDescent<kObjective>::Stepped(Extended value) {
  const SearchState& s = context_.state;
  if (--steps_to_ask_ == 0) {
    steps_to_ask_ = progress_stride_;
    if (context_.host.ProgressDue()) {
      context_.host.ReportProgress(ReportOf(value, s.Increment, s.CurrentPoint, s.IterationCount));
      unreported_.pending = false;
      return;
    }
  }
  // A scan step leaves the increment as it is; the walk changes it at every
  // step. The point changes only when a walk has ended, and the scan's next
  // step follows at once (a position the scan cannot advance from is no
  // bracket), so the state's is the last step's.
  UnreportedStep& u = unreported_;
  u.pending = true;
  u.value = value;
  u.iterations = s.IterationCount;
  u.has_increment = kWalk;
  if constexpr (kWalk) u.increment = s.Increment;
}

template <ObjectiveFunction& kObjective>
void BasicDescent<kObjective>::KeepShownIncrement() {
  UnreportedStep& u = unreported_;
  if (!u.pending || u.has_increment) return;
  u.increment = context_.state.Increment;
  u.has_increment = true;
}

template <ObjectiveFunction& kObjective>
void BasicDescent<kObjective>::ReportLastStep() {
  UnreportedStep& u = unreported_;
  if (!u.pending) return;
  u.pending = false;
  const SearchState& s = context_.state;
  context_.host.ReportProgress(
      ReportOf(u.value, u.has_increment ? u.increment : s.Increment, s.CurrentPoint, u.iterations));
}

template <ObjectiveFunction& kObjective>
ProgressReport BasicDescent<kObjective>::ReportOf(Extended value, Real increment,
                                                  const std::array<Real, 3>& point,
                                                  std::int32_t iterations) const {
  const SearchState& s = context_.state;
  ProgressReport report;
  report.value = descent_internal::DisplayedValue(value);
  report.increment = increment;
  report.x1 = point[0];
  report.x2 = point[1];
  report.x3 = point[2];
  report.y = descent_internal::DisplayedValue(
      kObjective(s.FunctionChoice, point[0], point[1], point[2], s.Tolerance));
  report.start = s.SearchStart;
  report.coordinate = s.Coordinate;
  report.iterations = iterations;
  return report;
}

}  // namespace engine

#endif  // SPIRAL_ENGINE_DESCENT_INL_H_
