// What the stages of both modes share: the engine's host on the console, the
// clock reading and the words of a numeric failure.
#ifndef SPIRAL_DRIVER_CONSOLE_HOST_H_
#define SPIRAL_DRIVER_CONSOLE_HOST_H_

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "engine/search.h"
#include "engine/search_host.h"
#include "engine/search_state.h"

namespace driver {

// The engine's keyboard is the console's. With the panel (effects mode) its
// progress goes there, and from there to the display: a walk polls no key
// for its first 2^20 steps, and the panel must live meanwhile. The engine
// makes millions of steps a second and a frame goes out every 16 ms, so the
// engine asks whether a frame is due every kStepsBetweenLooks steps and
// builds a report only then; the last report of a run, which comes whether
// a frame is due or not, is drawn when the run has ended (ShowLastReport).
// Without the panel (plain mode) progress goes nowhere.
class ConsoleSearchHost : public engine::SearchHost {
 public:
  ConsoleSearchHost(console::Console& console, bool with_panel)
      : console_(console), with_panel_(with_panel) {}
  bool KeyWaiting() override { return console_.KeyWaiting(); }
  void FlushKeyboard() override { console_.FlushKeyboard(); }
  void ReportProgress(const engine::ProgressReport& report) override;
  bool ProgressDue() override { return with_panel_ && console_.FrameDue(); }
  // A few microseconds of steps: the clock is read once in them.
  std::uint32_t ProgressStride() override { return kStepsBetweenLooks; }
  // The panel as the last report of the search left it.
  void ShowLastReport();

  static constexpr std::uint32_t kStepsBetweenLooks = 64;

 private:
  console::Console& console_;
  bool with_panel_;
  engine::ProgressReport last_;
  bool pending_ = false;
};

// The console's time of day as the search state keeps it.
engine::ClockReading ReadClock(console::Console& console);

// The notice of a search stopped by a numeric failure (failure.outcome one of
// them, failure.coordinate 1-3): what happened and where, then what to
// change; two lines of UTF-8.
std::array<std::string, 2> NumericFailureLines(const engine::SearchOutcome& failure);

}  // namespace driver

#endif  // SPIRAL_DRIVER_CONSOLE_HOST_H_
