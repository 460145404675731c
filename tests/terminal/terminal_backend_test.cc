// The terminal backend over real descriptors: pipes (scripted input, output
// to a file) and a pseudo-terminal (raw mode, the modes and their undoing,
// the size notice and the repaint after a resize). Its pacing (frames,
// keyboard polls, the lone Escape) runs on a clock the tests move; the real
// clock is left to bounds that hold on a loaded machine.
#include "terminal/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/screen_model.h"

namespace terminal {
namespace {

struct Pipe {
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      read_end = fds[0];
      write_end = fds[1];
    }
  }
  ~Pipe() {
    CloseWrite();
    if (read_end >= 0) close(read_end);
  }
  void CloseWrite() {
    if (write_end >= 0) close(write_end);
    write_end = -1;
  }
  void Write(std::string_view bytes) const {
    ASSERT_EQ(write(write_end, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int read_end = -1;
  int write_end = -1;
};

// Everything readable on fd, waiting up to wait_ms for more after each part.
std::string Drain(int fd, int wait_ms = 50) {
  std::string text;
  char buffer[4096];
  pollfd ready{fd, POLLIN, 0};
  while (poll(&ready, 1, wait_ms) > 0 && (ready.revents & POLLIN) != 0) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count <= 0) break;
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text;
}

// Reads from fd until text has arrived or limit_ms passed: a pseudo-terminal
// hands on what was written to it a little later, later still under load.
std::string ReadUntil(int fd, std::string_view text, int limit_ms = 5000) {
  std::string read_so_far;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  while (read_so_far.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
    read_so_far += Drain(fd, 10);
  }
  return read_so_far;
}

// True once fd has something to read, within 5 s (it is not taken).
bool Readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, 5000) == 1;
}

// A monotonic clock that stands still until the test moves it.
class ManualClock final : public MonotonicClock {
 public:
  std::int64_t NowNs() const override { return now_ns_; }
  void Advance(std::chrono::nanoseconds by) { now_ns_ += by.count(); }

 private:
  std::int64_t now_ns_ = 1'000'000'000;
};

TerminalOptions Timed(const MonotonicClock& clock) {
  TerminalOptions options;
  options.clock = &clock;
  return options;
}

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Calls KeyWaiting in a tight loop, as a search does, until it reports a key
// or limit passes; the time it took.
std::chrono::microseconds SpinUntilKey(TerminalBackend& backend,
                                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto start = std::chrono::steady_clock::now();
  while (!backend.KeyWaiting() && std::chrono::steady_clock::now() - start < limit) {
  }
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start);
}

TEST(TerminalBackend, PipedBytesArriveAsKeysAndTheirEndClosesTheInput) {
  Pipe input;
  Pipe output;
  console::Screen screen;
  TerminalBackend backend(screen, input.read_end, output.write_end, nullptr, ColourDepth::kSixteen);
  EXPECT_FALSE(backend.KeyWaiting());
  input.Write("7\r\n\x03");
  EXPECT_LT(SpinUntilKey(backend), std::chrono::seconds(5));
  for (int code : {55, 13, 3}) EXPECT_EQ(backend.ReadKey(), code);
  EXPECT_FALSE(backend.KeyWaiting());

  // Piped input is text: an Escape is a key of its own, never the start of
  // a sequence that swallows the answers after it (ESC ] and ESC P wait for
  // an end that never comes; ESC [ A would be an arrow).
  input.Write("\x1b]0;1\r\x1bP2\r\x1b[A\r");
  for (int code :
       std::initializer_list<int>{27, ']', '0', ';', '1', 13, 27, 'P', '2', 13, 27, '[', 'A', 13}) {
    EXPECT_EQ(backend.ReadKey(), code);
  }

  // A lone Escape just before the end is still a key; then nothing is.
  input.Write("\x1b");
  input.CloseWrite();
  EXPECT_EQ(backend.ReadKey(), 27);
  EXPECT_FALSE(backend.KeyWaiting());  // polling never throws
  EXPECT_THROW(backend.ReadKey(), console::InputClosed);
  EXPECT_THROW(backend.ReadKey(), console::InputClosed);
}

TEST(TerminalBackend, OutputThatIsNotATerminalGetsPlainTextPages) {
  Pipe input;
  Pipe output;
  console::Screen screen;
  {
    TerminalBackend backend(screen, input.read_end, output.write_end, nullptr,
                            ColourDepth::kSixteen);
    console::Console console(backend, screen);
    console.ClearScreen();  // blank: no page
    console.SetInk(14);
    console.SetBackground(1);
    console.WriteText(console::ToCp866("Введите номер функции: "));
    console.WriteInteger(2);
    console.Wait(0);
    console.ClearScreen();
    console.MoveCursor(3, 2);
    console.WriteText(console::ToCp866("Процесс прерван!!!"));
    console.HideCursor();
    input.Write(" ");
    console.ReadKey();  // the program's last key: the final page follows
  }
  std::string text = Drain(output.read_end);
  EXPECT_EQ(text, "Введите номер функции: 2\n\f\n\n  Процесс прерван!!!\n");
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

// Into a file or a pipe, a signal that ends the program writes the page in
// progress (the pages before it went out at their clears), and only once.
TEST(TerminalBackend, SignalIntoAPipeWritesThePageInProgress) {
  struct Case {
    const char* name;
    bool second_page_shown;  // the program looked at its keys or waited since
    const char* text;
  } cases[] = {
      {"page in progress", true, "first\n\f\n  second\n"},
      {"just cleared", false, "first\n"},
  };
  for (const Case& c : cases) {
    Pipe input;
    Pipe output;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      console::Screen screen;
      TerminalBackend backend(screen, input.read_end, output.write_end, nullptr,
                              ColourDepth::kSixteen);
      console::Console console(backend, screen);
      console.WriteText("first");
      console.Wait(0);
      console.ClearScreen();
      console.MoveCursor(3, 1);
      console.WriteText("second");
      if (c.second_page_shown) console.Show();
      raise(SIGTERM);
      _exit(0);
    }
    output.CloseWrite();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << c.name;
    EXPECT_EQ(Drain(output.read_end), c.text) << c.name;
  }
}

TEST(TerminalBackend, WaitBlocksForItsTimeOnTheMonotonicClock) {
  Pipe input;
  Pipe output;
  console::Screen screen;
  TerminalBackend backend(screen, input.read_end, output.write_end, nullptr, ColourDepth::kSixteen);
  auto start = std::chrono::steady_clock::now();
  backend.Wait(0);
  auto after_zero = std::chrono::steady_clock::now();
  backend.Wait(30);
  auto after_wait = std::chrono::steady_clock::now();
  // The lower bound is exact; the upper ones only tell a wait from a hang.
  EXPECT_LT(after_zero - start, std::chrono::milliseconds(500));
  EXPECT_GE(after_wait - after_zero, std::chrono::milliseconds(30));
  EXPECT_LT(after_wait - after_zero, std::chrono::milliseconds(1000));
  console::TimeOfDay now = backend.Now();
  EXPECT_TRUE(now.hour >= 0 && now.hour < 24 && now.minute < 60 && now.second < 61 &&
              now.hundredths >= 0 && now.hundredths < 100);
}

// A report that cannot be written is an error, not a silent loss: the page
// written when a screen is cleared throws, the end records it.
TEST(TerminalBackend, OutputThatCannotBeWrittenFails) {
  Pipe input;
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  console::Screen screen;
  {
    TerminalBackend backend(screen, input.read_end, full, nullptr, ColourDepth::kSixteen);
    console::Console console(backend, screen);
    console.WriteText("report");
    try {
      console.ClearScreen();
      ADD_FAILURE() << "the lost page went unnoticed";
    } catch (const OutputFailed& error) {
      EXPECT_EQ(error.error_number(), ENOSPC);
    }
    console.WriteText("last page");
    backend.Finish();  // never throws
    EXPECT_EQ(backend.write_error(), ENOSPC);
  }
  close(full);
}

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  void Resize(int columns, int rows) const {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  int master_ = -1;
  int slave_ = -1;
  termios original_{};
};

TEST_F(PseudoTerminal, RawWhileRunningAndEverythingUndoneAtTheEnd) {
  console::Screen screen;
  std::string shown;
  {
    TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
    termios raw{};
    ASSERT_EQ(tcgetattr(slave_, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    // The suspend key stays; the interrupt and quit keys are keys.
    EXPECT_NE(raw.c_lflag & ISIG, 0u);
    EXPECT_EQ(raw.c_cc[VSUSP], original_.c_cc[VSUSP]);
    EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);

    console::Console console(backend, screen);
    console.MoveCursor(1, 3);
    console.WriteText("prompt: ");
    // Ctrl+C is a key, Ctrl+J and Enter stay apart.
    ASSERT_EQ(write(master_, "\x03\n\r", 3), 3);
    EXPECT_EQ(console.ReadKey(), 3);
    EXPECT_EQ(console.ReadKey(), 10);
    EXPECT_EQ(console.ReadKey(), 13);
    shown = Drain(master_);
    EXPECT_EQ(shown.find(kEnterModes), 0u);
    EXPECT_NE(shown.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(shown.find("prompt:"), std::string::npos);

    console.WriteText("more");
    backend.Finish();
    backend.Finish();
  }
  std::string ending = Drain(master_);
  // The last frame, then the modes undone and the cursor below the text
  // (the screen stands two rows down in the middle of the 30-row window).
  std::size_t leave = ending.find(LeaveBytes(4 + 2, 30));
  ASSERT_NE(leave, std::string::npos) << ending;
  EXPECT_LT(ending.find("more"), leave);
  EXPECT_EQ(ending.find("\x1b[2J"), std::string::npos);
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, original_.c_lflag);
  EXPECT_EQ(after.c_iflag, original_.c_iflag);
  EXPECT_EQ(after.c_oflag, original_.c_oflag);
  EXPECT_EQ(after.c_cc[VMIN], original_.c_cc[VMIN]);
}

// The terminal hangs up (its window closed, SIGHUP ignored): a search that
// polls and a wait both end at once, as a key read does.
TEST(TerminalBackendHangUp, EndsPollingAndWaiting) {
  for (bool waiting : {false, true}) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    console::Screen screen;
    TerminalBackend backend(screen, slave, slave, nullptr, ColourDepth::kSixteen);
    console::Console console(backend, screen);
    console.WriteText("searching");
    console.Wait(0);
    close(master);
    const auto start = std::chrono::steady_clock::now();
    if (waiting) {
      EXPECT_THROW(console.Wait(20'000), console::InputClosed);
    } else {
      EXPECT_THROW(SpinUntilKey(backend, std::chrono::seconds(20)), console::InputClosed);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << waiting;
    // Every later poll says the same; the end is quiet.
    EXPECT_THROW(console.KeyWaiting(), console::InputClosed);
    backend.Finish();
    EXPECT_EQ(backend.write_error(), 0);
    close(slave);
  }
}

// While a search polls, a changed screen goes out once the last frame is
// 16 ms old, and an unchanged one never.
TEST_F(PseudoTerminal, PollingDrawsAtMostEvery16Ms) {
  ManualClock clock;
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen, Timed(clock));
  console::Console console(backend, screen);
  console.Wait(0);
  const std::uint64_t drawn = backend.bytes_written();
  console.WriteText("step-1");
  clock.Advance(microseconds(15'999));
  EXPECT_FALSE(console.KeyWaiting());
  EXPECT_EQ(backend.bytes_written(), drawn) << "drawn before the frame was due";
  clock.Advance(microseconds(1));
  EXPECT_FALSE(console.KeyWaiting());
  const std::uint64_t redrawn = backend.bytes_written();
  EXPECT_GT(redrawn, drawn) << "not drawn once due";
  EXPECT_NE(ReadUntil(master_, "step-1").find("step-1"), std::string::npos);
  clock.Advance(milliseconds(100));
  EXPECT_FALSE(console.KeyWaiting());
  EXPECT_EQ(backend.bytes_written(), redrawn) << "nothing changed, yet something was sent";
  backend.Finish();
  Drain(master_);
}

// A search that reports its progress draws through Refresh: a changed
// screen goes out once the last frame is 16 ms old, and FrameDue says when
// that is, so that the panel is drawn only then. Show draws at once.
TEST_F(PseudoTerminal, RefreshDrawsAtMostEvery16MsAndShowAtOnce) {
  ManualClock clock;
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen, Timed(clock));
  console::Console console(backend, screen);
  console.Show();
  std::uint64_t drawn = backend.bytes_written();
  console.WriteText("step-1");
  clock.Advance(microseconds(15'999));
  EXPECT_FALSE(console.FrameDue());
  console.Refresh();
  EXPECT_EQ(backend.bytes_written(), drawn) << "drawn before the frame was due";
  clock.Advance(microseconds(1));
  EXPECT_TRUE(console.FrameDue());
  console.Refresh();
  EXPECT_GT(backend.bytes_written(), drawn);
  EXPECT_FALSE(console.FrameDue());
  console.WriteText("step-2");
  drawn = backend.bytes_written();
  console.Show();
  EXPECT_GT(backend.bytes_written(), drawn) << "Show waited for the frame";
  EXPECT_NE(ReadUntil(master_, "step-2").find("step-2"), std::string::npos);
  drawn = backend.bytes_written();
  clock.Advance(milliseconds(100));
  console.Refresh();
  EXPECT_EQ(backend.bytes_written(), drawn) << "nothing changed, yet something was sent";
  backend.Finish();
  Drain(master_);
}

// Behind the size notice a wait does not run: it begins once the window is
// large enough again (a resize wakes it), so no animation plays unseen.
TEST_F(PseudoTerminal, WaitsHoldWhileTheWindowIsTooSmall) {
  Resize(60, 20);
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
  console::Console console(backend, screen);
  console.WriteText("picture");
  // Taken before the thread starts: the 300 ms run from here, however late
  // this thread is scheduled again.
  auto start = std::chrono::steady_clock::now();
  std::thread enlarge([this] {
    usleep(300'000);
    Resize(80, 25);
    kill(getpid(), SIGWINCH);
  });
  console.Wait(50);
  auto waited = std::chrono::steady_clock::now() - start;
  enlarge.join();
  EXPECT_GE(waited, std::chrono::milliseconds(300 + 50));
  EXPECT_LT(waited, std::chrono::milliseconds(5000));
  std::string shown = Drain(master_);
  const std::size_t notice = shown.find("Увеличьте окно терминала до 80x25");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_NE(shown.find("picture", notice), std::string::npos);  // painted once large enough
  backend.Finish();
  Drain(master_);
}

// A search polls millions of times a second; the keyboard is looked at once
// a millisecond, so a key typed is seen within one, and a reader that took a
// key looks at once on its next poll.
TEST_F(PseudoTerminal, PollingLooksAtTheKeyboardOnceAMillisecond) {
  ManualClock clock;
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen, Timed(clock));
  EXPECT_FALSE(backend.KeyWaiting());  // looked: nothing yet
  ASSERT_EQ(write(master_, "k", 1), 1);
  ASSERT_TRUE(Readable(slave_));
  clock.Advance(microseconds(999));
  EXPECT_FALSE(backend.KeyWaiting()) << "looked again within the millisecond";
  clock.Advance(microseconds(1));
  EXPECT_TRUE(backend.KeyWaiting());
  EXPECT_EQ(backend.ReadKey(), 'k');
  ASSERT_EQ(write(master_, "j", 1), 1);
  ASSERT_TRUE(Readable(slave_));
  EXPECT_TRUE(backend.KeyWaiting()) << "the poll after a key read did not look";
  EXPECT_EQ(backend.ReadKey(), 'j');
  backend.Finish();
  Drain(master_);
}

// A lone Escape is a key once 40 ms have passed since it arrived; the rest
// of a sequence that comes sooner makes the whole sequence one key.
TEST_F(PseudoTerminal, ALoneEscapeBecomesAKeyAfter40Ms) {
  ManualClock clock;
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen, Timed(clock));
  ASSERT_EQ(write(master_, "\x1b", 1), 1);
  ASSERT_TRUE(Readable(slave_));
  EXPECT_FALSE(backend.KeyWaiting());  // read: the Escape waits for more
  clock.Advance(microseconds(39'999));
  EXPECT_FALSE(backend.KeyWaiting());
  clock.Advance(microseconds(1));
  ASSERT_TRUE(backend.KeyWaiting());
  EXPECT_EQ(backend.ReadKey(), 27);

  ASSERT_EQ(write(master_, "\x1b", 1), 1);
  ASSERT_TRUE(Readable(slave_));
  EXPECT_FALSE(backend.KeyWaiting());
  clock.Advance(microseconds(39'999));
  ASSERT_EQ(write(master_, "[A", 2), 2);
  ASSERT_TRUE(Readable(slave_));
  ASSERT_TRUE(backend.KeyWaiting());
  EXPECT_EQ(backend.ReadKey(), console::kExtendedPrefix);
  EXPECT_EQ(backend.ReadKey(), 72);  // Up
  clock.Advance(milliseconds(100));
  EXPECT_FALSE(backend.KeyWaiting());
  backend.Finish();
  Drain(master_);
}

// The same on the real clock, with a bound that holds on a loaded machine:
// a key typed while a search polls is seen long before anyone could tell.
TEST_F(PseudoTerminal, AKeyTypedDuringPollingIsSeenPromptly) {
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
  std::vector<std::chrono::microseconds> delays;
  for (int trial = 0; trial < 5; ++trial) {
    SpinUntilKey(backend, std::chrono::milliseconds(3));
    EXPECT_FALSE(backend.KeyWaiting());
    ASSERT_EQ(write(master_, "k", 1), 1);
    delays.push_back(SpinUntilKey(backend));
    EXPECT_EQ(backend.ReadKey(), 'k');
  }
  std::sort(delays.begin(), delays.end());
  EXPECT_LT(delays[delays.size() / 2], std::chrono::milliseconds(100));
  backend.Finish();
  Drain(master_);
}

// Flushing the keyboard (KeyWaiting, ReadKey, ... until no key is left) must
// see what arrived after the last poll, not a millisecond-old answer.
TEST_F(PseudoTerminal, FlushingTheKeyboardTakesKeysThatArrivedSinceThePoll) {
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
  console::Console console(backend, screen);
  ASSERT_EQ(write(master_, "a", 1), 1);
  ASSERT_LT(SpinUntilKey(backend), std::chrono::seconds(5));
  ASSERT_EQ(write(master_, "b", 1), 1);
  pollfd arrived{slave_, POLLIN, 0};
  ASSERT_TRUE(Readable(slave_));  // b is there, a is taken
  console.FlushKeyboard();
  EXPECT_EQ(poll(&arrived, 1, 0), 0) << "b was left for the next reader";
  EXPECT_FALSE(console.KeyWaiting());
  backend.Finish();
  Drain(master_);
}

// The notice alone was drawn (the window never grew): the end must still undo
// the modes sent with it, cursor shown and autowrap on, below the notice.
TEST_F(PseudoTerminal, EndingInASmallWindowUndoesTheModes) {
  Resize(60, 20);
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
  console::Console console(backend, screen);
  console.WriteText("picture");
  console.Wait(0);
  EXPECT_EQ(Drain(master_).find(kEnterModes), 0u);
  backend.Finish();
  EXPECT_EQ(Drain(master_), LeaveBytes(2, 20));
}

// A signal that ends the program restores the terminal from its handler:
// the modes undone once a frame sent them, nothing written before that.
TEST_F(PseudoTerminal, ASignalUndoesWhatWasSentAndNothingElse) {
  for (bool drawn : {false, true}) {
    Drain(master_, 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      console::Screen screen;
      TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
      console::Console console(backend, screen);
      if (drawn) {
        console.MoveCursor(1, 3);
        console.WriteText("prompt");
        console.Wait(0);
      }
      raise(SIGTERM);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "drawn " << drawn;
    std::string shown = Drain(master_);
    if (drawn) {
      std::string leave = "\x18" + LeaveBytes(4 + 2, 30);  // centred: two rows down
      ASSERT_GE(shown.size(), leave.size());
      EXPECT_EQ(shown.substr(shown.size() - leave.size()), leave);
    } else {
      EXPECT_EQ(shown, "");
    }
    termios after{};
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, original_.c_lflag) << "drawn " << drawn;
  }
}

TEST_F(PseudoTerminal, SmallWindowShowsANoticeUntilItIsLargeEnough) {
  Resize(60, 20);
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
  console::Console console(backend, screen);
  console.WriteText("picture");
  console.Wait(0);
  std::string shown = Drain(master_);
  EXPECT_NE(shown.find("Увеличьте окно терминала до 80x25"), std::string::npos);
  EXPECT_EQ(shown.find("picture"), std::string::npos);

  Resize(80, 25);
  raise(SIGWINCH);
  console.Wait(0);
  shown = Drain(master_);
  EXPECT_NE(shown.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(shown.find("picture"), std::string::npos);
  backend.Finish();
  Drain(master_);
}

// A resize repaints at the new middle of the window, and the cursor left at
// the end stands below the screen where it now stands.
TEST_F(PseudoTerminal, ResizeMovesTheScreenToTheNewMiddle) {
  console::Screen screen;
  TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
  console::Console console(backend, screen);
  console.MoveCursor(1, 1);
  console.WriteText("top-left");
  console.Wait(0);
  // 100x30: ten columns and two rows around the screen.
  EXPECT_NE(Drain(master_).find("\x1b[3;11H\x1b[37;40mtop-left"), std::string::npos);
  Resize(120, 41);
  raise(SIGWINCH);
  console.Wait(0);
  const std::string shown = Drain(master_);
  EXPECT_NE(shown.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(shown.find("\x1b[9;21H\x1b[37;40mtop-left"), std::string::npos) << shown;
  backend.Finish();
  EXPECT_NE(Drain(master_).find(LeaveBytes(2 + 8, 41)), std::string::npos);
}

// Keys typed but never read do not reach the shell after the end.
TEST_F(PseudoTerminal, KeysPendingAtTheEndAreDiscarded) {
  console::Screen screen;
  {
    TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
    console::Console console(backend, screen);
    console.WriteText("x");
    console.Wait(0);
    ASSERT_EQ(write(master_, "\x1b[A\r", 4), 4);
    ASSERT_EQ(write(master_, "echo leaked\n", 12), 12);
    console.Wait(50);  // the keys are in the terminal, unread
  }
  Drain(master_);
  pollfd input{slave_, POLLIN, 0};
  EXPECT_EQ(poll(&input, 1, 100), 0) << "the typed line is still there for the shell";
}

// Under the kitty keyboard protocol the suspend key arrives as CSI 122;5u,
// which the terminal's line discipline never acts on: the program stops
// itself, and reads on once continued.
TEST_F(PseudoTerminal, SuspendKeyInKittyFormStopsTheProgram) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // only this process stops
    console::Screen screen;
    TerminalBackend backend(screen, slave_, slave_, nullptr, ColourDepth::kSixteen);
    console::Console console(backend, screen);
    console.Wait(0);
    int key = console.ReadKey();
    _exit(key == 'x' ? 0 : 1);
  }
  usleep(100'000);
  ASSERT_EQ(write(master_, "\x1b[122;5u", 8), 8);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP);
  ASSERT_EQ(write(master_, "x", 1), 1);
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the key after the stop";
  Drain(master_);
}

}  // namespace
}  // namespace terminal
