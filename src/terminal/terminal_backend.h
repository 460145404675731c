// The console's devices on a real terminal: keys read from one file
// descriptor, the Screen model presented on another, the speaker, waits on
// the monotonic clock and the local time of day.
//
// The screen goes to one of three outputs (screen_output.h), chosen at start.
// When the output is a terminal that takes control sequences, a diffing
// presenter draws the Screen (in the middle of a larger window): before every
// wait, before every blocking key read, when asked to show it, and at most
// every 16 ms while keys are only polled or the display refreshed. While the
// window is too small for the screen, a notice stands in its place and waits
// hold until the window is large enough again (presenter_output.h). When the
// output is not a terminal that takes control sequences (a file, a pipe,
// TERM=dumb), none is written: each screen goes out as plain text when it is
// cleared and when the program ends, or, while a person types at the
// keyboard, as running text that shows each prompt and keystroke when they
// happen (text_outputs.h).
#ifndef SPIRAL_TERMINAL_TERMINAL_BACKEND_H_
#define SPIRAL_TERMINAL_TERMINAL_BACKEND_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "terminal/key_decoder.h"
#include "terminal/monotonic_clock.h"
#include "terminal/screen_output.h"
#include "terminal/speaker.h"
#include "terminal/system_status.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_presenter.h"

namespace terminal {

// Thrown by the backend when standard output cannot be written (a full disk,
// a closed descriptor, a reader gone with SIGPIPE ignored): the program's
// output is lost, which is an error of its own. A value for the program's
// messages to word: what() only names it.
class OutputFailed : public std::runtime_error {
 public:
  explicit OutputFailed(int error_number);
  int error_number() const { return error_number_; }

 private:
  int error_number_;
};

// What the environment says about the terminal, beyond its colour depth.
struct TerminalOptions {
  // False when TERM names no terminal that takes control sequences (dumb or
  // unset): the output gets text only, as a file does.
  bool takes_control_sequences = true;
  // The character set of output and input; null: UTF-8. Must outlive the
  // backend.
  const TerminalCharset* charset = nullptr;
  // The terminal erases in the current background colour (its terminfo
  // entry says bce): runs of blanks may go out as erases.
  bool back_colour_erase = false;
  // What frames, keyboard polls, the lone Escape's timeout and waits are
  // timed by; null: the system's monotonic clock. Must outlive the backend.
  // Wait sleeps until this clock has reached its end, so a clock that a test
  // moves must move meanwhile (or the test waits 0 ms only).
  const MonotonicClock* clock = nullptr;
};

// TERM=dumb and an empty or missing TERM: no control sequences.
bool TermTakesControlSequences(const char* term);

class TerminalBackend : public console::ConsoleBackend {
 public:
  // screen is the model to present; in_fd and out_fd stay the caller's;
  // speaker may be null (no tones). Enters raw mode when in_fd is a terminal
  // and installs the restoring signal handlers.
  TerminalBackend(const console::Screen& screen, int in_fd, int out_fd, Speaker* speaker,
                  ColourDepth depth, const TerminalOptions& options = {});
  // Finish().
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // The end: the last frame (or the last page of text), then the terminal as
  // it was, with the last screen left in place and the cursor below it.
  // Idempotent; nothing is drawn afterwards. Never throws: a write that
  // fails here shows in write_error().
  void Finish();

  // The errno of the first failed write to the output, or 0. A terminal
  // that hung up (EIO) is not counted: that is the end of the input.
  int write_error() const { return write_error_; }
  // The errno of a failed restore of the terminal's settings in Finish, or 0.
  int restore_error() const { return modes_.restore_error(); }

  // Polls the keyboard at most once a millisecond of monotonic time: a key
  // that arrives is reported within about 1 ms, not necessarily by the very
  // next call. The first call after ReadKey always looks.
  //
  // A keyboard that is a terminal and has gone away (it hung up: reads fail
  // or end) throws InputClosed here, from ReadKey and from Wait, so that a
  // search or an animation ends with it; input from a pipe or file that ends
  // only ends ReadKey. Every call throws OutputFailed once a write failed.
  bool KeyWaiting() override;
  int ReadKey() override;  // throws InputClosed at the end of input
  void ToneOn(int hertz) override;
  void ToneOff() override;
  // Waits ms of monotonic time after the hold behind the size notice.
  void Wait(int ms) override;
  console::TimeOfDay Now() override;
  void BeforeClear() override;
  void Show() override;
  void Refresh() override;
  bool FrameDue() override;

  // Bytes written to the output so far (frames and modes).
  std::uint64_t bytes_written() const { return output_->bytes_written(); }

 private:
  std::int64_t NowMs() const { return clock_.NowNs() / 1'000'000; }
  // Reacts to signals: resumed (modes again, repaint), resized (repaint or
  // the size notice).
  void ServiceEvents();
  // The output up to date with the screen, until the end.
  void UpdateOutput();
  // Returns once the window is large enough for the screen (at once when it
  // is); a tone sounding meanwhile pauses with the show.
  void HoldWhileTooSmall();
  // Reads what the keyboard has (after poll said so) into the key queue.
  void ReadInput(std::int64_t now_ms);
  void TakeDecoded();
  // Notes a failed write; returns quietly when the write was part of the end
  // (Finish), throws otherwise (InputClosed for a terminal that hung up,
  // OutputFailed for any other failure).
  void Check(SystemStatus written);
  // Throws InputClosed when the keyboard is a terminal that has gone.
  void ThrowIfTerminalGone() const;

  const console::Screen& screen_;
  int in_fd_;
  Speaker* speaker_;
  const MonotonicClock& clock_;
  // The output is a terminal that takes control sequences (the presenter
  // draws), where a failed write with EIO means the terminal hung up.
  bool output_is_terminal_;
  bool input_is_terminal_;
  TerminalModes modes_;
  std::unique_ptr<ScreenOutput> output_;
  KeyDecoder decoder_;
  std::vector<int> decoded_;
  std::deque<int> keys_;
  bool input_closed_ = false;
  bool finishing_ = false;
  bool finished_ = false;
  int tone_hertz_ = 0;  // the tone sounding, 0 for none
  int write_error_ = 0;
  std::int64_t next_input_poll_ns_ = 0;  // KeyWaiting polls again from here
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_TERMINAL_BACKEND_H_
