// The engine's two contacts with the outside world: the keyboard (is a key
// waiting, drop waiting keys) and the progress report. The engine includes no
// console header; the driver implements this interface.
//
// A host may end a search by throwing from any of these calls: the driver's
// does when the keyboard has gone away (console::InputClosed) or the output
// can no longer be written (terminal::OutputFailed), so that the program
// ends at once instead of searching on unseen. The engine lets the exception
// pass through its loops: it holds nothing that needs undoing across a call,
// and the search state is left part-way, so whoever catches it takes no
// result from that search.
#ifndef SPIRAL_ENGINE_SEARCH_HOST_H_
#define SPIRAL_ENGINE_SEARCH_HOST_H_

#include <cstdint>

#include "engine/real.h"
#include "engine/search_state.h"

namespace engine {

// One progress report, after a scan step or a walk step. Every value has been
// written as a real, except a value that lies beyond the range of a real (y,
// and the scan position after the last step past a limit near the largest
// real): that is the extended value itself, for display only (the panel shows
// it in its exponent form).
struct ProgressReport {
  Extended value = 0;      // scan position or the walk's new point
  Extended increment = 0;  // Increment
  Extended x1 = 0, x2 = 0, x3 = 0;
  Extended y = 0;      // Objective at the CurrentPoint
  ClockReading start;  // SearchStart
  int coordinate = 0;  // 1..3
  std::int32_t iterations = 0;
};

class SearchHost {
 public:
  virtual ~SearchHost() = default;
  // True when a key press is waiting; consumes nothing.
  virtual bool KeyWaiting() = 0;
  // Drops every waiting key.
  virtual void FlushKeyboard() = 0;
  // Called with progress reports, in effects mode only: after a scan step or
  // a walk step when ProgressDue said so, and after the last step of every
  // run. A host that draws at most one frame in a while lets most steps go
  // unreported, which spares the engine building their reports.
  virtual void ReportProgress(const ProgressReport& report) = 0;
  // Whether a report made now could be drawn. Asked after every
  // ProgressStride()-th step (and with a stride of 1 after every step, as
  // the defaults do: every step is reported).
  virtual bool ProgressDue() { return true; }
  virtual std::uint32_t ProgressStride() { return 1; }
};

}  // namespace engine

#endif  // SPIRAL_ENGINE_SEARCH_HOST_H_
