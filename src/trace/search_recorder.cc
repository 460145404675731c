/*
 * Builds one SearchRecord from the events of a running search. SearchStarted begins a fresh
 * record, each run and walk is appended to it as it starts, and SearchEnded fills in the result.
 * Two thinning helpers, line_ for the run's scan and steps_ for the current walk, limit what is
 * kept, and budget_ is shared by all walks of the search. RunStarted must precede Scanned, and
 * BracketFound its WalkStarted, because the later calls use what the earlier ones set up.
 */
#include "trace/search_recorder.h"

#include <algorithm>

#include "engine/objective.h"

namespace trace {

void SearchRecorder::SearchStarted(const engine::ParameterTable& table,
                                   const engine::SearchState& state) {
  // Discards the previous search's record, so that must have been taken by now; only the search
  // counter carries on.
  record_ = SearchRecord{};
  record_.number = ++searches_;
  record_.effects_mode = effects_mode_;
  record_.function = state.FunctionChoice;
  record_.table = table;
  record_.tolerance = state.Tolerance;
  record_.iterations_before = state.IterationCount;
  line_.reset();
  steps_.reset();
  walk_ = nullptr;
  described_walks_ = 0;
  budget_ = kSearchStepBudget;
  started_ = std::chrono::steady_clock::now();
}

void SearchRecorder::RunStarted(const engine::SearchState& state, Real start) {
  Run& run = record_.runs.emplace_back();
  run.coordinate = state.Coordinate;
  run.scan_step = state.ScanStep;
  run.start = start;
  run.scan_limit = state.ScanLimit;
  run.point = state.CurrentPoint;
  run.started = true;
  walk_ = nullptr;
  line_.emplace(start, state.ScanLimit, state.ScanStep, kMaxLinePoints);
  run.line.reserve(kMaxLinePoints);
}

void SearchRecorder::Scanned(std::span<const engine::ScanValue> values) {
  Run& run = record_.runs.back();
  // Counts every position tested, while run.line receives only the thinned selection.
  run.positions += values.size();
  line_->AddAll(values, run.line);
}

// Held until WalkStarted copies it into the walk.
void SearchRecorder::BracketFound(Extended a) { bracket_ = a; }

void SearchRecorder::WalkStarted(Real v, Real increment) {
  if (described_walks_ == kMaxDescribedWalks) {
    ++record_.runs.back().walks_not_described;
    // With no current walk, the steps, end and candidate that follow are ignored; the walk is only
    // counted.
    walk_ = nullptr;
    return;
  }
  ++described_walks_;
  // record_.runs.back() holds the walks; a walk pointer stays valid while
  // the run's vector of walks does not grow, that is until the next walk.
  Walk& walk = record_.runs.back().walks.emplace_back();
  walk.bracket = bracket_;
  // Setting the end too gives a walk without steps a valid last point.
  walk.start = walk.end = v;
  walk.first_increment = walk.last_increment = increment;
  walk_ = &walk;
  // Full steps are served first and buckets get half of what is left. If only 300 steps remain and
  // kFullWalkSteps is larger, full is 300 and there are no buckets.
  const std::uint64_t full = std::min(kFullWalkSteps, budget_);
  const std::size_t buckets =
      static_cast<std::size_t>(std::min<std::uint64_t>(kWalkBuckets, (budget_ - full) / 2));
  walk.full_steps = full;
  steps_.emplace(full, buckets);
  // Reserves the whole capacity now; CloseWalk returns the unused part.
  budget_ -= steps_->capacity();
}

void SearchRecorder::WalkStepped(Real v, Real increment) {
  if (walk_ == nullptr) return;
  Walk& walk = *walk_;
  ++walk.steps;
  // Updated even for steps the thinning drops, so an interrupted walk still knows its last point.
  walk.end = v;
  walk.last_increment = increment;
  steps_->Add(WalkStep{walk.steps, v, increment}, walk.kept);
}

void SearchRecorder::WalkEnded(Real v) {
  if (walk_ == nullptr) return;
  walk_->end = v;
  // walk_ stays set, because the candidate for this walk is offered afterwards.
  CloseWalk(true, engine::RunOutcome::kCompleted);
}

void SearchRecorder::CloseWalk(bool finished, engine::RunOutcome outcome) {
  Walk& walk = *walk_;
  // Must come before kept.size() is read below, as finishing may still change the selection.
  steps_->Finish(walk.kept);
  walk.finished = finished;
  walk.stopped_by = outcome;
  // A walk of 5 steps with 100 allowed in full reports 5.
  walk.full_steps = std::min(walk.full_steps, walk.steps);
  // What the walk did not use goes back to the search's budget.
  budget_ += steps_->capacity() - walk.kept.size();
  steps_.reset();
}

void SearchRecorder::CandidateOffered(Real v, Extended value, engine::CandidateVerdict verdict) {
  if (walk_ != nullptr) walk_->candidate = Candidate{v, value, verdict};
  walk_ = nullptr;
}

void SearchRecorder::RunEnded(engine::RunOutcome outcome, const engine::SearchState& state) {
  if (record_.runs.empty() || record_.runs.back().ended ||
      record_.runs.back().coordinate != state.Coordinate) {
    // The scan step could not be chosen: the run never started.
    Run& run = record_.runs.emplace_back();
    run.coordinate = state.Coordinate;
    run.scan_limit = state.ScanLimit;
    run.start = state.x(state.Coordinate);
    run.point = state.CurrentPoint;
  }
  Run& run = record_.runs.back();
  if (line_) line_->Finish(run.line);
  line_.reset();
  // steps_ still open means WalkEnded never came: the run's outcome is what stopped the walk.
  if (steps_) CloseWalk(false, outcome);
  walk_ = nullptr;
  run.ended = true;
  run.outcome = outcome;
  run.final_x = state.x(state.Coordinate);
}

void SearchRecorder::SearchEnded(engine::RunOutcome outcome, const engine::SearchState& state) {
  record_.ended = true;
  record_.outcome = outcome;
  record_.coordinate = state.Coordinate;
  record_.point = state.CurrentPoint;
  // Evaluated afresh at the final point, not taken from a recorded candidate.
  record_.value =
      engine::Objective(state.FunctionChoice, state.x(1), state.x(2), state.x(3), state.Tolerance);
  record_.increment = state.Increment;
  record_.iteration_count = state.IterationCount;
  record_.elapsed_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

}  // namespace trace
