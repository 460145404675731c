#include "terminal/terminal_presenter.h"

#include <cstring>

namespace terminal {
namespace {

using console::kColumns;
using console::kRows;

constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void AppendNumber(int n, std::string& out) {
  char digits[12];
  int length = 0;
  do {
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out.push_back(digits[--length]);
}

constexpr std::uint8_t kFullBlock = 219;

}  // namespace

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

TerminalPresenter::TerminalPresenter(ColourDepth depth, const TerminalCharset* charset, bool erase)
    : depth_(depth),
      charset_(charset != nullptr ? charset : &TerminalCharset::Utf8()),
      erase_(erase) {}

void TerminalPresenter::SetTerminalSize(int columns, int rows) {
  fills_terminal_ = columns == kColumns && rows == kRows;
}

void TerminalPresenter::Invalidate() { valid_ = false; }

void TerminalPresenter::SetOrigin(int column_offset, int row_offset) {
  column_offset_ = column_offset;
  row_offset_ = row_offset;
  valid_ = false;
}

console::Cell TerminalPresenter::AsSent(const console::Cell& cell) const {
  // A full block is a blank on its ink's colour (a bright one as a bright
  // background): the same picture, without the seams that terminals show
  // where the font's block is narrower or shorter than the cell (the intro's
  // letters, the panel's bars). Without colours the block stays a block.
  if (cell.ch == kFullBlock && depth_ != ColourDepth::kNone) {
    return console::Cell{' ', cell.ink, cell.ink};
  }
  return cell;
}

bool TerminalPresenter::Shows(const console::Screen& screen) const {
  if (!valid_ || !cursor_known_ || cursor_visible_ != screen.cursor_visible()) return false;
  if (cursor_visible_ && (column_ != screen.cursor_column() || row_ != screen.cursor_row())) {
    return false;
  }
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!(Shown(column, row) == screen.at(column, row))) {
        return false;
      }
    }
  }
  return true;
}

void TerminalPresenter::Frame(const console::Screen& screen, std::string& out) {
  bool full = !valid_;
  if (full) {
    // Colours back to the terminal's own, the scrolling margins back to the
    // whole screen (the moves by index below rely on it), then one clear:
    // the frame below paints every cell, so nothing of the terminal's old
    // content shows.
    out += "\x1b[0m\x1b[r\x1b[H\x1b[2J";
    // The home position is the screen's own top-left cell only when the
    // screen stands there.
    column_ = column_offset_ == 0 && row_offset_ == 0 ? 1 : 0;
    row_ = 1;
    ink_ = -1;
    background_ = -1;
    cursor_known_ = false;
    valid_ = true;
    if (!EraseDisplay(screen, true, out)) WriteCells(screen, true, false, out);
  } else if (!EraseDisplay(screen, false, out)) {
    // Row order keeps the neighbours of a row together; column order
    // suits what grows in narrow vertical strips (a window opening one
    // column at a time). Both are tried and the shorter is sent.
    TerminalPresenter by_columns = *this;
    std::string rows_text;
    std::string columns_text;
    WriteCells(screen, false, false, rows_text);
    by_columns.WriteCells(screen, false, true, columns_text);
    if (columns_text.size() < rows_text.size()) {
      *this = by_columns;
      out += columns_text;
    } else {
      out += rows_text;
    }
  }
  if (screen.cursor_visible()) {
    MoveTo(screen.cursor_column(), screen.cursor_row(), out);
    if (!cursor_known_ || !cursor_visible_) out += "\x1b[?25h";
  } else if (!cursor_known_ || cursor_visible_) {
    out += "\x1b[?25l";
  }
  cursor_known_ = true;
  cursor_visible_ = screen.cursor_visible();
}

void TerminalPresenter::WriteCells(const console::Screen& screen, bool full, bool by_columns,
                                   std::string& out) {
  const int outer = by_columns ? kColumns : kRows;
  const int inner = by_columns ? kRows : kColumns;
  for (int i = 1; i <= outer; ++i) {
    for (int j = 1; j <= inner; ++j) {
      const int column = by_columns ? i : j;
      const int row = by_columns ? j : i;
      const console::Cell& cell = screen.at(column, row);
      console::Cell& shown = Shown(column, row);
      if (!full && shown == cell) continue;
      if (erase_ && !by_columns) {
        if (int last = EraseRun(screen, column, row, full, out)) {
          j = last;
          continue;
        }
      }
      RewriteGap(column, row, out);
      MoveTo(column, row, out);
      const console::Cell sent = AsSent(cell);
      SetColours(sent, out);
      out += Glyph(sent.ch);
      shown = cell;
      column_ = column < kColumns ? column + 1 : 0;
    }
  }
}

bool TerminalPresenter::EraseDisplay(const console::Screen& screen, bool full, std::string& out) {
  if (!erase_ || !fills_terminal_) return false;
  const console::Cell blank = AsSent(screen.at(1, 1));
  if (blank.ch != ' ') return false;
  int changed = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const console::Cell& cell = screen.at(column, row);
      if (!(AsSent(cell) == blank)) return false;
      if (!(Shown(column, row) == cell)) ++changed;
    }
  }
  // A few changed cells are cheaper written than the whole display erased.
  if (!full && changed < 16) return false;
  SetColours(blank, out);
  out += "\x1b[2J";  // the cursor stays where it is
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      Shown(column, row) = screen.at(column, row);
    }
  }
  return true;
}

int TerminalPresenter::EraseRun(const console::Screen& screen, int column, int row, bool full,
                                std::string& out) {
  const console::Cell blank = AsSent(screen.at(column, row));
  if (blank.ch != ' ') return 0;
  int last = column;
  int changed = 0;
  for (int c = column; c <= kColumns && AsSent(screen.at(c, row)) == blank; ++c) {
    last = c;
    if (full || !(Shown(c, row) == screen.at(c, row))) {
      ++changed;
    }
  }
  // Erasing to the row's end costs 3 bytes and leaves the cursor where it
  // was, so the next cell needs a move; a count costs 4 or 5. Blanks written
  // cost a byte each.
  const bool to_end = last == kColumns && fills_terminal_;
  if (changed < (to_end ? 4 : 10)) return 0;
  MoveTo(column, row, out);
  SetColours(blank, out);
  if (to_end) {
    out += "\x1b[K";
  } else {
    out += "\x1b[";
    AppendNumber(last - column + 1, out);
    out.push_back('X');
  }
  for (int c = column; c <= last; ++c) {
    Shown(c, row) = screen.at(c, row);
  }
  return last;
}

void TerminalPresenter::RewriteGap(int column, int row, std::string& out) {
  if (row != row_ || column_ == 0 || column <= column_ || column - column_ > kMaxGap) return;
  // Repeating a few unchanged cells is shorter than a move when they are
  // in the colours the terminal already draws with.
  std::size_t bytes = 0;
  for (int c = column_; c < column; ++c) {
    const console::Cell shown = AsSent(Shown(c, row));
    if (shown.ink != ink_ || shown.background != background_) return;
    bytes += Glyph(shown.ch).size();
  }
  std::string move;
  AppendMove(column, row, move);
  if (bytes >= move.size()) return;
  for (int c = column_; c < column; ++c) {
    out += Glyph(AsSent(Shown(c, row)).ch);
  }
  column_ = column;
}

void TerminalPresenter::MoveTo(int column, int row, std::string& out) {
  if (column == column_ && row == row_) return;
  AppendMove(column, row, out);
  column_ = column;
  row_ = row;
}

void TerminalPresenter::AppendMove(int column, int row, std::string& out) const {
  // The absolute move is always right; from a known cursor a relative one
  // is often shorter. Ties keep the earlier candidate.
  std::string best = "\x1b[";
  AppendNumber(row + row_offset_, best);
  if (column + column_offset_ != 1) {
    best.push_back(';');
    AppendNumber(column + column_offset_, best);
  }
  best.push_back('H');
  if (column_ != 0) {
    // Up or down first, staying in the column. A vertical tab (VT) and the
    // reverse index (ESC M) scroll only when sent on the bottom or top
    // margin; the margins are the whole screen, and each is sent from a row
    // short of the target, never from row 25 going down nor row 1 going up,
    // so they move the cursor and nothing else. Terminals take VT as a line
    // feed, which output processing leaves alone (it may turn a line feed
    // itself into CR LF); a column of cells drawn downwards costs a byte a
    // cell less than with the index (ESC D).
    std::string vertical;
    int rows = row - row_;
    if (rows != 0) {
      int count = rows > 0 ? rows : -rows;
      std::string by_index;
      for (int n = 0; n < count; ++n) by_index += rows > 0 ? "\v" : "\033M";
      AppendCount(count, rows > 0 ? 'B' : 'A', vertical);
      if (by_index.size() < vertical.size()) vertical = by_index;
    }
    // Then along the row.
    std::string horizontal;
    int columns = column - column_;
    if (columns != 0) {
      horizontal = "\x1b[";
      AppendNumber(column + column_offset_, horizontal);
      horizontal.push_back('G');
      int count = columns > 0 ? columns : -columns;
      std::string relative;
      if (columns < 0 && count <= 3) {
        relative.assign(static_cast<std::size_t>(count), '\b');
      } else {
        AppendCount(count, columns > 0 ? 'C' : 'D', relative);
      }
      if (relative.size() < horizontal.size()) horizontal = relative;
    }
    if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
  }
  out += best;
}

void TerminalPresenter::AppendCount(int count, char final, std::string& out) {
  out += "\x1b[";
  if (count != 1) AppendNumber(count, out);
  out.push_back(final);
}

void TerminalPresenter::SetColours(const console::Cell& cell, std::string& out) {
  if (depth_ == ColourDepth::kNone) {
    // The terminal's own colours throughout: every cell "has" the colours
    // last asked for, so short gaps are still written instead of moved.
    ink_ = cell.ink;
    background_ = cell.background;
    return;
  }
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
  // Bright backgrounds (100-107) come only from full blocks sent as blanks.
  const bool bright = (dos_colour & 8) != 0;
  int base = background ? (bright ? 100 : 40) : (bright ? 90 : 30);
  AppendNumber(base + AnsiIndex(dos_colour), out);
}

}  // namespace terminal
