// Records a search as its observer, thinning as it goes, so that memory and
// the trace written from the record stay bounded whatever the search:
// - the objective along the line: at most kMaxLinePoints points a run;
// - each walk: its first kFullWalkSteps steps in full, then the lowest and
//   highest increment of each of up to kWalkBuckets buckets of steps;
// - a search keeps at most kSearchStepBudget walk steps in all (a search of
//   many walks gives its later walks fewer steps, or only their start and
//   end), and describes at most kMaxDescribedWalks walks (with their brackets
//   and candidates); later ones are only counted.
// So a trace stays under 2 MB whatever the search.
#ifndef SPIRAL_TRACE_SEARCH_RECORDER_H_
#define SPIRAL_TRACE_SEARCH_RECORDER_H_

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/search_observer.h"
#include "trace/search_record.h"
#include "trace/thinning.h"

namespace trace {

inline constexpr std::size_t kMaxLinePoints = 1000;
inline constexpr std::uint64_t kFullWalkSteps = 1000;
inline constexpr std::size_t kWalkBuckets = 500;
inline constexpr std::uint64_t kSearchStepBudget = 8000;
inline constexpr std::size_t kMaxDescribedWalks = 2000;

class SearchRecorder : public engine::SearchObserver {
 public:
  explicit SearchRecorder(bool effects_mode) : effects_mode_(effects_mode) {}

  // The search being recorded, or the last one once it has ended.
  const SearchRecord& record() const { return record_; }

  void SearchStarted(const engine::ParameterTable& table,
                     const engine::SearchState& state) override;
  void RunStarted(const engine::SearchState& state, Real start) override;
  void Scanned(std::span<const engine::ScanValue> values) override;
  void BracketFound(Extended a) override;
  void WalkStarted(Real v, Real increment) override;
  void WalkStepped(Real v, Real increment) override;
  void WalkEnded(Real v) override;
  void CandidateOffered(Real v, Extended value, engine::CandidateVerdict verdict) override;
  void RunEnded(engine::RunOutcome outcome, const engine::SearchState& state) override;
  void SearchEnded(engine::RunOutcome outcome, const engine::SearchState& state) override;

 protected:
  // Hands the record over (the recorder keeps an empty one).
  SearchRecord TakeRecord() { return std::move(record_); }

 private:
  void CloseWalk(bool finished, engine::RunOutcome outcome);

  bool effects_mode_;
  int searches_ = 0;
  SearchRecord record_;
  std::optional<LineThinner> line_;
  std::optional<StepThinner> steps_;
  Walk* walk_ = nullptr;  // the walk under way, when it is described
  std::size_t described_walks_ = 0;
  Extended bracket_ = 0;
  std::uint64_t budget_ = kSearchStepBudget;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace trace

#endif  // SPIRAL_TRACE_SEARCH_RECORDER_H_
