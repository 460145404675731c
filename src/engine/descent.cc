#include "engine/descent.h"

#include <cmath>
#include <optional>

#include "engine/objective.h"

namespace engine {
namespace {

// A stored value shown as its real, or as the extended value itself when no
// real can hold it (the display shows that in its exponent form).
Extended Shown(Extended x) {
  std::optional<Real> r = Real::From(x);
  return r ? r->value() : x;
}

}  // namespace

Extended Descent::Along(Extended t) {
  const SearchState& s = context_.state;
  Extended p[3] = {s.CurrentPoint[0], s.CurrentPoint[1], s.CurrentPoint[2]};
  p[s.Coordinate - 1] = t;
  ++evaluations_;
  return Objective(s.FunctionChoice, p[0], p[1], p[2], s.Tolerance);
}

Extended Descent::Slope(Extended t, Extended h) {
  Extended a = Along(t + h);
  Extended b = Along(t);
  return (a - b) / h;
}

bool Descent::ChooseScanStep() {
  SearchState& s = context_.state;
  const ParameterRow& limits = context_.table.row(s.Coordinate);
  std::optional<Real> step = Real::From((Extended{limits.second} - limits.first) / 1000);
  if (!step) return false;
  if (*step >= 10) step = Real::Constant(1);
  const Extended least = 100 * Extended{s.Tolerance};
  while (*step <= least) {
    std::optional<Real> larger = Real::From(*step * Extended{10});
    // A step of 0 (equal limits) would be multiplied for ever.
    if (!larger || !(*larger > *step)) return false;
    step = larger;
  }
  s.ScanStep = *step;
  return true;
}

bool Descent::BracketAt(Extended a) {
  const Extended e = context_.state.Tolerance;
  if (!(Slope(a, e) < 0)) return false;
  return Slope(a + context_.state.ScanStep, e) > 0;
}

bool Descent::RefineMinimum(Real v) {
  SearchState& s = context_.state;
  std::optional<Real> first = Real::From(Extended{context_.table.row(4).first} / 100);
  if (!first) return false;
  s.Increment = *first;
  const Extended quarter = Extended{s.Tolerance} / 4;
  while (Extended{v} + s.ScanStep > v && std::fabs(Extended{s.Increment}) > quarter) {
    const Extended h = s.Increment;
    const Extended backward = Slope(v - h, h);
    const Extended q = h / backward;
    const Extended forward = Slope(v, h);
    // A zero backward quotient makes q infinite and the increment unstorable.
    std::optional<Real> increment = Real::From(std::fabs(q * forward));
    if (!increment) return false;
    s.Increment = *increment;
    std::optional<Real> next = Real::From(Extended{v} + s.Increment);
    if (!next) return false;
    // An increment too small to move v, yet above e/4, would repeat for ever.
    if (*next == v && std::fabs(Extended{s.Increment}) > quarter) return false;
    v = *next;
    if (context_.report_progress) Report(v);
    s.IterationCount = WrappingIncrement(s.IterationCount);
  }
  OfferMinimum(v);
  return true;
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
  if (!(Along(v) < Along(s.x(k)))) return;
  const Extended slope = Slope(v, e);
  if (!(-e / 5 <= slope && slope <= e / 5)) return;
  if (!(Slope(Extended{v} + e, e) > 0)) return;
  s.x(k) = v;
}

RunOutcome Descent::Scan(Real start) {
  SearchState& s = context_.state;
  SearchHost& host = context_.host;
  if (!ChooseScanStep()) return RunOutcome::kNumericFailure;
  host.FlushKeyboard();
  Extended a = start;
  for (;;) {
    if (a > s.ScanLimit) break;
    if (host.KeyWaiting()) break;
    if (BracketAt(a)) {
      std::optional<Real> v = Real::From(a);
      if (!v || !RefineMinimum(*v)) return RunOutcome::kNumericFailure;
    }
    const Extended next = a + s.ScanStep;
    if (!(next > a)) return RunOutcome::kNumericFailure;  // the scan has stalled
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

}  // namespace engine
