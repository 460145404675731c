// The output of a terminal that takes control sequences: the diffing
// presenter draws the Screen in the middle of the window, at most every 16 ms
// while keys are only polled; while the window is too small for the screen a
// notice stands in its place. It sends the modes with its first frame and
// keeps the signal handlers' leave bytes in step with where the screen ends.
#ifndef SPIRAL_TERMINAL_PRESENTER_OUTPUT_H_
#define SPIRAL_TERMINAL_PRESENTER_OUTPUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_model.h"
#include "terminal/monotonic_clock.h"
#include "terminal/screen_output.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_presenter.h"

namespace terminal {

class PresenterOutput : public ScreenOutput {
 public:
  // out_fd stays the caller's; charset, clock and modes must outlive this.
  PresenterOutput(int out_fd, ColourDepth depth, const TerminalCharset& charset,
                  bool back_colour_erase, const MonotonicClock& clock, TerminalModes& modes);

  SystemStatus Show(const console::Screen& screen) override;
  SystemStatus Poll(const console::Screen& screen, std::int64_t now_ms) override;
  bool FrameDue() const override;
  SystemStatus AfterEvents(const console::Screen& screen, const TerminalEvents& events) override;
  bool too_small() const override { return too_small_; }
  SystemStatus End(const console::Screen& screen, bool write_failed) override;
  std::string LeaveSequence(bool write_failed) const override;
  std::uint64_t bytes_written() const override { return bytes_written_; }

 private:
  std::int64_t NowMs() const { return clock_.NowNs() / 1'000'000; }
  // Draws what changed, or the size notice; one write.
  SystemStatus Present(const console::Screen& screen);
  SystemStatus PresentNotice();
  // Reads the window's size: where the screen stands, or that it does not fit.
  void CheckSize();
  // The modes undone and the cursor below the screen, where it stands now.
  std::string LeaveHere() const;
  SystemStatus Write(std::string_view bytes);

  int out_fd_;
  const TerminalCharset& charset_;
  const MonotonicClock& clock_;
  TerminalModes& modes_;
  TerminalPresenter presenter_;
  std::string frame_;
  std::string prefix_;  // mode bytes that go out with the next frame
  bool too_small_ = false;
  bool notice_shown_ = false;
  int terminal_rows_ = console::kRows;
  int terminal_columns_ = console::kColumns;
  int exit_row_ = 0;    // screen row (1-based) for the cursor at the end; 0: none
  int row_offset_ = 0;  // rows above the screen in a taller window
  int column_offset_ = 0;
  std::int64_t last_present_ms_ = 0;
  std::uint64_t presented_revision_ = ~std::uint64_t{0};
  std::uint64_t bytes_written_ = 0;
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_PRESENTER_OUTPUT_H_
