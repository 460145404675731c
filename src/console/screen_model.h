// The 80x25 text screen as the program sees it: the one truth that every
// presenter reads. Implements the PC console's semantics: writes wrap at
// column 80, writing the bottom-right cell scrolls, clearing to the end of a
// row never scrolls, a move outside the screen is ignored.
#ifndef SPIRAL_CONSOLE_SCREEN_MODEL_H_
#define SPIRAL_CONSOLE_SCREEN_MODEL_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

struct Cell {
  std::uint8_t ch = ' ';  // code page 866
  std::uint8_t ink = 7;   // 0-15
  std::uint8_t background = 0;  // 0-7
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  Screen();

  // Every cell a space in the current colours; cursor to column 1, row 1.
  void Clear();
  // Spaces from the cursor to column 80 in the current colours; no scrolling.
  void ClearToEndOfRow();
  // 1-based; a position outside 1..80 x 1..25 leaves the cursor where it was.
  void MoveCursor(int column, int row);
  void SetInk(int ink) { ink_ = static_cast<std::uint8_t>(ink & 15); }
  void SetBackground(int background) { background_ = static_cast<std::uint8_t>(background & 7); }
  // Writes one code page 866 byte at the cursor and advances it, wrapping at
  // column 80 and scrolling after the bottom-right cell.
  void WriteChar(std::uint8_t ch);
  void WriteText(std::string_view cp866);
  // Column 1 of the next row, scrolling at the bottom.
  void WriteLineEnd();
  void SetCursorVisible(bool visible) { cursor_visible_ = visible; }

  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  int ink() const { return ink_; }
  int background() const { return background_; }
  bool cursor_visible() const { return cursor_visible_; }
  const Cell& at(int column, int row) const {
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
  }
  // Counts every change of the cells (writes, clears, scrolls); lets a
  // presenter skip work when nothing changed.
  std::uint64_t revision() const { return revision_; }
  // Counts the scrolls by one row since construction; lets a reader that
  // follows the text tell where its rows went.
  std::uint64_t scrolls() const { return scrolls_; }

  // The characters of one row as code page 866 bytes (80 of them).
  std::string RowText(int row) const;

 private:
  Cell& cell(int column, int row) {
    return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
  }
  void ScrollUp();

  std::array<Cell, kColumns * kRows> cells_;
  int column_ = 1;
  int row_ = 1;
  std::uint8_t ink_ = 7;
  std::uint8_t background_ = 0;
  bool cursor_visible_ = true;
  std::uint64_t revision_ = 0;
  std::uint64_t scrolls_ = 0;
};

}  // namespace console

#endif  // SPIRAL_CONSOLE_SCREEN_MODEL_H_
