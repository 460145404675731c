// Screens as running text, for a person at a terminal that cannot draw them
// (TERM=dumb, or the output going through a pipe such as `| tee log`) while
// the keyboard is theirs: each prompt shows when it is asked and each typed
// character as it is typed, and the text that goes out is the screens' text
// pages (the same rows as TerminalPageWriter's, pages apart by a form-feed
// line). Plain characters only: a typed character taken back is erased with
// back-space, blank, back-space, as a terminal's own echo does.
#ifndef SPIRAL_TERMINAL_TELETYPE_WRITER_H_
#define SPIRAL_TERMINAL_TELETYPE_WRITER_H_

#include <cstdint>
#include <string>

#include "console/screen_model.h"
#include "terminal/system_status.h"
#include "terminal/terminal_charset.h"

namespace terminal {

class TeletypeWriter {
 public:
  // fd stays the caller's; charset (null: UTF-8) must outlive the writer.
  explicit TeletypeWriter(int fd, const TerminalCharset* charset = nullptr);

  // Sends what screen shows beyond what was sent: the rows above the cursor
  // and the cursor's row up to the cursor (blanks at its end wait until
  // something follows them; blank rows until a row with text does). A row
  // changed after it was sent is mended in place while it is the cursor's
  // row; when the cursor goes back to a row already finished, that row is
  // sent again on a line of its own (a teletype cannot go up).
  SystemStatus Follow(const console::Screen& screen);

  // The rest of the page, up to its last row with text, before the screen
  // is cleared or the program ends; the next page begins after a line that
  // holds only a form feed.
  SystemStatus EndPage(const console::Screen& screen);

 private:
  // Brings the line being sent from partial_ to text (code page 866).
  void Amend(const std::string& text, std::string& out);
  // The line being sent is complete.
  void EndLine(std::string& out);
  SystemStatus Send(const std::string& out);

  int fd_;
  const TerminalCharset* charset_;
  int rows_done_ = 0;       // rows 1..rows_done_ are complete
  std::string partial_;     // what was sent of row rows_done_ + 1
  int held_lines_ = 0;      // blank complete rows not sent yet
  std::uint64_t scrolls_ = 0;
  bool page_has_text_ = false;
  bool form_feed_due_ = false;  // a page with text ended: separate the next
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_TELETYPE_WRITER_H_
