/*
 * Minimises the chosen function one coordinate at a time, working directly on the SearchState of
 * the caller's context. ReferenceSearch sets up each coordinate and calls Scan, which picks a
 * step, moves along the axis and hands each bracket to RefineMinimum; a finished walk goes to
 * OfferMinimum, which may overwrite the coordinate. F takes the other two coordinates from the
 * state, so later runs build on what earlier ones stored. Coordinate, Tolerance and ScanLimit must
 * be set before Scan.
 */
#include "support/reference_descent.h"

#include <cmath>
#include <optional>

#include "engine/objective.h"
#include "engine/search_observer.h"

namespace support {

using engine::CandidateVerdict;
using engine::Extended;
using engine::Objective;
using engine::Real;
using engine::RunOutcome;
using engine::SearchState;

namespace {

// A walk polls the keyboard before every step after this many.
constexpr std::uint64_t kQuietWalkSteps = 1u << 20;

// A value that no real can hold is passed on unrounded, so a report cannot fail a run.
Extended Shown(Extended x) {
  std::optional<Real> r = Real::From(x);
  return r ? r->value() : x;
}

}  // namespace

Extended ReferenceDescent::F(Extended t) {
  const SearchState& s = context_.state;
  // Only evaluations through F are counted; the direct Objective calls in OfferMinimum and Report
  // are not.
  ++evaluations_;
  const int k = s.Coordinate;
  return Objective(s.FunctionChoice, k == 1 ? t : Extended{s.x(1)}, k == 2 ? t : Extended{s.x(2)},
                   k == 3 ? t : Extended{s.x(3)}, s.Tolerance);
}

Extended ReferenceDescent::Slope(Extended t, Extended h) {
  const Extended a = F(t + h);
  const Extended b = F(t);
  return (a - b) / h;
}

RunOutcome ReferenceDescent::ChooseScanStep() {
  SearchState& s = context_.state;
  const engine::ParameterRow& limits = context_.table.row(s.Coordinate);
  // A thousandth of the range: limits -10..10 give 0.02. With tolerance 0.001 that is not above
  // 100 * 0.001 = 0.1, so the loop raises it to 0.2.
  std::optional<Real> step = Real::From((Extended{limits.second} - Extended{limits.first}) / 1000);
  if (!step) return RunOutcome::kUnstorableValue;
  if (Extended{*step} >= 10) step = Real::Constant(1);
  while (Extended{*step} <= 100 * Extended{s.Tolerance}) {
    std::optional<Real> larger = Real::From(Extended{*step} * 10);
    if (!larger) return RunOutcome::kUnstorableValue;
    // Equal or reversed limits give a zero or negative step, which multiplying by 10 never makes
    // larger; without this test the loop would not end.
    if (!(Extended{*larger} > Extended{*step})) return RunOutcome::kScanStalled;
    step = larger;
  }
  s.ScanStep = *step;
  return RunOutcome::kCompleted;
}

bool ReferenceDescent::BracketAt(Extended a) {
  const SearchState& s = context_.state;
  if (!(Slope(a, s.Tolerance) < 0)) return false;
  return Slope(a + Extended{s.ScanStep}, s.Tolerance) > 0;
}

RunOutcome ReferenceDescent::RefineMinimum(Real v) {
  SearchState& s = context_.state;
  engine::SearchObserver* observer = context_.observer;
  std::optional<Real> first = Real::From(Extended{context_.table.row(4).first} / 100);
  if (!first) return RunOutcome::kUnstorableValue;
  s.Increment = *first;
  const Extended e = s.Tolerance;
  Real saved_v = v;
  Real saved_increment = s.Increment;
  std::uint64_t saved_at = 0;  // steps when the pair was saved
  std::uint64_t next_save = 1;
  std::uint64_t steps = 0;
  if (observer) observer->WalkStarted(v, s.Increment);
  // Ends when the increment is at most a quarter of the tolerance (0.0000025 for 0.00001), or when
  // v is so large that adding ScanStep no longer changes it.
  while (Extended{v} + Extended{s.ScanStep} > Extended{v} &&
         engine::fabs(Extended{s.Increment}) > e / 4) {
    if (steps >= kQuietWalkSteps && context_.host.KeyWaiting()) return RunOutcome::kInterrupted;
    ++steps;
    // The new increment is |h * forward / backward|, and both slopes need the old v and h. For t^2
    // at v = -1 with h = 0.1 the slopes are -2.1 and -1.9, giving about 0.0905. The absolute value
    // keeps the walk from ever moving down.
    const Extended h = s.Increment;
    const Extended backward = Slope(Extended{v} - h, h);
    const Extended q = h / backward;
    const Extended forward = Slope(v, h);
    std::optional<Real> increment = Real::From(engine::fabs(q * forward));
    if (!increment) return RunOutcome::kUnstorableValue;
    s.Increment = *increment;
    std::optional<Real> next = Real::From(Extended{v} + Extended{s.Increment});
    if (!next) return RunOutcome::kUnstorableValue;
    v = *next;
    // Must come before the save below, or a freshly saved pair would match itself and pass for a
    // cycle.
    if (v == saved_v && s.Increment == saved_increment) return RunOutcome::kWalkCycle;
    // Saves fall at steps 1, 3, 7, 15 and so on; the doubling gaps let a cycle of any length
    // eventually fit between two saves.
    if (steps - saved_at == next_save) {
      saved_v = v;
      saved_increment = s.Increment;
      saved_at = steps;
      next_save *= 2;
    }
    if (observer) observer->WalkStepped(v, s.Increment);
    if (context_.report_progress) Report(v);
    // Counted after the report, which therefore shows the count before this step.
    s.IterationCount = engine::WrappingIncrement(s.IterationCount);
  }
  if (observer) observer->WalkEnded(v);
  OfferMinimum(v);
  return RunOutcome::kCompleted;
}

void ReferenceDescent::OfferMinimum(Real v) {
  SearchState& s = context_.state;
  const int k = s.Coordinate;
  std::uint16_t& count = s.CandidateCount[static_cast<std::size_t>(k - 1)];
  count = static_cast<std::uint16_t>(count + 1);
  const Extended e = s.Tolerance;
  // The verdict names the first test that fails, in the order lower, flat, rising. For tolerance
  // 0.00001, flat means a slope within 0.000002 of zero.
  CandidateVerdict verdict = CandidateVerdict::kTaken;
  if (count == 1) {
    verdict = CandidateVerdict::kFirst;
  } else if (!(F(v) < Objective(s.FunctionChoice, s.x(1), s.x(2), s.x(3), s.Tolerance))) {
    verdict = CandidateVerdict::kNotLower;
  } else if (const Extended slope = Slope(v, e); !(-e / 5 <= slope && slope <= e / 5)) {
    verdict = CandidateVerdict::kNotFlat;
  } else if (!(Slope(Extended{v} + e, e) > 0)) {
    verdict = CandidateVerdict::kNotRising;
  }
  if (context_.observer) {
    const Extended value = Objective(s.FunctionChoice, k == 1 ? v : s.x(1), k == 2 ? v : s.x(2),
                                     k == 3 ? v : s.x(3), s.Tolerance);
    context_.observer->CandidateOffered(v, value, verdict);
  }
  if (verdict == CandidateVerdict::kFirst || verdict == CandidateVerdict::kTaken) s.x(k) = v;
}

RunOutcome ReferenceDescent::Scan(Real start) {
  SearchState& s = context_.state;
  if (const RunOutcome chosen = ChooseScanStep(); chosen != RunOutcome::kCompleted) return chosen;
  // A key left from before the run would otherwise stop the scan at its first position.
  context_.host.FlushKeyboard();
  engine::SearchObserver* observer = context_.observer;
  if (observer) observer->RunStarted(s, start);
  Extended a = start;
  for (;;) {
    if (a > Extended{s.ScanLimit}) break;
    if (context_.host.KeyWaiting()) break;
    if (observer) {
      const engine::ScanValue scanned{a, F(a)};
      observer->Scanned({&scanned, 1});
    }
    if (BracketAt(a)) {
      if (observer) observer->BracketFound(a);
      std::optional<Real> v = Real::From(a);
      if (!v) return RunOutcome::kUnstorableValue;
      const RunOutcome walk = RefineMinimum(*v);
      if (walk != RunOutcome::kCompleted) return walk;
    }
    // The scan goes on from a, not from the walk's end, so further brackets on the axis are
    // offered too.
    const Extended next = a + Extended{s.ScanStep};
    if (!(next > a)) return RunOutcome::kScanStalled;
    a = next;
    if (context_.report_progress) Report(a);
  }
  // A key waiting once the limit is passed also counts as an interruption.
  return context_.host.KeyWaiting() ? RunOutcome::kInterrupted : RunOutcome::kCompleted;
}

void ReferenceDescent::Report(Extended value) {
  const SearchState& s = context_.state;
  engine::ProgressReport report;
  report.value = Shown(value);
  report.increment = s.Increment;
  report.x1 = s.x(1);
  report.x2 = s.x(2);
  report.x3 = s.x(3);
  // y belongs to the stored point, not to the value being reported.
  report.y = Shown(Objective(s.FunctionChoice, s.x(1), s.x(2), s.x(3), s.Tolerance));
  report.start = s.SearchStart;
  report.coordinate = s.Coordinate;
  report.iterations = s.IterationCount;
  context_.host.ReportProgress(report);
}

engine::SearchOutcome ReferenceSearch(engine::SearchContext& context,
                                      const std::function<void()>& prepared) {
  const engine::ParameterTable& table = context.table;
  SearchState& s = context.state;
  s.x(2) = s.x(3) = Real::Constant(1);
  s.Tolerance = table.row(4).second;
  if (prepared) prepared();
  if (context.observer) context.observer->SearchStarted(table, s);
  engine::SearchOutcome searched;
  for (int k = 1; k <= 3; ++k) {
    s.Coordinate = static_cast<std::uint8_t>(k);
    // Replaces the initial 1 for x2 and x3 only when their own run begins.
    s.x(k) = table.row(k).first;
    s.ScanLimit = table.row(k).second;
    const RunOutcome outcome = ReferenceDescent(context).Scan(table.row(k).first);
    // Told for failed runs too, even one that stopped in ChooseScanStep before RunStarted.
    if (context.observer) context.observer->RunEnded(outcome, s);
    if (outcome != RunOutcome::kCompleted) {
      searched = {outcome, k};
      break;
    }
  }
  if (context.observer) context.observer->SearchEnded(searched.outcome, s);
  return searched;
}

}  // namespace support
