// Wall time of the reveal effects and of the whole intro on the real terminal
// backend, drawing to a pseudo-terminal whose other end is read as fast as it
// comes, against their nominal waits; and the bytes each OpenBox and
// PresentPicture sends against the bytes of the cells that actually change
// (each changed cell's character as UTF-8, the least any presenter must send).
//
// The bytes sent are split by kind: text (characters, and unchanged cells
// written again in place of a move), cursor moves, colour codes, other.
//
// Output, one line per measurement, "key value..." for bench/summary.sh:
//   open_box <box> <ms> <sent> <changed-cell bytes> <frames> <runs> <text> <moves>
//     <colours>
//   present_picture <picture> (the same fields)
// where runs counts the row runs of neighbouring changed cells; each needs a
// cursor move, which takes at least 3 bytes (CSI and a letter), so no
// presenter can send fewer than changed-cell bytes + 3 x runs.
//   intro <ms>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <utility>

#include "console/console.h"
#include "console/cp866.h"
#include "console/screen_model.h"
#include "screen/intro_farewell.h"
#include "screen/reveal_effects.h"
#include "terminal/speaker.h"
#include "terminal/terminal_backend.h"
#include "terminal/terminal_presenter.h"

namespace {

using Clock = std::chrono::steady_clock;

// Passes everything to the terminal backend and, at each wait (where the
// backend draws a frame), counts the cells that changed since the last one.
class FrameCounter : public console::ConsoleBackend {
 public:
  FrameCounter(terminal::TerminalBackend& backend, const console::Screen& screen)
      : backend_(backend), screen_(screen) {
    for (int row = 1; row <= console::kRows; ++row)
      for (int column = 1; column <= console::kColumns; ++column)
        Shown(column, row) = screen.at(column, row);
  }

  bool KeyWaiting() override { return backend_.KeyWaiting(); }
  int ReadKey() override { return backend_.ReadKey(); }
  void ToneOn(int hertz) override { backend_.ToneOn(hertz); }
  void ToneOff() override { backend_.ToneOff(); }
  void Wait(int ms) override {
    Count();
    backend_.Wait(ms);
  }
  console::TimeOfDay Now() override { return backend_.Now(); }
  void BeforeClear() override { backend_.BeforeClear(); }

  // Bytes of the characters of the cells changed, and frames with a change,
  // since the last call.
  std::uint64_t TakeCellBytes() { return std::exchange(cell_bytes_, 0); }
  int TakeFrames() { return std::exchange(frames_, 0); }
  // Runs of neighbouring changed cells on a row: each needs a cursor move.
  std::uint64_t TakeRuns() { return std::exchange(runs_, 0); }

 private:
  void Count() {
    std::uint64_t bytes = 0;
    for (int row = 1; row <= console::kRows; ++row) {
      bool in_run = false;
      for (int column = 1; column <= console::kColumns; ++column) {
        const console::Cell& now = screen_.at(column, row);
        if (now == Shown(column, row)) {
          in_run = false;
          continue;
        }
        if (!in_run) ++runs_;
        in_run = true;
        bytes += console::Cp866ToUtf8(now.ch).size();
        Shown(column, row) = now;
      }
    }
    if (bytes > 0) ++frames_;
    cell_bytes_ += bytes;
  }

  terminal::TerminalBackend& backend_;
  const console::Screen& screen_;
  console::Cell& Shown(int column, int row) {
    return shown_[static_cast<std::size_t>((row - 1) * console::kColumns + column - 1)];
  }
  std::array<console::Cell, console::kColumns * console::kRows> shown_{};
  std::uint64_t cell_bytes_ = 0;
  std::uint64_t runs_ = 0;
  int frames_ = 0;
};

// The terminal's side of the pseudo-terminal: reads everything as it comes,
// as a fast emulator would, and sorts the bytes by kind.
class Reader {
 public:
  explicit Reader(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~Reader() { thread_.join(); }

  struct Counts {
    std::uint64_t total = 0, text = 0, moves = 0, colours = 0;
  };
  // The counts once total bytes have arrived (up to a second).
  Counts After(std::uint64_t total) const {
    for (int i = 0; i < 1000 && total_.load() < total; ++i) usleep(1000);
    return Counts{total_.load(), text_.load(), moves_.load(), colours_.load()};
  }

 private:
  void Run() {
    char buffer[65536];
    ssize_t count;
    while ((count = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t i = 0; i < count; ++i) Take(static_cast<unsigned char>(buffer[i]));
      total_ += static_cast<std::uint64_t>(count);
    }
  }
  void Take(unsigned char byte) {
    if (state_ == kText) {
      if (byte == 0x1b) {
        state_ = kEscape;
        sequence_ = 1;
      } else if (byte >= 0x20) {
        ++text_;
      } else if (byte == '\b') {
        ++moves_;  // one column left
      }
      return;
    }
    ++sequence_;
    if (state_ == kEscape) {
      if (byte == 'D' || byte == 'M') moves_ += sequence_;  // index, reverse index
      state_ = byte == '[' ? kCsi : kText;
      return;
    }
    if (byte >= 0x40 && byte <= 0x7e) {  // the final byte of a CSI sequence
      if (byte == 'H' || byte == 'G' || (byte >= 'A' && byte <= 'D')) moves_ += sequence_;
      if (byte == 'm') colours_ += sequence_;
      state_ = kText;
    }
  }

  enum State { kText, kEscape, kCsi };
  int fd_;
  State state_ = kText;
  std::uint64_t sequence_ = 0;
  std::atomic<std::uint64_t> total_{0}, text_{0}, moves_{0}, colours_{0};
  std::thread thread_;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = console::kRows;
  size.ws_col = console::kColumns;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 1;
  }
  {
    Reader reader(master);
    terminal::Speaker speaker;
    console::Screen screen;
    terminal::TerminalBackend backend(screen, slave, slave, &speaker,
                                      terminal::ColourDepth::kSixteen);
    FrameCounter counter(backend, screen);
    console::Console console(counter, screen);
    console.Wait(100);  // the first frame and the audio device opened

    // Each picture, then a box opened over it (box 6 over the help).
    auto measure = [&](const char* what, int number, auto effect) {
      counter.TakeCellBytes();
      counter.TakeFrames();
      counter.TakeRuns();
      const std::uint64_t before_total = backend.bytes_written();
      const Reader::Counts before = reader.After(before_total);
      const Clock::time_point start = Clock::now();
      effect();
      const Clock::duration took = Clock::now() - start;
      console.Wait(0);  // what the effect drew after its last wait
      const Reader::Counts after = reader.After(backend.bytes_written());
      std::printf("%s %d %.1f %llu %llu %d %llu %llu %llu %llu\n", what, number, Ms(took),
                  static_cast<unsigned long long>(backend.bytes_written() - before_total),
                  static_cast<unsigned long long>(counter.TakeCellBytes()), counter.TakeFrames(),
                  static_cast<unsigned long long>(counter.TakeRuns()),
                  static_cast<unsigned long long>(after.text - before.text),
                  static_cast<unsigned long long>(after.moves - before.moves),
                  static_cast<unsigned long long>(after.colours - before.colours));
      std::fflush(stdout);
    };
    for (int picture = 1; picture <= 5; ++picture) {
      measure("present_picture", picture,
              [&] { screen::PresentPicture(console, static_cast<screen::Picture>(picture), 1); });
      for (int box = picture; box <= (picture == 5 ? 6 : picture); ++box) {
        measure("open_box", box, [&] { screen::OpenBox(console, static_cast<screen::Box>(box)); });
      }
    }

    bool intro_shown = false;
    Clock::time_point start = Clock::now();
    screen::ShowIntroAndChoiceBox(console, intro_shown);
    Clock::duration took = Clock::now() - start;
    std::printf("intro %.1f\n", Ms(took));
    backend.Finish();
    ::close(slave);  // the reader sees the end
  }
  ::close(master);
  return 0;
}
