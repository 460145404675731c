// Turns the Screen model into the bytes that make a terminal show it. Keeps
// the frame the terminal shows and sends only what differs: changed cells,
// no cursor move between neighbouring cells, no colour code the terminal
// already has. Pure: bytes out, no file descriptors, so tests feed its output
// to a terminal emulator and compare.
#ifndef SPIRAL_TERMINAL_TERMINAL_PRESENTER_H_
#define SPIRAL_TERMINAL_TERMINAL_PRESENTER_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_model.h"
#include "terminal/terminal_charset.h"

namespace terminal {

enum class ColourDepth {
  kSixteen,     // SGR 30-37/90-97 ink, 40-47 background
  kTrueColour,  // the VGA palette as 24-bit colour (COLORTERM truecolor/24bit)
  kNone         // no colour codes at all: the terminal's own colours (NO_COLOR)
};

// The colour depth that COLORTERM asks for (value may be null).
ColourDepth ColourDepthFromColorterm(const char* colorterm);

// ANSI colour index of DOS colour n (0-7 of its low three bits).
int AnsiIndex(int dos_colour);

// 24-bit colour of a DOS colour 0-15 on a VGA, as 0xRRGGBB.
std::uint32_t VgaRgb(int dos_colour);

class TerminalPresenter {
 public:
  // charset (null: UTF-8) must outlive the presenter. erase: the terminal
  // erases in the current background (its description says bce), so a run
  // of blanks in one colour may go out as an erase.
  explicit TerminalPresenter(ColourDepth depth = ColourDepth::kSixteen,
                             const TerminalCharset* charset = nullptr, bool erase = false);

  // Where the screen stands in a larger terminal: its top-left cell goes to
  // terminal column 1 + column_offset, row 1 + row_offset. Invalidates.
  void SetOrigin(int column_offset, int row_offset);

  // The terminal's size when known (80x25 is assumed until then). Erasing to
  // the end of a line or of the display is used only when the screen fills
  // the terminal exactly; elsewhere it would paint beyond the screen.
  void SetTerminalSize(int columns, int rows);

  // Forgets what the terminal shows: the next Frame resets the scrolling
  // margins, clears the terminal and draws every cell. Used at start, after
  // a resize and after a resume.
  void Invalidate();

  // Appends to out the bytes that take the terminal from the frame it shows
  // to screen (cells, cursor position and visibility). Appends nothing when
  // the terminal already shows screen.
  void Frame(const console::Screen& screen, std::string& out);

  // True when Frame would append nothing for screen.
  bool Shows(const console::Screen& screen) const;

 private:
  // Cells this close after the terminal's cursor may be written again
  // instead of moving over them.
  static constexpr int kMaxGap = 4;

  // Writes the cells of screen that differ from the shown frame (every
  // cell when full), row by row or column by column.
  void WriteCells(const console::Screen& screen, bool full, bool by_columns, std::string& out);
  void RewriteGap(int column, int row, std::string& out);
  // With erase on: when every cell of screen is the same blank and enough of
  // them change (or full), erases the display in its colours and answers true.
  bool EraseDisplay(const console::Screen& screen, bool full, std::string& out);
  // With erase on: when the cells from column on are blanks of one colour
  // worth erasing (to the row's end or a count of them), erases them and
  // answers the last column erased; else 0.
  int EraseRun(const console::Screen& screen, int column, int row, bool full, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  // Appends the shortest move from the known cursor to (column, row):
  // absolute, or up/down then along the row.
  void AppendMove(int column, int row, std::string& out) const;
  // CSI count final, the count left out when it is 1.
  static void AppendCount(int count, char final, std::string& out);
  void SetColours(const console::Cell& cell, std::string& out);
  // The cell as it goes to the terminal (see the full block in WriteCells).
  console::Cell AsSent(const console::Cell& cell) const;
  // The cell the terminal shows at (column, row), 1-based.
  const console::Cell& Shown(int column, int row) const {
    return shown_[static_cast<std::size_t>((row - 1) * console::kColumns + column - 1)];
  }
  console::Cell& Shown(int column, int row) {
    return shown_[static_cast<std::size_t>((row - 1) * console::kColumns + column - 1)];
  }
  std::string_view Glyph(std::uint8_t ch) const { return charset_->Glyph(ch); }
  void AppendColour(int dos_colour, bool background, std::string& out) const;

  ColourDepth depth_;
  const TerminalCharset* charset_;
  bool erase_;
  bool fills_terminal_ = true;  // the terminal is 80x25
  int column_offset_ = 0;
  int row_offset_ = 0;
  bool valid_ = false;  // false: the terminal's content is unknown
  std::array<console::Cell, console::kColumns * console::kRows> shown_{};
  // The terminal's cursor, 1-based; column 0 when unknown (after writing
  // column 80 it stays there with autowrap off, which the code treats as
  // unknown so that the next cell always gets an explicit move).
  int column_ = 0;
  int row_ = 0;
  // Colours the terminal draws with; -1 when unknown.
  int ink_ = -1;
  int background_ = -1;
  // The cursor as the terminal shows it.
  bool cursor_known_ = false;
  bool cursor_visible_ = false;
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_TERMINAL_PRESENTER_H_
