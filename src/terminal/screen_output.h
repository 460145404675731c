// Where the backend's Screen goes: one of three outputs, chosen once at start
// (see terminal_backend.h): the terminal drawn by the presenter, text pages
// for a file or a pipe, or running text for a person at a terminal that
// cannot draw. The backend says when (before waits and key reads, while keys
// are only polled, before a clear, at the end); the output says what goes
// out. Each call returns the status of its writes; the backend turns a failure
// into the console's exceptions.
#ifndef SPIRAL_TERMINAL_SCREEN_OUTPUT_H_
#define SPIRAL_TERMINAL_SCREEN_OUTPUT_H_

#include <cstdint>
#include <string>

#include "console/screen_model.h"
#include "terminal/system_status.h"
#include "terminal/terminal_modes.h"

namespace terminal {

class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;

  // Brings the output up to date with the screen: before every wait and
  // blocking key read, and when the program shows the screen at once.
  virtual SystemStatus Show(const console::Screen& screen) = 0;
  // While keys are only polled or the display refreshed (a search, millions
  // of times a second): what may go out between two shows.
  virtual SystemStatus Poll(const console::Screen& screen, std::int64_t now_ms) = 0;
  // Whether what the screen shows now would go out (the search builds its
  // report only then).
  virtual bool FrameDue() const { return true; }
  // The screen is about to be cleared.
  virtual SystemStatus BeforeClear(const console::Screen&) { return {}; }
  // The terminal has been resumed after a stop or resized.
  virtual SystemStatus AfterEvents(const console::Screen&, const TerminalEvents&) { return {}; }
  // True while the window is too small for the screen: waits hold.
  virtual bool too_small() const { return false; }
  // The last of the screen at the program's end; a write failed before when
  // write_failed.
  virtual SystemStatus End(const console::Screen& screen, bool write_failed) = 0;
  // What leaves the terminal usable after End (for TerminalModes::Leave).
  virtual std::string LeaveSequence(bool /*write_failed*/) const { return {}; }
  // Bytes of frames and modes written so far.
  virtual std::uint64_t bytes_written() const { return 0; }
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_SCREEN_OUTPUT_H_
