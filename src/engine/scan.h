// One search run: the scan of one coordinate with its refinement walks.
#ifndef SPIRAL_ENGINE_SCAN_H_
#define SPIRAL_ENGINE_SCAN_H_

#include <cstdint>

#include "engine/real.h"
#include "engine/search_host.h"
#include "engine/search_state.h"

namespace engine {

// How a run ended. The last three are numeric failures: the search stops and
// no point of it is a result.
enum class RunOutcome {
  kCompleted,        // the scan passed ScanLimit and no key was waiting
  kInterrupted,      // a key was waiting (it stays waiting)
  kUnstorableValue,  // a value could not be stored as a real (NaN, infinite, 2^127 or more)
  kWalkCycle,        // a walk came back to a point and increment it had had: it would never end
  kScanStalled,      // the scan position no longer advanced (a + ScanStep == a)
};

constexpr bool IsNumericFailure(RunOutcome outcome) {
  return outcome == RunOutcome::kUnstorableValue || outcome == RunOutcome::kWalkCycle ||
         outcome == RunOutcome::kScanStalled;
}

class SearchObserver;

// What a run works on: the table and state owned by the driver, the host for
// keys and progress, whether progress is reported (effects mode), and who
// watches the run (nobody when null).
struct SearchContext {
  const ParameterTable& table;
  SearchState& state;
  SearchHost& host;
  bool report_progress;
  SearchObserver* observer = nullptr;
};

// Scans coordinate state.Coordinate from start to state.ScanLimit in steps of
// ScanStep (chosen anew), refining every bracket on the way. Drops waiting
// keys first, then polls the keyboard before every kScanPollStride-th
// bracket test and before every walk, once after the last scan step, and before every 16th step of a walk past its 2^20th; a
// waiting key ends the run (kInterrupted) and is left waiting. Reports progress after every scan
// step and walk step when report_progress is set. On a numeric failure no point is a result;
// state.Coordinate names the coordinate.
RunOutcome ScanCoordinate(SearchContext& context, Real start);

// A run asks the keyboard at every this-many-th scan position and before
// every walk instead of at every position: the outcome is the same (no walk
// starts after a key has arrived), and a call at every position costs a
// third of function 2's search unshown, and a tenth more shown (the
// terminal reads the clock at each).
inline constexpr std::uint32_t kScanPollStride = 16;

}  // namespace engine

#endif  // SPIRAL_ENGINE_SCAN_H_
