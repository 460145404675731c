// The outputs that take no control sequences (a file, a pipe, TERM=dumb):
// the screens' text only. Pages, when nobody types at a terminal: each screen
// goes out as a page when it is cleared and when the program ends, and the
// page in progress is kept for the signal handlers. Running text, while a
// person types at a terminal: each prompt and keystroke shows when it
// happens.
#ifndef SPIRAL_TERMINAL_TEXT_OUTPUTS_H_
#define SPIRAL_TERMINAL_TEXT_OUTPUTS_H_

#include <cstdint>

#include "console/screen_model.h"
#include "terminal/screen_output.h"
#include "terminal/teletype_writer.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_page_writer.h"

namespace terminal {

class PageOutput : public ScreenOutput {
 public:
  // out_fd stays the caller's; charset and modes must outlive this.
  PageOutput(int out_fd, const TerminalCharset& charset, TerminalModes& modes)
      : writer_(out_fd, &charset), modes_(modes) {}

  SystemStatus Show(const console::Screen& screen) override;
  SystemStatus Poll(const console::Screen& screen, std::int64_t now_ms) override;
  SystemStatus BeforeClear(const console::Screen& screen) override;
  SystemStatus End(const console::Screen& screen, bool write_failed) override;

 private:
  // Hands the page in progress to the signal handlers when the screen has
  // changed since the last time.
  void KeepSignalPage(const console::Screen& screen);

  TerminalPageWriter writer_;
  TerminalModes& modes_;
  std::uint64_t signal_page_revision_ = ~std::uint64_t{0};
};

// Running text has gone out as it happened: a signal has nothing left to
// write.
class TeletypeOutput : public ScreenOutput {
 public:
  // out_fd stays the caller's; charset must outlive this.
  TeletypeOutput(int out_fd, const TerminalCharset& charset) : writer_(out_fd, &charset) {}

  SystemStatus Show(const console::Screen& screen) override { return writer_.Follow(screen); }
  SystemStatus Poll(const console::Screen&, std::int64_t) override { return {}; }
  SystemStatus BeforeClear(const console::Screen& screen) override {
    return writer_.EndPage(screen);
  }
  SystemStatus End(const console::Screen& screen, bool write_failed) override {
    return write_failed ? SystemStatus() : writer_.EndPage(screen);
  }

 private:
  TeletypeWriter writer_;
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_TEXT_OUTPUTS_H_
