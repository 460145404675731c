#include "terminal/terminal_modes.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include "terminal/write_all.h"

namespace terminal {
namespace {

constexpr std::array<int, 13> kSignals = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,
                                          SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                          SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t kLeaveCapacity = 256;
// A terminal that takes no output for this long while a handler restores it
// has stopped reading (a stalled connection): the rest of the bytes is given
// up so that the program can still end.
constexpr int kRestoreWriteBoundMs = 200;
// A stack for the handlers, so that a stack overflow (SIGSEGV) still
// restores the terminal.
constexpr std::size_t kHandlerStackSize = 64 * 1024;
alignas(16) char g_handler_stack[kHandlerStackSize];

// Lock-free, so that a handler may read it (an atomic that takes a lock is
// not async-signal-safe).
static_assert(std::atomic<int>::is_always_lock_free);

// Two byte buffers that the main code fills and a handler reads: the main
// code writes only the one that the handler is not pointed at, then points
// the handler at it. The release store of the index orders the bytes and the
// length before it; the handler's acquire load sees them complete (a
// volatile index would not order the plain stores of memcpy).
template <std::size_t kCapacity>
struct HandOff {
  char bytes[2][kCapacity] = {};
  std::size_t length[2] = {0, 0};
  std::atomic<int> current{0};

  // The handler's text from now on: prefix and text, cut at kCapacity bytes.
  void Publish(std::string_view prefix, std::string_view text) {
    const int next = 1 - current.load(std::memory_order_relaxed);
    const std::size_t lead = std::min(prefix.size(), kCapacity);
    std::memcpy(bytes[next], prefix.data(), lead);
    const std::size_t copy = std::min(text.size(), kCapacity - lead);
    std::memcpy(&bytes[next][lead], text.data(), copy);
    length[next] = lead + copy;
    current.store(next, std::memory_order_release);
  }
  std::string_view Read() const {
    const int which = current.load(std::memory_order_acquire);
    return {bytes[which], length[which]};
  }
};

// What the handlers need, reachable without the instance.
struct HandlerState {
  int in_fd = -1;
  int out_fd = -1;
  bool output_is_terminal = false;
  bool has_termios = false;
  termios saved{};
  HandOff<kLeaveCapacity> leave;
  // The page in progress, for an output that is not a terminal.
  HandOff<TerminalModes::kSignalPageCapacity> page;
  int wake_write = -1;
  std::atomic<void (*)()> fatal_cleanup{nullptr};
  volatile std::sig_atomic_t resumed = 0;
  volatile std::sig_atomic_t resized = 0;
  std::array<struct sigaction, kSignals.size()> previous{};
  std::array<bool, kSignals.size()> installed{};
};

HandlerState g_state;
bool g_in_use = false;

std::int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Writes what the terminal takes within kRestoreWriteBoundMs and never blocks
// longer: the descriptor is made non-blocking for the while (and put back).
void WriteWithoutBlocking(int fd, const char* bytes, std::size_t length) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return;
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const std::int64_t deadline = NowMs() + kRestoreWriteBoundMs;
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) break;
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) break;
    pollfd out{fd, POLLOUT, 0};
    if (::poll(&out, 1, static_cast<int>(left)) == 0) break;
  }
  ::fcntl(fd, F_SETFL, flags);
}

void RestoreFromHandler() {
  const int saved_errno = errno;
  if (g_state.output_is_terminal) {
    const std::string_view leave = g_state.leave.Read();
    WriteWithoutBlocking(g_state.out_fd, leave.data(), leave.size());
  }
  // TCSANOW: draining the output first could wait for ever.
  if (g_state.has_termios) ::tcsetattr(g_state.in_fd, TCSANOW, &g_state.saved);
  errno = saved_errno;
}

void WakeMain() {
  char byte = 1;
  // The pipe is non-blocking: a full pipe already holds a wake-up.
  [[maybe_unused]] ssize_t ignored = ::write(g_state.wake_write, &byte, 1);
}

void SetDefaultAndRaise(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal_number);
}

void OnStop(int signal_number);

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time: a second signal waits until the first is done
  // (a restoring handler then ends the program before it runs).
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  ::sigaction(signal_number, &action, nullptr);
}

// TERM, HUP, INT (only from outside: Ctrl+C is a key), QUIT, PIPE (the
// reader of the output went away while the keyboard is raw), and the faults
// (ABRT, SEGV, BUS, FPE, ILL): the terminal is restored and the program dies
// of the signal, as its parent expects (a fault with its core dump).
// Into a file or a pipe, the page in progress goes out first: the screens
// before it went out when they were cleared.
void OnFatal(int signal_number) {
  // Keys typed but not read are the program's, not the shell's (a leftover
  // Up and Enter would run the last command again), as at a normal end.
  if (g_state.has_termios) ::tcflush(g_state.in_fd, TCIFLUSH);
  if (!g_state.output_is_terminal && signal_number != SIGPIPE) {
    const int saved_errno = errno;
    const std::string_view page = g_state.page.Read();
    WriteWithoutBlocking(g_state.out_fd, page.data(), page.size());
    errno = saved_errno;
  }
  RestoreFromHandler();
  if (void (*cleanup)() = g_state.fatal_cleanup.load(std::memory_order_acquire)) cleanup();
  SetDefaultAndRaise(signal_number);
}

// TSTP: restore, stop; once continued, the main code enters the modes again.
void OnStop(int signal_number) {
  int saved_errno = errno;
  RestoreFromHandler();
  SetDefaultAndRaise(signal_number);
  Install(SIGTSTP, OnStop);
  g_state.resumed = 1;
  WakeMain();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  g_state.resumed = 1;
  WakeMain();
  errno = saved_errno;
}

void OnResize(int) {
  int saved_errno = errno;
  g_state.resized = 1;
  WakeMain();
  errno = saved_errno;
}

void AppendNumber(int n, std::string& out) { out += std::to_string(n); }

}  // namespace

std::string LeaveBytes(int exit_row, int terminal_rows) {
  std::string bytes(kLeaveModes);
  bytes += "\x1b[";
  if (exit_row >= 1 && exit_row <= terminal_rows) {
    AppendNumber(exit_row, bytes);
    bytes += "H";
  } else {
    // Below the last row of the terminal: go to the last row and let one
    // line scroll, as a shell prompt after the program's output would.
    AppendNumber(terminal_rows >= 1 ? terminal_rows : 1, bytes);
    bytes += "H\r\n";
  }
  return bytes;
}

SetupFailed::SetupFailed(const char* call, int error_number)
    : std::runtime_error(std::string("terminal not set up: ") + call),
      call_(call),
      error_number_(error_number) {}

namespace {

// tcsetattr, again when a signal interrupted it.
SystemStatus SetTermios(int fd, int when, const termios& settings) {
  while (::tcsetattr(fd, when, &settings) != 0) {
    if (errno != EINTR) return SystemStatus::Failed(errno);
  }
  return {};
}

}  // namespace

TerminalModes::TerminalModes(int in_fd, int out_fd, bool output_is_terminal)
    : in_fd_(in_fd), out_fd_(out_fd), output_is_terminal_(output_is_terminal) {
  input_is_terminal_ = ::isatty(in_fd_) == 1;
  int fds[2];
  // Without the pipe a resize or a resume could not wake a wait.
  if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw SetupFailed("pipe2", errno);
  wake_read_ = fds[0];
  wake_write_ = fds[1];
}

TerminalModes::~TerminalModes() {
  Leave("");  // writes nothing, so nothing can fail to be written
  if (wake_read_ >= 0) ::close(wake_read_);
  if (wake_write_ >= 0) ::close(wake_write_);
}

void TerminalModes::Enter() {
  if (entered_ || g_in_use) return;
  g_in_use = true;
  entered_ = true;
  g_state.in_fd = in_fd_;
  g_state.out_fd = out_fd_;
  g_state.output_is_terminal = output_is_terminal_;
  g_state.wake_write = wake_write_;
  g_state.resumed = 0;
  g_state.resized = 0;
  g_state.page.Publish("", "");
  g_state.has_termios = input_is_terminal_ && ::tcgetattr(in_fd_, &g_state.saved) == 0;
  // Nothing to undo on the terminal until the caller's first frame.
  SetSignalLeaveBytes("");
  stack_t stack{};
  stack.ss_sp = g_handler_stack;
  stack.ss_size = sizeof g_handler_stack;
  // It fails only for a stack that is too small or while a handler runs on
  // it, neither of which can be the case here. Were it to fail, the handlers
  // would run on the program's own stack: they would restore at every signal
  // but a stack overflow, which is no reason to refuse the terminal.
  static_cast<void>(::sigaltstack(&stack, nullptr));
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    int signal_number = kSignals[i];
    ::sigaction(signal_number, nullptr, &g_state.previous[i]);
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (g_state.previous[i].sa_handler == SIG_IGN) continue;
    void (*handler)(int) = signal_number == SIGTSTP    ? OnStop
                           : signal_number == SIGCONT  ? OnContinue
                           : signal_number == SIGWINCH ? OnResize
                                                       : OnFatal;
    Install(signal_number, handler);
    g_state.installed[i] = true;
  }
  // Raw only once the handlers are in place, so that no signal can end the
  // program between the two with the terminal left raw.
  try {
    Reenter();
  } catch (const SetupFailed&) {
    Leave("");  // writes nothing
    throw;
  }
}

void TerminalModes::Reenter() {
  if (!entered_ || !g_state.has_termios) return;
  termios raw = g_state.saved;
  // No echo, no line editing, no flow control, CR not turned into NL (Enter
  // is 13, Ctrl+J 10). Of the keys that make signals only the suspend key
  // stays, so that Ctrl+Z stops the program as it stops every full-screen
  // program; the interrupt and quit keys are off (Ctrl+C and Ctrl+\ are
  // keys: the break check is off). Output processing stays as it was.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (const SystemStatus set = SetTermios(in_fd_, TCSANOW, raw); !set) {
    throw SetupFailed("tcsetattr", set.error_number());
  }
}

SystemStatus TerminalModes::Leave(std::string_view leave_bytes) {
  if (!entered_) return {};
  entered_ = false;
  const SystemStatus written = output_is_terminal_ ? WriteAll(out_fd_, leave_bytes) : SystemStatus();
  if (g_state.has_termios) {
    // Keys typed but not read are the program's, not the shell's: a
    // leftover Up and Enter would run the last command again.
    ::tcflush(in_fd_, TCIFLUSH);
    // A terminal that hung up (EIO) has no settings left to restore.
    const SystemStatus restored = SetTermios(in_fd_, TCSADRAIN, g_state.saved);
    restore_status_ = restored.error_number() == EIO ? SystemStatus() : restored;
  }
  for (std::size_t i = 0; i < kSignals.size(); ++i) {
    if (g_state.installed[i]) ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
    g_state.installed[i] = false;
  }
  g_state.has_termios = false;
  g_state.output_is_terminal = false;
  g_in_use = false;
  return written;
}

void TerminalModes::SetSignalLeaveBytes(std::string_view bytes) {
  // CAN first: it ends an escape sequence that the signal cut in half.
  g_state.leave.Publish(bytes.empty() ? "" : "\x18", bytes);
}

void TerminalModes::SetFatalSignalCleanup(void (*cleanup)()) {
  g_state.fatal_cleanup.store(cleanup, std::memory_order_release);
}

void TerminalModes::SetSignalPage(std::string_view text) {
  g_state.page.Publish("", text);
}

int TerminalModes::suspend_key() const {
  if (!entered_ || !g_state.has_termios || (g_state.saved.c_lflag & ISIG) == 0) return -1;
  const cc_t key = g_state.saved.c_cc[VSUSP];
  return key == _POSIX_VDISABLE ? -1 : key;
}

void TerminalModes::Suspend() {
  if (suspend_key() < 0) return;
  // As the terminal does for the suspend key: the whole foreground job stops
  // (a pipeline's other programs too).
  const pid_t group = ::tcgetpgrp(in_fd_);
  ::kill(group > 0 ? -group : 0, SIGTSTP);
}

bool TerminalModes::EventsPending() const { return g_state.resumed != 0 || g_state.resized != 0; }

TerminalEvents TerminalModes::TakeEvents() {
  TerminalEvents events;
  if (wake_read_ < 0) return events;
  char drain[64];
  while (::read(wake_read_, drain, sizeof drain) > 0) {
  }
  if (g_state.resumed != 0) {
    g_state.resumed = 0;
    events.resumed = true;
  }
  if (g_state.resized != 0) {
    g_state.resized = 0;
    events.resized = true;
  }
  return events;
}

}  // namespace terminal
