// What a search does, step by step, for whoever wants to see it (a trace, a
// plot). The engine calls an observer only when one is given: the scan loop
// without an observer is compiled without any call, so watching costs
// nothing when nobody watches.
#ifndef SPIRAL_ENGINE_SEARCH_OBSERVER_H_
#define SPIRAL_ENGINE_SEARCH_OBSERVER_H_

#include <cstdint>
#include <span>

#include "engine/real.h"
#include "engine/scan.h"
#include "engine/search_state.h"

namespace engine {

// Why a candidate was taken or refused, in the order of the tests.
enum class CandidateVerdict {
  kFirst,      // the coordinate's first candidate of the search: always taken
  kTaken,      // passed all three tests
  kNotLower,   // F_k(v) is not below the value at the CurrentPoint
  kNotFlat,    // its slope lies outside -e/5..e/5
  kNotRising,  // the slope one tolerance further on is not positive
};

// A scan position a and F_k(a) there, as the bracket test computed it.
struct ScanValue {
  Extended a;
  Extended value;
};

class SearchObserver {
 public:
  virtual ~SearchObserver() = default;

  // The driver's set-up is done (limits ordered, x2 = x3 = 1, Tolerance set,
  // SearchStart read); the first run follows.
  virtual void SearchStarted(const ParameterTable& table, const SearchState& state) = 0;
  // A run has chosen its ScanStep; state holds Coordinate, ScanStep, ScanLimit
  // and the CurrentPoint with x_k = start.
  virtual void RunStarted(const SearchState& state, Real start) = 0;
  // Scan positions in scan order with F_k at each, in batches (so that the
  // scan loop calls out rarely); every position up to a bracket is handed
  // out before the bracket.
  virtual void Scanned(std::span<const ScanValue> values) = 0;
  // The bracket test held at scan position a; a walk from a follows.
  virtual void BracketFound(Extended a) = 0;
  // A walk starts at v with its first increment.
  virtual void WalkStarted(Real v, Real increment) = 0;
  // One walk step has moved the point to v with the new increment.
  virtual void WalkStepped(Real v, Real increment) = 0;
  // The walk has ended at v (its candidate is offered next).
  virtual void WalkEnded(Real v) = 0;
  // v was offered as a candidate for the coordinate; value is F_k(v).
  virtual void CandidateOffered(Real v, Extended value, CandidateVerdict verdict) = 0;
  // The run answers outcome; state as the run leaves it.
  virtual void RunEnded(RunOutcome outcome, const SearchState& state) = 0;
  // The search is over: all three runs completed, or the run of
  // state.Coordinate was interrupted or failed.
  virtual void SearchEnded(RunOutcome outcome, const SearchState& state) = 0;
};

}  // namespace engine

#endif  // SPIRAL_ENGINE_SEARCH_OBSERVER_H_
