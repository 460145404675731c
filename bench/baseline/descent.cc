#include "baseline/descent.h"

#include <bit>
#include <cmath>
#include <optional>

#include "engine/objective.h"

namespace baseline {

using engine::ClockReading;
using engine::Objective;
using engine::ParameterRow;
using engine::WrappingIncrement;

namespace {

// Real::From as it was: through the library's frexp and ldexp.
std::optional<Real> FromThroughLibrary(Extended x) {
  if (std::isnan(x) || std::isinf(x)) return std::nullopt;
  if (x == 0) return Real();
  int exponent = 0;
  Extended scaled = std::ldexp(std::frexp(std::fabs(x), &exponent), 40);
  Extended kept = std::floor(scaled);
  if (scaled - kept >= 0.5L) kept += 1;
  Extended magnitude = std::ldexp(kept, exponent - 40);
  if (magnitude >= engine::kRealOverflow) return std::nullopt;
  if (magnitude < engine::kRealUnderflow) return Real();
  return std::bit_cast<Real>(std::signbit(x) ? -magnitude : magnitude);
}

// A stored value shown as its real, or as the extended value itself when no
// real can hold it (the display shows that in its exponent form).
Extended Shown(Extended x) {
  std::optional<Real> r = FromThroughLibrary(x);
  return r ? r->value() : x;
}

// A walk that has taken this many steps (about half a second) may go on for
// days; from then on it polls the keyboard before every step, as the scan
// does, so that a key can end it. Shorter walks never look.
constexpr std::uint32_t kQuietWalkSteps = 1u << 20;

// The sign of the quotient d / h: -1, 0 or +1, and 0 for NaN. The bracket
// test only needs the sign of a slope. For 0 < h <= 1 the quotient has the
// sign of d and is zero, NaN or infinite exactly when d is (|d| / h >= |d|
// cannot round to zero), so the division, as dear as an evaluation of
// function 2, is skipped there.
[[gnu::always_inline]] inline int QuotientSign(Extended d, Extended h) {
  const Extended q = (h > 0 && h <= 1) ? d : d / h;
  return q < 0 ? -1 : (q > 0 ? 1 : 0);
}

}  // namespace

// Along, SlopeSign and IsBracket are inlined (into the walk's slopes and
// BracketAt; the scan loop has its own copies below, on a ScanFrame): an
// extended argument of an out-of-line call goes through the stack (stored as
// 10 bytes, read back as 8 and 2), which costs about as much as evaluating
// function 2.
template <int N>
[[gnu::always_inline]] inline Extended Descent::Along(Extended t) {
  const SearchState& s = context_.state;
  const int n = N == 0 ? s.FunctionChoice : N;
  ++evaluations_;
  // A switch rather than an indexed copy of the point keeps t off memory.
  switch (s.Coordinate) {
    case 1:
      return Objective(n, t, s.CurrentPoint[1], s.CurrentPoint[2], s.Tolerance);
    case 2:
      return Objective(n, s.CurrentPoint[0], t, s.CurrentPoint[2], s.Tolerance);
    default:
      return Objective(n, s.CurrentPoint[0], s.CurrentPoint[1], t, s.Tolerance);
  }
}

Extended Descent::Slope(Extended t, Extended h) {
  Extended a = Along<0>(t + h);
  Extended b = Along<0>(t);
  return (a - b) / h;
}

bool Descent::ChooseScanStep() {
  SearchState& s = context_.state;
  const ParameterRow& limits = context_.table.row(s.Coordinate);
  std::optional<Real> step = FromThroughLibrary((Extended{limits.second} - limits.first) / 1000);
  if (!step) return false;
  if (*step >= 10) step = Real::Constant(1);
  const Extended least = 100 * Extended{s.Tolerance};
  while (*step <= least) {
    std::optional<Real> larger = FromThroughLibrary(*step * Extended{10});
    // A step of 0 (equal limits) would be multiplied for ever.
    if (!larger || !(*larger > *step)) return false;
    step = larger;
  }
  s.ScanStep = *step;
  return true;
}

template <int N>
[[gnu::always_inline]] inline int Descent::SlopeSign(Extended t, Extended h) {
  const Extended a = Along<N>(t + h);
  const Extended b = Along<N>(t);
  return QuotientSign(a - b, h);
}

template <int N>
[[gnu::always_inline]] inline bool Descent::IsBracket(Extended a) {
  const Extended e = context_.state.Tolerance;
  if (SlopeSign<N>(a, e) >= 0) return false;
  return SlopeSign<N>(a + context_.state.ScanStep, e) > 0;
}

bool Descent::BracketAt(Extended a) { return IsBracket<0>(a); }

RunOutcome Descent::RefineMinimum(Real v) {
  constexpr RunOutcome kFailure = RunOutcome::kUnstorableValue;
  SearchState& s = context_.state;
  std::optional<Real> first = FromThroughLibrary(Extended{context_.table.row(4).first} / 100);
  if (!first) return kFailure;
  s.Increment = *first;
  const Extended quarter = Extended{s.Tolerance} / 4;
  // v stands still while the increment is below half a unit in its last
  // place, and moves on when the increment grows again (or the walk ends when
  // it shrinks to e/4). Standing still, a step depends on the increment
  // alone, so a pair (v, Increment) seen before means the walk never ends:
  // Brent's cycle test keeps one earlier pair and renews it at every power of
  // two steps.
  Real cycle_v = v;
  Real cycle_increment = s.Increment;
  std::uint64_t cycle_power = 1;
  std::uint64_t cycle_length = 0;
  std::uint32_t quiet_steps = 0;
  while (Extended{v} + s.ScanStep > v && std::fabs(Extended{s.Increment}) > quarter) {
    if (quiet_steps < kQuietWalkSteps) {
      ++quiet_steps;
    } else if (context_.host.KeyWaiting()) {
      return RunOutcome::kInterrupted;  // no candidate: the walk did not end
    }
    const Extended h = s.Increment;
    const Extended backward = Slope(v - h, h);
    const Extended q = h / backward;
    const Extended forward = Slope(v, h);
    // A zero backward quotient makes q infinite and the increment unstorable.
    std::optional<Real> increment = FromThroughLibrary(std::fabs(q * forward));
    if (!increment) return kFailure;
    s.Increment = *increment;
    std::optional<Real> next = FromThroughLibrary(Extended{v} + s.Increment);
    if (!next) return kFailure;
    v = *next;
    if (v == cycle_v && s.Increment == cycle_increment) return RunOutcome::kWalkCycle;
    if (++cycle_length == cycle_power) {
      cycle_v = v;
      cycle_increment = s.Increment;
      cycle_power *= 2;
      cycle_length = 0;
    }
    if (context_.report_progress) Report(v);
    s.IterationCount = WrappingIncrement(s.IterationCount);
  }
  OfferMinimum(v);
  return RunOutcome::kCompleted;
}

void Descent::OfferMinimum(Real v) {
  SearchState& s = context_.state;
  const int k = s.Coordinate;
  std::uint16_t& count = s.CandidateCount[static_cast<std::size_t>(k - 1)];
  count = static_cast<std::uint16_t>(count + 1);
  if (count == 1) {
    s.x(k) = v;
    return;
  }
  const Extended e = s.Tolerance;
  if (!(Along<0>(v) < Along<0>(s.x(k)))) return;
  const Extended slope = Slope(v, e);
  if (!(-e / 5 <= slope && slope <= e / 5)) return;
  if (!(Slope(Extended{v} + e, e) > 0)) return;
  s.x(k) = v;
}

RunOutcome Descent::Scan(Real start) {
  if (!ChooseScanStep()) return RunOutcome::kUnstorableValue;
  context_.host.FlushKeyboard();
  switch (context_.state.FunctionChoice) {
    case 1:
      return ScanFrom<1>(start);
    case 2:
      return ScanFrom<2>(start);
    case 3:
      return ScanFrom<3>(start);
    default:
      return ScanFrom<0>(start);
  }
}

namespace {

// What the scan loop reads at every step, held as doubles: a real is a double
// exactly (40 significant bits, binary exponents -128..126), so the values
// and every result computed from them stay as they are, and a double loads
// onto the x87 stack at a fraction of the cost of a 10-byte extended. Within
// a run nothing changes them: the walks write only Increment, IterationCount,
// the candidate counts and x_k, which F_k replaces by t, and the host only
// reads the keyboard (or draws a progress report).
struct ScanFrame {
  double x1, x2, x3;  // the CurrentPoint (x_k unused)
  double e;           // Tolerance
  double step;        // ScanStep
  double limit;       // ScanLimit

  explicit ScanFrame(const SearchState& s)
      : x1(AsDouble(s.CurrentPoint[0])),
        x2(AsDouble(s.CurrentPoint[1])),
        x3(AsDouble(s.CurrentPoint[2])),
        e(AsDouble(s.Tolerance)),
        step(AsDouble(s.ScanStep)),
        limit(AsDouble(s.ScanLimit)) {}

  static double AsDouble(Real r) { return static_cast<double>(r.value()); }
};

// F_k(t) for function N and coordinate K, from the frame. N is 0 only when
// FunctionChoice names no function, and Objective is then NaN for any n.
template <int N, int K>
[[gnu::always_inline]] inline Extended FrameAlong(const ScanFrame& f, Extended t) {
  if constexpr (K == 1) return Objective(N, t, f.x2, f.x3, f.e);
  if constexpr (K == 2) return Objective(N, f.x1, t, f.x3, f.e);
  return Objective(N, f.x1, f.x2, t, f.e);
}

// The sign of the slope, as SlopeSign.
template <int N, int K>
[[gnu::always_inline]] inline int FrameSlopeSign(const ScanFrame& f, Extended t, Extended h) {
  const Extended a = FrameAlong<N, K>(f, t + h);
  const Extended b = FrameAlong<N, K>(f, t);
  return QuotientSign(a - b, h);
}

}  // namespace

template <int N>
RunOutcome Descent::ScanFrom(Extended a) {
  switch (context_.state.Coordinate) {
    case 1:
      return ScanAlong<N, 1>(a);
    case 2:
      return ScanAlong<N, 2>(a);
    default:
      return ScanAlong<N, 3>(a);
  }
}

template <int N, int K>
RunOutcome Descent::ScanAlong(Extended a) {
  SearchHost& host = context_.host;
  const ScanFrame f(context_.state);
  for (;;) {
    if (a > f.limit) break;
    if (host.KeyWaiting()) break;
    // The bracket test, as IsBracket.
    evaluations_ += 2;
    if (FrameSlopeSign<N, K>(f, a, f.e) < 0) {
      evaluations_ += 2;
      if (FrameSlopeSign<N, K>(f, a + f.step, f.e) > 0) {
        std::optional<Real> v = FromThroughLibrary(a);
        if (!v) return RunOutcome::kUnstorableValue;
        const RunOutcome walk = RefineMinimum(*v);
        if (walk != RunOutcome::kCompleted) return walk;
      }
    }
    const Extended next = a + f.step;
    if (!(next > a)) return RunOutcome::kScanStalled;
    a = next;
    if (context_.report_progress) Report(a);
  }
  return host.KeyWaiting() ? RunOutcome::kInterrupted : RunOutcome::kCompleted;
}

void Descent::Report(Extended value) {
  const SearchState& s = context_.state;
  ProgressReport report;
  report.value = Shown(value);
  report.increment = s.Increment;
  report.x1 = s.CurrentPoint[0];
  report.x2 = s.CurrentPoint[1];
  report.x3 = s.CurrentPoint[2];
  report.y = Shown(Objective(s.FunctionChoice, s.CurrentPoint[0], s.CurrentPoint[1],
                             s.CurrentPoint[2], s.Tolerance));
  report.start = s.SearchStart;
  report.coordinate = s.Coordinate;
  report.iterations = s.IterationCount;
  context_.host.ReportProgress(report);
}

}  // namespace baseline
