#include "terminal/presenter_output.h"

#include <sys/ioctl.h>

#include "terminal/terminal_page_writer.h"
#include "terminal/write_all.h"

namespace terminal {
namespace {

using console::kColumns;
using console::kRows;

// How often a polling caller (a search) sees its screen drawn, at most.
constexpr std::int64_t kPollingFrameMs = 16;

}  // namespace

PresenterOutput::PresenterOutput(int out_fd, ColourDepth depth, const TerminalCharset& charset,
                                 bool back_colour_erase, const MonotonicClock& clock,
                                 TerminalModes& modes)
    : out_fd_(out_fd),
      charset_(charset),
      clock_(clock),
      modes_(modes),
      presenter_(depth, &charset, back_colour_erase),
      prefix_(kEnterModes) {
  CheckSize();
}

SystemStatus PresenterOutput::Show(const console::Screen& screen) { return Present(screen); }

SystemStatus PresenterOutput::Poll(const console::Screen& screen, std::int64_t now_ms) {
  if (now_ms - last_present_ms_ < kPollingFrameMs || screen.revision() == presented_revision_) {
    return {};
  }
  return Present(screen);
}

bool PresenterOutput::FrameDue() const { return NowMs() - last_present_ms_ >= kPollingFrameMs; }

SystemStatus PresenterOutput::AfterEvents(const console::Screen& screen,
                                          const TerminalEvents& events) {
  // The stop restored the terminal's modes; whatever the shell printed
  // meanwhile is painted over.
  if (events.resumed) prefix_ = kEnterModes;
  CheckSize();
  presenter_.Invalidate();
  notice_shown_ = false;
  return Present(screen);
}

SystemStatus PresenterOutput::End(const console::Screen& screen, bool) {
  const bool drawn = presented_revision_ != ~std::uint64_t{0};
  return drawn || screen.revision() != 0 ? Present(screen) : SystemStatus();
}

std::string PresenterOutput::LeaveSequence(bool write_failed) const {
  // Nothing was ever drawn: the terminal got no modes and keeps its text.
  if (exit_row_ == 0) return {};
  // A frame cut by a failed write may have stopped inside an escape
  // sequence: CAN ends it, so that the leave sequence is read as such.
  std::string bytes = write_failed ? "\x18" : "";
  bytes += LeaveHere();
  return bytes;
}

std::string PresenterOutput::LeaveHere() const {
  return LeaveBytes(exit_row_ + row_offset_, terminal_rows_);
}

SystemStatus PresenterOutput::Write(std::string_view bytes) {
  const SystemStatus written = WriteAll(out_fd_, bytes);
  if (written) bytes_written_ += bytes.size();
  return written;
}

void PresenterOutput::CheckSize() {
  winsize size{};
  bool was_small = too_small_;
  int column_offset = 0;
  int row_offset = 0;
  if (::ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminal_rows_ = size.ws_row;
    terminal_columns_ = size.ws_col;
    too_small_ = terminal_rows_ < kRows || terminal_columns_ < kColumns;
    presenter_.SetTerminalSize(terminal_columns_, terminal_rows_);
    if (!too_small_) {
      // A larger window shows the screen in its middle.
      column_offset = (terminal_columns_ - kColumns) / 2;
      row_offset = (terminal_rows_ - kRows) / 2;
    }
  } else {
    // Size unknown (some serial lines): assume the screen fits.
    too_small_ = false;
  }
  if (row_offset != row_offset_ || column_offset != column_offset_) {
    row_offset_ = row_offset;
    column_offset_ = column_offset;
    presenter_.SetOrigin(column_offset, row_offset);
  }
  // Where a signal's end leaves the cursor depends on the height and on
  // where the screen stands.
  if (exit_row_ > 0) modes_.SetSignalLeaveBytes(LeaveHere());
  if (too_small_ || was_small) {
    notice_shown_ = false;
    presenter_.Invalidate();
  }
}

SystemStatus PresenterOutput::Present(const console::Screen& screen) {
  last_present_ms_ = NowMs();
  presented_revision_ = screen.revision();
  if (too_small_) return PresentNotice();
  frame_ = prefix_;
  prefix_.clear();
  presenter_.Frame(screen, frame_);
  if (frame_.empty()) return {};
  int exit_row = LastUsedRow(screen);
  if (screen.cursor_visible() && screen.cursor_row() > exit_row) exit_row = screen.cursor_row();
  exit_row += 1;
  if (exit_row != exit_row_) {
    exit_row_ = exit_row;
    modes_.SetSignalLeaveBytes(LeaveHere());
  }
  return Write(frame_);
}

SystemStatus PresenterOutput::PresentNotice() {
  if (notice_shown_) return {};
  frame_ = prefix_;
  prefix_.clear();
  frame_ += "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
  frame_ += charset_.FromUtf8("Увеличьте окно терминала до 80x25 (сейчас " +
                              std::to_string(terminal_columns_) + "x" +
                              std::to_string(terminal_rows_) + ")");
  if (exit_row_ == 0) {
    // The notice is the first thing drawn, modes and all: every end must
    // undo them, leaving the cursor on the line below the notice.
    exit_row_ = 2;
    modes_.SetSignalLeaveBytes(LeaveHere());
  }
  if (const SystemStatus written = Write(frame_); !written) return written;
  notice_shown_ = true;
  // The screen is painted whole once the window is large enough again.
  presenter_.Invalidate();
  return {};
}

}  // namespace terminal
