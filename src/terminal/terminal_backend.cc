#include "terminal/terminal_backend.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "terminal/local_time.h"
#include "terminal/presenter_output.h"
#include "terminal/text_outputs.h"

namespace terminal {
namespace {

// A polling caller looks at the keyboard's descriptor at most this often.
constexpr std::int64_t kInputPollIntervalNs = 1'000'000;
// Far enough ahead that whatever the decoder holds is complete.
constexpr std::int64_t kLongAfterMs = 1'000'000;

}  // namespace

OutputFailed::OutputFailed(int error_number)
    : std::runtime_error("output not written"), error_number_(error_number) {}

bool TermTakesControlSequences(const char* term) {
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

TerminalBackend::TerminalBackend(const console::Screen& screen, int in_fd, int out_fd,
                                 Speaker* speaker, ColourDepth depth,
                                 const TerminalOptions& options)
    : screen_(screen),
      in_fd_(in_fd),
      speaker_(speaker),
      clock_(options.clock != nullptr ? *options.clock : MonotonicClock::System()),
      output_is_terminal_(::isatty(out_fd) == 1 && options.takes_control_sequences),
      input_is_terminal_(::isatty(in_fd) == 1),
      modes_(in_fd, out_fd, output_is_terminal_),
      decoder_(input_is_terminal_ ? KeyInput::kTerminal : KeyInput::kText) {
  const TerminalCharset& charset =
      options.charset != nullptr ? *options.charset : TerminalCharset::Utf8();
  if (!charset.is_utf8()) decoder_.SetSingleByteInput(charset.high_input());
  modes_.Enter();
  // The text goes out through the teletype writer while a person types at a
  // terminal, and as pages when the input is not one.
  if (output_is_terminal_) {
    output_ = std::make_unique<PresenterOutput>(out_fd, depth, charset,
                                                options.back_colour_erase, clock_, modes_);
  } else if (input_is_terminal_) {
    output_ = std::make_unique<TeletypeOutput>(out_fd, charset);
  } else {
    output_ = std::make_unique<PageOutput>(out_fd, charset, modes_);
  }
}

TerminalBackend::~TerminalBackend() { Finish(); }

void TerminalBackend::Finish() {
  if (finished_) return;
  finishing_ = true;
  if (speaker_ != nullptr) speaker_->ToneOff();
  Check(output_->End(screen_, write_error_ != 0));
  finished_ = true;
  Check(modes_.Leave(output_->LeaveSequence(write_error_ != 0)));
}

void TerminalBackend::UpdateOutput() {
  if (!finished_) Check(output_->Show(screen_));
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

void TerminalBackend::ServiceEvents() {
  TerminalEvents events = modes_.TakeEvents();
  if (!events.resumed && !events.resized) return;
  if (events.resumed) modes_.Reenter();
  if (!finished_) Check(output_->AfterEvents(screen_, events));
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
  if (!finished_) Check(output_->Poll(screen_, now));
  return !keys_.empty();
}

void TerminalBackend::Show() {
  ServiceEvents();
  UpdateOutput();
}

bool TerminalBackend::FrameDue() { return output_->FrameDue(); }

void TerminalBackend::Refresh() {
  // A walk calls this after every step, about a million times a second: a
  // look at two flags and the clock (vDSO), no system call until a frame is
  // due.
  if (modes_.EventsPending()) ServiceEvents();
  if (!finished_) Check(output_->Poll(screen_, NowMs()));
}

int TerminalBackend::ReadKey() {
  // Whoever reads keys polls next (FlushKeyboard: KeyWaiting, ReadKey, ...
  // until nothing is left) sees the descriptor itself, not last millisecond's
  // answer.
  next_input_poll_ns_ = 0;
  // The wake pipe is drained only when a signal flag is up or the pipe itself
  // was seen readable: a key read from a pipe in bulk (a script, /dev/zero)
  // would otherwise cost a failed read(2) each.
  bool woken = false;
  for (;;) {
    if (woken || modes_.EventsPending()) ServiceEvents();
    woken = false;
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
    UpdateOutput();
    pollfd fds[2] = {{in_fd_, POLLIN, 0}, {modes_.wake_fd(), POLLIN, 0}};
    int ready = ::poll(fds, 2, decoder_.PendingTimeoutMs(now));
    if (ready <= 0) continue;  // timeout (the decoder's) or a signal
    woken = fds[1].revents != 0;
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
  if (!output_->too_small() || finished_ || wake_fd < 0) return;
  if (speaker_ != nullptr && tone_hertz_ != 0) speaker_->ToneOff();
  while (output_->too_small()) {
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
  UpdateOutput();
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

console::TimeOfDay TerminalBackend::Now() { return terminal::LocalTimeOfDay(); }

void TerminalBackend::BeforeClear() {
  if (!finished_) Check(output_->BeforeClear(screen_));
}

}  // namespace terminal
