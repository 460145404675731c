/*
 * Turns a screen into plain text, blanks trimmed from the right and the bottom, and puts a form
 * feed line before each page after the first.
 */
#include "terminal/terminal_page_writer.h"

#include "terminal/write_all.h"

namespace terminal {
namespace {

using console::kColumns;
using console::kRows;

// Bytes that show nothing: the space and the font's blank for 0.
bool IsBlank(std::uint8_t ch) { return ch == ' ' || ch == 0; }

}  // namespace

int LastUsedRow(const console::Screen& screen) {
  for (int row = kRows; row >= 1; --row) {
    for (int column = 1; column <= kColumns; ++column) {
      const console::Cell& cell = screen.at(column, row);
      // A coloured blank counts here but not in PageText, so the two can differ on the last row.
      if (!IsBlank(cell.ch) || cell.background != 0) return row;
    }
  }
  return 0;
}

std::string PageText(const console::Screen& screen, const TerminalCharset& charset) {
  std::string text;
  std::string pending_rows;  // blank rows, kept only if a later row has text
  for (int row = 1; row <= kRows; ++row) {
    int last = kColumns;
    while (last >= 1 && IsBlank(screen.at(last, row).ch)) --last;
    if (last == 0) {
      // With text only in rows 2 and 4, the newlines for rows 1 and 3 are flushed by the row after
      // them; those from row 5 on are dropped.
      pending_rows.push_back('\n');
      continue;
    }
    text += pending_rows;
    pending_rows.clear();
    for (int column = 1; column <= last; ++column) text += charset.Glyph(screen.at(column, row).ch);
    text.push_back('\n');
  }
  return text;
}

// Leaves wrote_page_ unchanged, so repeated calls do not affect what Page writes.
std::string TerminalPageWriter::PendingPage(const console::Screen& screen) const {
  std::string text = PageText(screen, *charset_);
  if (wrote_page_ && !text.empty()) text.insert(0, "\f\n");
  return text;
}

SystemStatus TerminalPageWriter::Page(const console::Screen& screen) {
  std::string text = PageText(screen, *charset_);
  if (text.empty()) return {};
  if (wrote_page_) text.insert(0, "\f\n");
  // Set before the write, so a failed write still counts as a page; a blank screen never gets
  // here.
  wrote_page_ = true;
  return WriteAll(fd_, text);
}

}  // namespace terminal
