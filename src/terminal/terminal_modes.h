// The terminal's modes while the program runs, and their restoration on every
// way out: raw keyboard (no echo, no line editing, Ctrl+C a key, the suspend
// key kept; keys not yet read are discarded at every end, a signal's too),
// modified keys reported, autowrap off; signal handlers that restore before
// the program dies or stops and tell the main code about a resume or a
// resize.
//
// Handlers do only async-signal-safe work: write a byte string prepared in
// advance, tcflush and tcsetattr, re-raise, or set a flag and write to a
// self-pipe. The main code reacts to the flags (TakeEvents) where it waits or
// polls.
#ifndef SPIRAL_TERMINAL_TERMINAL_MODES_H_
#define SPIRAL_TERMINAL_TERMINAL_MODES_H_

#include <stdexcept>
#include <string>
#include <string_view>

#include "terminal/system_status.h"

namespace terminal {

// The terminal could not be put into the program's modes (a system call
// failed); the program cannot run on it and ends with its own exit code.
// A value for the program's messages to word: what() only names it.
class SetupFailed : public std::runtime_error {
 public:
  SetupFailed(const char* call, int error_number);
  const char* call() const { return call_; }
  int error_number() const { return error_number_; }

 private:
  const char* call_;
  int error_number_;
};

// Sent once at start (and again after a resume): modified keys in xterm's
// modifyOtherKeys mode 1 and the kitty keyboard protocol, autowrap off.
inline constexpr std::string_view kEnterModes = "\x1b[>4;1m\x1b[>1u\x1b[?7l";
// Undoes kEnterModes and whatever a frame left: colours reset, autowrap on,
// cursor shown. The cursor's final move is added separately.
inline constexpr std::string_view kLeaveModes = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[<u\x1b[>4m";

// The bytes that leave the terminal usable with the cursor at column 1 of
// exit_row (1-based), below the last screen; rows past the terminal's
// terminal_rows scroll one line instead. Without control sequences (output
// not a terminal) there is nothing to send.
std::string LeaveBytes(int exit_row, int terminal_rows);

struct TerminalEvents {
  bool resumed = false;  // continued after a stop: modes must be entered again
  bool resized = false;  // the window changed size
};

// One instance at a time (signal handlers reach it through a global).
class TerminalModes {
 public:
  // in_fd is put into raw mode when it is a terminal; output_is_terminal says
  // whether mode bytes go to out_fd. The descriptors stay the caller's.
  // Throws SetupFailed when the wake-up pipe cannot be made.
  TerminalModes(int in_fd, int out_fd, bool output_is_terminal);
  ~TerminalModes();
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Raw mode and signal handlers. The mode bytes are not written here: the
  // caller sends kEnterModes with its first frame and sets the leave bytes
  // then (until it does, a signal restores termios and writes nothing).
  // Throws SetupFailed when raw mode cannot be set (everything undone).
  void Enter();
  // Restores termios and the previous signal handlers after writing
  // leave_bytes (when the output is a terminal); the status is that of the
  // write, so that the caller reports a lost end as it reports any lost
  // output. Idempotent. A termios that could not be restored is kept as
  // restore_error().
  SystemStatus Leave(std::string_view leave_bytes);

  // Raw mode again after a resume (the handler for SIGTSTP restored the
  // terminal before the stop). Throws SetupFailed when it cannot be set.
  void Reenter();

  // The errno of a failed termios restore in Leave, or 0.
  int restore_error() const { return restore_status_.error_number(); }

  // What the restoring handlers write if a signal ends or stops the program
  // now; the caller keeps it in step with the screen (where the cursor goes).
  void SetSignalLeaveBytes(std::string_view bytes);
  // What the handlers of a signal that ends the program (all but PIPE, which
  // says that nobody reads) write to an output that is not a terminal: the
  // page in progress, kept in step with the screen by the caller. Cut at
  // kSignalPageCapacity bytes.
  void SetSignalPage(std::string_view text);
  static constexpr std::size_t kSignalPageCapacity = 8192;

  // Called by the handlers of a signal that ends the program once the
  // terminal is restored, from the handler itself: it must be
  // async-signal-safe. Null for none.
  static void SetFatalSignalCleanup(void (*cleanup)());

  // Descriptor that becomes readable when TakeEvents has something; poll it
  // alongside the keyboard so that a resize wakes a blocked wait.
  int wake_fd() const { return wake_read_; }
  // Events since the last call; drains the self-pipe.
  TerminalEvents TakeEvents();
  // True when TakeEvents has something to report. Reads two flags, no system
  // call, so a caller that polls in a tight loop can ask on every turn.
  bool EventsPending() const;

  // The terminal's suspend key (Ctrl+Z unless changed with stty), or -1 when
  // the terminal has none or the modes are not entered.
  int suspend_key() const;
  // Stops the foreground job as the terminal does when the suspend key is
  // typed; for the key in a form the terminal itself does not act on (the
  // kitty keyboard protocol's CSI 122;5u). Does nothing without a suspend
  // key.
  void Suspend();

 private:
  int in_fd_;
  int out_fd_;
  bool output_is_terminal_;
  bool input_is_terminal_ = false;
  bool entered_ = false;
  int wake_read_ = -1;
  int wake_write_ = -1;
  SystemStatus restore_status_;
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_TERMINAL_MODES_H_
