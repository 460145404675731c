// What a trace and a plot show of one search: its set-up, and for each run
// the objective along the line, the walks with their candidates and the end.
// Long sequences are thinned as they are recorded (see search_recorder.h).
#ifndef SPIRAL_TRACE_SEARCH_RECORD_H_
#define SPIRAL_TRACE_SEARCH_RECORD_H_

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/real.h"
#include "engine/search_observer.h"
#include "engine/search_state.h"

namespace trace {

using engine::Extended;
using engine::Real;

// F_k at one scan position, as the bracket test computed it (the engine's
// own pair, so that a batch is kept by copying it whole).
using LinePoint = engine::ScanValue;

// The point and the increment after walk step n (n counts from 1).
struct WalkStep {
  std::uint64_t n = 0;
  Real v;
  Real increment;
};

struct Candidate {
  Real v;
  Extended value = 0;  // F_k(v) with the other coordinates as they stood
  engine::CandidateVerdict verdict = engine::CandidateVerdict::kFirst;
  bool taken() const {
    return verdict == engine::CandidateVerdict::kFirst ||
           verdict == engine::CandidateVerdict::kTaken;
  }
};

struct Walk {
  Extended bracket = 0;  // the scan position of the bracket
  Real start;
  Real first_increment;
  Real end;  // the last point (where a numeric failure stopped it, if so)
  Real last_increment;
  std::uint64_t steps = 0;
  bool finished = false;  // false: a key (after 2^20 steps) or a numeric failure ended it
  engine::RunOutcome stopped_by = engine::RunOutcome::kCompleted;  // when not finished
  // Steps 1..full_steps in full, then a thinned selection (in step order).
  std::vector<WalkStep> kept;
  std::uint64_t full_steps = 0;
  std::optional<Candidate> candidate;
};

struct Run {
  int coordinate = 0;
  Real scan_step;
  Real start;
  Real scan_limit;
  std::array<Real, 3> point{};  // the CurrentPoint as the run began
  std::uint64_t positions = 0;  // scan positions tested
  std::vector<LinePoint> line;  // thinned, in position order
  std::vector<Walk> walks;
  std::uint64_t walks_not_described = 0;  // beyond the search's limit
  bool started = false;                   // false: the scan step could not be chosen
  bool ended = false;
  engine::RunOutcome outcome = engine::RunOutcome::kCompleted;
  Real final_x;  // x_k as the run left it
};

struct SearchRecord {
  int number = 0;  // 1 for the first search of the program run
  bool effects_mode = false;
  int function = 0;
  engine::ParameterTable table;  // ordered
  Real tolerance;
  std::int32_t iterations_before = 0;
  std::vector<Run> runs;

  bool ended = false;
  engine::RunOutcome outcome = engine::RunOutcome::kCompleted;
  int coordinate = 0;  // the run that was interrupted or failed
  std::array<Real, 3> point{};
  Extended value = 0;  // the objective at point
  Real increment;
  std::int32_t iteration_count = 0;
  double elapsed_seconds = 0;
};

// F_k(t) along the run's line: the objective at the run's point with x_k
// replaced by t (a run changes only x_k). For what the files show beyond the
// search's own values; the search itself never calls it.
Extended ObjectiveAlong(const SearchRecord& record, const Run& run, Extended t);

// One-line text of function n's formula ("exp(x1 + x2 + x3) / ..."), UTF-8.
const char* FormulaText(int function);

}  // namespace trace

#endif  // SPIRAL_TRACE_SEARCH_RECORD_H_
