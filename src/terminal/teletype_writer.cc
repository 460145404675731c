/*
 * Turns successive states of a screen into a stream of lines by remembering what has already gone
 * out. Follow first allows for scrolling, then completes the rows above the cursor and amends the
 * cursor's own row; EndPage runs Follow, sends the remaining rows and resets the row count for the
 * next page. Both gather their bytes in a string through Amend and EndLine, then write it at once.
 */
#include "terminal/teletype_writer.h"

#include "terminal/terminal_page_writer.h"
#include "terminal/write_all.h"

namespace terminal {
namespace {

using console::kColumns;
using console::kRows;

// Code page 866 text of a row's first length cells, blanks at its end cut.
std::string TrimmedRow(const console::Screen& screen, int row, int length) {
  std::string text = screen.RowText(row).substr(0, static_cast<std::size_t>(length));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

TeletypeWriter::TeletypeWriter(int fd, const TerminalCharset* charset)
    : fd_(fd), charset_(charset != nullptr ? charset : &TerminalCharset::Utf8()) {}

void TeletypeWriter::Amend(const std::string& text, std::string& out) {
  if (text == partial_) return;
  if (!text.empty()) {
    // The separator waits for the next page's first text, so the last page is not followed by one.
    if (form_feed_due_) {
      out += "\f\n";
      form_feed_due_ = false;
    }
    out.append(static_cast<std::size_t>(held_lines_), '\n');
    held_lines_ = 0;
    page_has_text_ = true;
  }
  // Only the part after the common prefix is replaced: "cat" to "car" sends back-space, blank,
  // back-space, then "r".
  std::size_t same = 0;
  while (same < text.size() && same < partial_.size() && text[same] == partial_[same]) ++same;
  const std::size_t taken_back = partial_.size() - same;
  out.append(taken_back, '\b');
  out.append(taken_back, ' ');
  out.append(taken_back, '\b');
  for (std::size_t i = same; i < text.size(); ++i) {
    out += charset_->Glyph(static_cast<std::uint8_t>(text[i]));
  }
  partial_ = text;
}

void TeletypeWriter::EndLine(std::string& out) {
  if (partial_.empty()) {
    ++held_lines_;
  } else {
    out.push_back('\n');
    partial_.clear();
  }
  ++rows_done_;
}

SystemStatus TeletypeWriter::Follow(const console::Screen& screen) {
  std::string out;
  const auto scrolled = screen.scrolls() - scrolls_;
  scrolls_ = screen.scrolls();
  if (scrolled > 0) {
    // With 3 rows done, a scroll of 3 makes the partial fourth row the first and it continues; a
    // scroll of 4 loses it.
    if (scrolled > static_cast<std::uint64_t>(rows_done_)) {
      // The row being sent went off the top with the rest.
      if (!partial_.empty()) out.push_back('\n');
      partial_.clear();
      rows_done_ = 0;
      held_lines_ = 0;
    } else {
      rows_done_ -= static_cast<int>(scrolled);
    }
  }
  const int row = screen.cursor_row();
  if (row <= rows_done_) {
    if (!partial_.empty()) out.push_back('\n');
    partial_.clear();
    held_lines_ = 0;
    rows_done_ = row - 1;
  }
  while (rows_done_ + 1 < row) {
    Amend(TrimmedRow(screen, rows_done_ + 1, kColumns), out);
    EndLine(out);
  }
  // The column counts from 1: at column 5 the first four cells go out.
  Amend(TrimmedRow(screen, row, screen.cursor_column() - 1), out);
  return Send(out);
}

SystemStatus TeletypeWriter::EndPage(const console::Screen& screen) {
  if (const SystemStatus followed = Follow(screen); !followed) return followed;
  std::string out;
  // Searching up from the bottom also finds text below the cursor, which Follow leaves unsent.
  int last = kRows;
  while (last > rows_done_ && TrimmedRow(screen, last, kColumns).empty()) --last;
  while (rows_done_ < last) {
    Amend(TrimmedRow(screen, rows_done_ + 1, kColumns), out);
    EndLine(out);
  }
  if (!partial_.empty()) EndLine(out);
  // A page without text leaves a separator already due in place.
  if (page_has_text_) form_feed_due_ = true;
  page_has_text_ = false;
  rows_done_ = 0;
  held_lines_ = 0;
  return Send(out);
}

SystemStatus TeletypeWriter::Send(const std::string& out) {
  return out.empty() ? SystemStatus() : WriteAll(fd_, out);
}

}  // namespace terminal
