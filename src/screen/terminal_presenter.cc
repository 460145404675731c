/*
 * Turns a character screen into terminal escape sequences, appending to a string just what differs
 * from what the terminal already shows. Frame walks the cells in reading order and, for a changed
 * one, closes the gap to it, sets its colours and writes its character as UTF-8. The shown cells,
 * the cursor position and the current colours are remembered between calls, so the output must
 * reach the terminal complete and in order, or Invalidate must be called.
 */
#include "screen/terminal_presenter.h"

#include <cstring>

#include "screen/cp866.h"

namespace screen {
namespace {

constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Digits come out lowest first and are pushed in reverse. The do loop makes 0 print as "0"; n must
// not be negative.
void AppendNumber(int n, std::string& out) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out.push_back(digits[--length]);
}

}  // namespace

// Null or any other spelling, including different case, falls back to sixteen colours.
ColourDepth ColourDepthFromColorterm(const char* colorterm) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return ColourDepth::kTrueColour;
  }
  return ColourDepth::kSixteen;
}

int AnsiIndex(int dos_colour) {
  // DOS numbers blue 1 and red 4; ANSI the other way round (red 1, blue 4).
  static constexpr int kIndex[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kIndex[dos_colour & 7];
}

std::uint32_t VgaRgb(int dos_colour) {
  return kVgaPalette[static_cast<std::size_t>(dos_colour & 15)];
}

void TerminalPresenter::Invalidate() { valid_ = false; }

// The cursor's position counts only while it is visible, since Frame does not place a hidden one.
bool TerminalPresenter::Shows(const Screen& screen) const {
  if (!valid_ || !cursor_known_ || cursor_visible_ != screen.cursor_visible()) return false;
  if (cursor_visible_ && (column_ != screen.cursor_column() || row_ != screen.cursor_row())) {
    return false;
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!(shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)] ==
            screen.at(column, row))) {
        return false;
      }
    }
  }
  return true;
}

void TerminalPresenter::Frame(const Screen& screen, std::string& out) {
  bool full = !valid_;
  if (full) {
    // Colours back to the terminal's own, then one clear: the frame below
    // paints every cell, so nothing of the terminal's old content shows.
    out += "\x1b[0m\x1b[H\x1b[2J";
    column_ = 1;
    row_ = 1;
    // -1 matches no DOS colour, so the first painted cell sends both ink and background.
    ink_ = -1;
    background_ = -1;
    cursor_known_ = false;
    valid_ = true;
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.at(column, row);
      Cell& shown = shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
      if (!full && shown == cell) continue;
      // The order matters: the gap is rewritten in the colours still in force, and it advances
      // column_ so that MoveTo then has nothing to send.
      RewriteGap(column, row, out);
      MoveTo(column, row, out);
      SetColours(cell, out);
      out += Cp866ToUtf8(cell.ch);
      shown = cell;
      // After the last column terminals differ on where the cursor stands, so 0 marks it unknown
      // and forces a full row and column move.
      column_ = column < kColumns ? column + 1 : 0;
    }
  }
  // Painting drags the cursor along, so it is placed last.
  if (screen.cursor_visible()) {
    MoveTo(screen.cursor_column(), screen.cursor_row(), out);
    if (!cursor_known_ || !cursor_visible_) out += "\x1b[?25h";
  } else if (!cursor_known_ || cursor_visible_) {
    out += "\x1b[?25l";
  }
  cursor_known_ = true;
  cursor_visible_ = screen.cursor_visible();
}

void TerminalPresenter::RewriteGap(int column, int row, std::string& out) {
  if (row != row_ || column_ == 0 || column <= column_ || column - column_ > kMaxGap) return;
  // Repeating a few unchanged cells is shorter than a move when they are
  // in the colours the terminal already draws with.
  std::size_t bytes = 0;
  for (int c = column_; c < column; ++c) {
    const Cell& shown = shown_[static_cast<std::size_t>((row - 1) * kColumns + c - 1)];
    if (shown.ink != ink_ || shown.background != background_) return;
    bytes += Cp866ToUtf8(shown.ch).size();
  }
  // Three ASCII cells before column 8 cost 3 bytes against 4 for the move and are rewritten; two
  // box-drawing characters cost 6 and are not.
  std::size_t move = column < 10 ? 4 : 5;  // CSI column G
  if (bytes >= move) return;
  for (int c = column_; c < column; ++c) {
    out += Cp866ToUtf8(shown_[static_cast<std::size_t>((row - 1) * kColumns + c - 1)].ch);
  }
  column_ = column;
}

void TerminalPresenter::MoveTo(int column, int row, std::string& out) {
  if (column == column_ && row == row_) return;
  out += "\x1b[";
  if (row == row_ && column_ != 0) {
    // Same row: the column alone is shorter.
    AppendNumber(column, out);
    out.push_back('G');
  } else {
    AppendNumber(row, out);
    // A missing column means 1, so row 3, column 1 is sent as CSI 3 H.
    if (column != 1) {
      out.push_back(';');
      AppendNumber(column, out);
    }
    out.push_back('H');
  }
  column_ = column;
  row_ = row;
}

void TerminalPresenter::SetColours(const Cell& cell, std::string& out) {
  bool ink = cell.ink != ink_;
  bool background = cell.background != background_;
  if (!ink && !background) return;
  out += "\x1b[";
  if (ink) AppendColour(cell.ink, false, out);
  if (ink && background) out.push_back(';');
  if (background) AppendColour(cell.background, true, out);
  out.push_back('m');
  ink_ = cell.ink;
  background_ = cell.background;
}

void TerminalPresenter::AppendColour(int dos_colour, bool background, std::string& out) const {
  if (depth_ == ColourDepth::kTrueColour) {
    std::uint32_t rgb = VgaRgb(dos_colour);
    out += background ? "48;2;" : "38;2;";
    AppendNumber(static_cast<int>(rgb >> 16), out);
    out.push_back(';');
    AppendNumber(static_cast<int>((rgb >> 8) & 0xFF), out);
    out.push_back(';');
    AppendNumber(static_cast<int>(rgb & 0xFF), out);
    return;
  }
  // Ink 12 has the bright bit and red, giving 90 + 1 = 91; background 4 gives 40 + 1 = 41.
  // AnsiIndex ignores the bright bit, so backgrounds stay within 40 to 47.
  int base = background ? 40 : (dos_colour & 8) != 0 ? 90 : 30;
  AppendNumber(base + AnsiIndex(dos_colour), out);
}

}  // namespace screen
