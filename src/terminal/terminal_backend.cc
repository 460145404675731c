#include "terminal/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "terminal/write_all.h"

namespace terminal {
namespace {

using console::kColumns;
using console::kRows;

// How often a polling caller (a search) sees its screen drawn, at most.
constexpr std::int64_t kPollingFrameMs = 16;
// A polling caller looks at the keyboard's descriptor at most this often.
constexpr std::int64_t kInputPollIntervalNs = 1'000'000;
// Far enough ahead that whatever the decoder holds is complete.
constexpr std::int64_t kLongAfterMs = 1'000'000;

}  // namespace

OutputFailed::OutputFailed(int error_number)
    : std::runtime_error(std::string("не удалось записать вывод: ") + std::strerror(error_number)),
      error_number_(error_number) {}

bool TermTakesControlSequences(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

TerminalBackend::TerminalBackend(const console::Screen& screen, int in_fd, int out_fd,
                                 Speaker* speaker, ColourDepth depth,
                                 const TerminalOptions& options)
    : screen_(screen),
      in_fd_(in_fd),
      out_fd_(out_fd),
      speaker_(speaker),
      charset_(options.charset != nullptr ? options.charset : &TerminalCharset::Utf8()),
      clock_(options.clock != nullptr ? *options.clock : MonotonicClock::System()),
      output_is_terminal_(::isatty(out_fd) == 1 && options.takes_control_sequences),
      input_is_terminal_(::isatty(in_fd) == 1),
      teletype_(!output_is_terminal_ && input_is_terminal_),
      modes_(in_fd, out_fd, output_is_terminal_),
      presenter_(depth, charset_, options.back_colour_erase),
      page_writer_(out_fd, charset_),
      teletype_writer_(out_fd, charset_),
      decoder_(input_is_terminal_ ? KeyInput::kTerminal : KeyInput::kText) {
  if (!charset_->is_utf8()) decoder_.SetSingleByteInput(charset_->high_input());
  modes_.Enter();
  if (output_is_terminal_) {
    prefix_ = kEnterModes;
    CheckSize();
  }
}

TerminalBackend::~TerminalBackend() { Finish(); }

void TerminalBackend::Finish() {
  if (finished_) return;
  finishing_ = true;
  if (speaker_ != nullptr) speaker_->ToneOff();
  if (output_is_terminal_) {
    bool drawn = presented_revision_ != ~std::uint64_t{0};
    if (drawn || screen_.revision() != 0) Present();
    finished_ = true;
    // Nothing was ever drawn: the terminal got no modes and keeps its text.
    std::string leave;
    if (exit_row_ > 0) {
      // A frame cut by a failed write may have stopped inside an escape
      // sequence: CAN ends it, so that the leave sequence is read as such.
      if (write_error_ != 0) leave = "\x18";
      leave += LeaveHere();
    }
    Check(modes_.Leave(leave));
  } else {
    if (write_error_ == 0) {
      Check(teletype_ ? teletype_writer_.EndPage(screen_) : page_writer_.Page(screen_));
    }
    modes_.SetSignalPage("");  // written
    finished_ = true;
    Check(modes_.Leave(""));
  }
}

std::string TerminalBackend::LeaveHere() const {
  return LeaveBytes(exit_row_ + row_offset_, terminal_rows_);
}

void TerminalBackend::Write(std::string_view bytes) {
  Check(WriteAll(out_fd_, bytes));
  bytes_written_ += bytes.size();
}

void TerminalBackend::Check(SystemStatus written) {
  if (written.ok()) return;
  const int error_number = written.error_number();
  if (output_is_terminal_ && error_number == EIO) {
    // The terminal hung up: the end of its input as well, not a lost report.
    input_closed_ = true;
    if (finishing_) return;
    throw console::InputClosed();
  }
  if (write_error_ == 0) write_error_ = error_number;
  if (finishing_) return;
  throw OutputFailed(error_number);
}

void TerminalBackend::ThrowIfTerminalGone() const {
  if (input_closed_ && input_is_terminal_ && !finishing_) throw console::InputClosed();
}

void TerminalBackend::CheckSize() {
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

void TerminalBackend::ServiceEvents() {
  TerminalEvents events = modes_.TakeEvents();
  if (!events.resumed && !events.resized) return;
  if (finished_ || !output_is_terminal_) {
    if (events.resumed) modes_.Reenter();
    return;
  }
  if (events.resumed) {
    modes_.Reenter();
    // The stop restored the terminal's modes; whatever the shell printed
    // meanwhile is painted over.
    prefix_ = kEnterModes;
  }
  CheckSize();
  presenter_.Invalidate();
  notice_shown_ = false;
  Present();
}

void TerminalBackend::Present() {
  if (finished_) return;
  if (!output_is_terminal_) {
    if (teletype_) Check(teletype_writer_.Follow(screen_));
    return;
  }
  last_present_ms_ = NowMs();
  presented_revision_ = screen_.revision();
  if (too_small_) {
    if (notice_shown_) return;
    frame_ = prefix_;
    prefix_.clear();
    frame_ += "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
    frame_ += charset_->FromUtf8("Увеличьте окно терминала до 80x25 (сейчас " +
                                 std::to_string(terminal_columns_) + "x" +
                                 std::to_string(terminal_rows_) + ")");
    if (exit_row_ == 0) {
      // The notice is the first thing drawn, modes and all: every end must
      // undo them, leaving the cursor on the line below the notice.
      exit_row_ = 2;
      modes_.SetSignalLeaveBytes(LeaveHere());
    }
    Write(frame_);
    notice_shown_ = true;
    // The screen is painted whole once the window is large enough again.
    presenter_.Invalidate();
    return;
  }
  frame_ = prefix_;
  prefix_.clear();
  presenter_.Frame(screen_, frame_);
  if (frame_.empty()) return;
  int exit_row = LastUsedRow(screen_);
  if (screen_.cursor_visible() && screen_.cursor_row() > exit_row) exit_row = screen_.cursor_row();
  exit_row += 1;
  if (exit_row != exit_row_) {
    exit_row_ = exit_row;
    modes_.SetSignalLeaveBytes(LeaveHere());
  }
  Write(frame_);
}

void TerminalBackend::TakeDecoded() {
  const int suspend = modes_.suspend_key();
  for (std::size_t i = 0; i < decoded_.size(); ++i) {
    const int code = decoded_[i];
    // The suspend key reaches the program only where the terminal did not
    // act on it (under the kitty keyboard protocol it arrives as CSI
    // 122;5u): the program stops itself, as the terminal would have.
    const bool scan_code = i > 0 && decoded_[i - 1] == console::kExtendedPrefix;
    if (code == suspend && !scan_code) {
      modes_.Suspend();
      continue;
    }
    keys_.push_back(code);
  }
  decoded_.clear();
}

void TerminalBackend::ReadInput(std::int64_t now_ms) {
  char bytes[4096];
  ssize_t count = ::read(in_fd_, bytes, sizeof bytes);
  if (count > 0) {
    decoder_.Push(std::string_view(bytes, static_cast<std::size_t>(count)), now_ms, decoded_);
    TakeDecoded();
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    // End of a pipe or file, or a terminal that hung up (EIO).
    input_closed_ = true;
  }
}

bool TerminalBackend::KeyWaiting() {
  // A search calls this once per scan step, millions of times a second: the
  // common path makes no system call (the clock is read through the vDSO,
  // the signal flags from memory) and the keyboard is polled at most once a
  // millisecond, which no typist can tell from at once.
  if (modes_.EventsPending()) ServiceEvents();
  const std::int64_t now_ns = clock_.NowNs();
  const std::int64_t now = now_ns / 1'000'000;
  if (keys_.empty() && !input_closed_ && now_ns >= next_input_poll_ns_) {
    next_input_poll_ns_ = now_ns + kInputPollIntervalNs;
    pollfd input{in_fd_, POLLIN, 0};
    if (::poll(&input, 1, 0) > 0) {
      if ((input.revents & POLLNVAL) != 0) {
        input_closed_ = true;
      } else {
        ReadInput(now);
      }
    }
  }
  // A search at a closed window would otherwise run on unseen.
  ThrowIfTerminalGone();
  if (keys_.empty()) {
    // A lone Escape becomes a key once its timeout has passed.
    decoder_.Tick(input_closed_ ? now + kLongAfterMs : now, decoded_);
    TakeDecoded();
  }
  if (output_is_terminal_) {
    PresentWhenDue(now);
  } else {
    KeepSignalPage();
  }
  return !keys_.empty();
}

void TerminalBackend::PresentWhenDue(std::int64_t now_ms) {
  if (output_is_terminal_ && now_ms - last_present_ms_ >= kPollingFrameMs &&
      screen_.revision() != presented_revision_) {
    Present();
  }
}

void TerminalBackend::Show() {
  ServiceEvents();
  KeepSignalPage();
  Present();
}

bool TerminalBackend::FrameDue() {
  return !output_is_terminal_ || NowMs() - last_present_ms_ >= kPollingFrameMs;
}

void TerminalBackend::Refresh() {
  // A walk calls this after every step, about a million times a second: a
  // look at two flags and the clock (vDSO), no system call until a frame is
  // due.
  if (modes_.EventsPending()) ServiceEvents();
  PresentWhenDue(NowMs());
}

int TerminalBackend::ReadKey() {
  // Whoever reads keys polls next (FlushKeyboard: KeyWaiting, ReadKey, ...
  // until nothing is left) sees the descriptor itself, not last millisecond's
  // answer.
  next_input_poll_ns_ = 0;
  for (;;) {
    ServiceEvents();
    if (!keys_.empty()) {
      int code = keys_.front();
      keys_.pop_front();
      return code;
    }
    std::int64_t now = NowMs();
    decoder_.Tick(input_closed_ ? now + kLongAfterMs : now, decoded_);
    TakeDecoded();
    if (!keys_.empty()) continue;
    if (input_closed_) throw console::InputClosed();
    KeepSignalPage();
    Present();
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {modes_.wake_fd(), POLLIN, 0}};
    int ready = ::poll(fds, 2, decoder_.PendingTimeoutMs(now));
    if (ready <= 0) continue;  // timeout (the decoder's) or a signal
    if ((fds[0].revents & POLLNVAL) != 0) {
      input_closed_ = true;
    } else if (fds[0].revents != 0) {
      ReadInput(NowMs());
    }
  }
}

void TerminalBackend::ToneOn(int hertz) {
  tone_hertz_ = hertz;
  if (speaker_ != nullptr) speaker_->ToneOn(hertz);
}

void TerminalBackend::ToneOff() {
  tone_hertz_ = 0;
  if (speaker_ != nullptr) speaker_->ToneOff();
}

void TerminalBackend::HoldWhileTooSmall() {
  const int wake_fd = modes_.wake_fd();
  if (!too_small_ || finished_ || wake_fd < 0) return;
  if (speaker_ != nullptr && tone_hertz_ != 0) speaker_->ToneOff();
  while (too_small_) {
    // A resize wakes this; the next frame is the whole screen or the notice
    // with the new size. A terminal that hangs up ends the hold, as it ends
    // a wait (its keys wait meanwhile).
    pollfd fds[2] = {{wake_fd, POLLIN, 0}, {input_is_terminal_ ? in_fd_ : -1, 0, 0}};
    if (::poll(fds, 2, -1) <= 0) continue;
    if (fds[1].revents != 0) {
      input_closed_ = true;
      ThrowIfTerminalGone();
    }
    ServiceEvents();
  }
  if (speaker_ != nullptr && tone_hertz_ != 0) speaker_->ToneOn(tone_hertz_);
}

void TerminalBackend::Wait(int ms) {
  ThrowIfTerminalGone();
  ServiceEvents();
  KeepSignalPage();
  Present();
  if (ms <= 0) return;
  // An animation or a pause behind the size notice would run on unseen.
  HoldWhileTooSmall();
  std::int64_t deadline = clock_.NowNs() + static_cast<std::int64_t>(ms) * 1'000'000;
  for (;;) {
    std::int64_t remaining = deadline - clock_.NowNs();
    if (remaining <= 0) return;
    timespec timeout{static_cast<time_t>(remaining / 1'000'000'000),
                     static_cast<long>(remaining % 1'000'000'000)};
    // Sleeps on the monotonic clock; a resize or resume wakes it early to
    // repaint, then it sleeps on until the deadline. A keyboard that is a
    // terminal is watched for its hangup only (no events asked: POLLHUP and
    // POLLERR come regardless); its keys wait. Negative descriptors are
    // skipped by ppoll.
    pollfd fds[2] = {{modes_.wake_fd(), POLLIN, 0}, {input_is_terminal_ ? in_fd_ : -1, 0, 0}};
    if (::ppoll(fds, 2, &timeout, nullptr) <= 0) continue;
    if (fds[1].revents != 0) {
      input_closed_ = true;
      ThrowIfTerminalGone();
    }
    if (fds[0].revents != 0) ServiceEvents();
  }
}

console::TimeOfDay TerminalBackend::Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return console::TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                            static_cast<int>(now.tv_nsec / 10'000'000)};
}

void TerminalBackend::BeforeClear() {
  if (output_is_terminal_ || finished_) return;
  // The page goes out now; a signal before the next one is kept writes none.
  modes_.SetSignalPage("");
  signal_page_revision_ = ~std::uint64_t{0};
  Check(teletype_ ? teletype_writer_.EndPage(screen_) : page_writer_.Page(screen_));
}

void TerminalBackend::KeepSignalPage() {
  // Running text has gone out already: a signal has nothing left to write.
  if (output_is_terminal_ || teletype_ || finished_ ||
      screen_.revision() == signal_page_revision_) {
    return;
  }
  signal_page_revision_ = screen_.revision();
  modes_.SetSignalPage(page_writer_.PendingPage(screen_));
}

}  // namespace terminal
