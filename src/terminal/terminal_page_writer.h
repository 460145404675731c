// Screens as plain text, for a standard output that is not a terminal: no
// control sequences, only what each screen shows, one page per screen.
#ifndef SPIRAL_TERMINAL_TERMINAL_PAGE_WRITER_H_
#define SPIRAL_TERMINAL_TERMINAL_PAGE_WRITER_H_

#include <string>
#include <string_view>

#include "console/screen_model.h"
#include "terminal/system_status.h"
#include "terminal/terminal_charset.h"

namespace terminal {

// Rows 1 to the last row that shows a character, in charset (UTF-8 unless
// told), trailing blanks removed, each row ending in '\n'. Empty for a blank
// screen.
std::string PageText(const console::Screen& screen,
                     const TerminalCharset& charset = TerminalCharset::Utf8());

// The last row (1-25) that shows a character or a coloured background; 0 for
// a screen that is blank in black.
int LastUsedRow(const console::Screen& screen);

class TerminalPageWriter {
 public:
  // fd stays owned by the caller; charset (null: UTF-8) must outlive the
  // writer.
  explicit TerminalPageWriter(int fd, const TerminalCharset* charset = nullptr)
      : fd_(fd), charset_(charset != nullptr ? charset : &TerminalCharset::Utf8()) {}

  // Writes the page of screen, preceded by a line holding only a form feed
  // when a page was written before. A blank screen writes nothing.
  SystemStatus Page(const console::Screen& screen);
  // What Page would write now (for a signal that ends the program before the
  // screen is cleared).
  std::string PendingPage(const console::Screen& screen) const;

 private:
  int fd_;
  const TerminalCharset* charset_;
  bool wrote_page_ = false;
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_TERMINAL_PAGE_WRITER_H_
