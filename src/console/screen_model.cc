/*
 * Holds the screen as one row-major array of cells with a cursor that stays inside it. Writes and
 * line ends share one scroll routine, and the revision counter rises only when cells are written,
 * not on cursor moves.
 */
#include "console/screen_model.h"

#include <algorithm>

namespace console {

Screen::Screen() { cells_.fill(Cell{}); }

void Screen::Clear() {
  cells_.fill(Cell{' ', ink_, background_});
  column_ = 1;
  row_ = 1;
  ++revision_;
}

void Screen::ClearToEndOfRow() {
  for (int c = column_; c <= kColumns; ++c) cell(c, row_) = Cell{' ', ink_, background_};
  ++revision_;
}

void Screen::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

void Screen::WriteChar(std::uint8_t ch) {
  cell(column_, row_) = Cell{ch, ink_, background_};
  ++revision_;
  // From column 80 of row 25 the cursor would reach row 26; it is put back to row 25, column 1,
  // and the rows move up instead.
  if (++column_ > kColumns) {
    column_ = 1;
    if (++row_ > kRows) {
      row_ = kRows;
      ScrollUp();
    }
  }
}

void Screen::WriteText(std::string_view cp866) {
  for (char ch : cp866) WriteChar(static_cast<std::uint8_t>(ch));
}

void Screen::WriteLineEnd() {
  column_ = 1;
  if (++row_ > kRows) {
    row_ = kRows;
    ScrollUp();
  }
}

void Screen::ScrollUp() {
  // The ranges overlap, which a forward copy allows because the destination starts first.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  // The new bottom row takes the current colours, as the console's scroll does.
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', ink_, background_});
  ++revision_;
  ++scrolls_;
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (int c = 1; c <= kColumns; ++c) text.push_back(static_cast<char>(at(c, row).ch));
  return text;
}

}  // namespace console
