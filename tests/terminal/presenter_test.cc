// The presenter's frames drawn through a terminal emulator (libvterm) and
// compared cell by cell, colours included, with the Screen model; plus the
// economy of the frames and the plain-text pages.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <tuple>

#include "console/cp866.h"
#include "console/screen_model.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_page_writer.h"
#include "terminal/terminal_presenter.h"

namespace terminal {
namespace {

using console::kColumns;
using console::kRows;

// The one code point of a glyph's UTF-8 text.
std::uint32_t CodePoint(std::string_view utf8) { return console::DecodeUtf8Front(utf8).code; }

// A terminal emulator (80x25 unless told) fed with the presenter's bytes.
class Emulator {
 public:
  explicit Emulator(int rows = kRows, int columns = kColumns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = [] {
      VTermScreenCallbacks c{};
      c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        if (prop == VTERM_PROP_CURSORVISIBLE)
          static_cast<Emulator*>(user)->cursor_visible_ = value->boolean;
        return 1;
      };
      return c;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
    // The backend sends the modes before its first frame.
    Feed(kEnterModes);
  }
  ~Emulator() { vterm_free(vt_); }

  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Whether the terminal cell (0-based) is a blank in the default colours.
  bool IsUntouched(int column, int row) const {
    VTermScreenCell got{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &got);
    return (got.chars[0] == 0 || got.chars[0] == ' ') && VTERM_COLOR_IS_DEFAULT_BG(&got.bg);
  }

  // Empty when the emulator shows screen with its top-left cell at terminal
  // column 1 + column_offset, row 1 + row_offset; else the first difference.
  // A full block is expected as a blank on its ink's colour.
  std::string Compare(const console::Screen& screen, ColourDepth depth, int column_offset = 0,
                      int row_offset = 0) const {
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        VTermScreenCell got{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1 + row_offset, column - 1 + column_offset},
                              &got);
        console::Cell want = screen.at(column, row);
        if (want.ch == 219) want = console::Cell{' ', want.ink, want.ink};
        std::string where = "column " + std::to_string(column) + " row " + std::to_string(row);
        std::uint32_t glyph = got.chars[0] == 0 ? ' ' : got.chars[0];
        if (glyph != CodePoint(console::Cp866ToUtf8(want.ch)) || got.width != 1) {
          return where + ": character " + std::to_string(glyph) + ", want byte " +
                 std::to_string(want.ch);
        }
        if (!ColourIs(got.fg, want.ink, depth)) return where + ": ink";
        if (!ColourIs(got.bg, want.background, depth)) return where + ": background";
      }
    }
    if (cursor_visible_ != screen.cursor_visible()) return "cursor visibility";
    if (screen.cursor_visible()) {
      VTermPos cursor{};
      vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
      if (cursor.row != screen.cursor_row() - 1 + row_offset ||
          cursor.col != screen.cursor_column() - 1 + column_offset) {
        return "cursor position";
      }
    }
    return "";
  }

 private:
  static bool ColourIs(const VTermColor& got, int dos, ColourDepth depth) {
    if (depth == ColourDepth::kTrueColour) {
      std::uint32_t rgb = VgaRgb(dos);
      return VTERM_COLOR_IS_RGB(&got) && got.rgb.red == (rgb >> 16) &&
             got.rgb.green == ((rgb >> 8) & 0xFF) && got.rgb.blue == (rgb & 0xFF);
    }
    // Blue and red swap places between the two numberings.
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int index = kAnsi[dos & 7] + (dos >= 8 ? 8 : 0);
    return VTERM_COLOR_IS_INDEXED(&got) && !VTERM_COLOR_IS_DEFAULT_FG(&got) &&
           !VTERM_COLOR_IS_DEFAULT_BG(&got) && got.indexed.idx == index;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  bool cursor_visible_ = true;
};

int CountOf(std::string_view haystack, std::string_view needle) {
  int count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// Escape sequences that end in final (m for colours, H/G for moves).
int CountSequences(std::string_view bytes, char final) {
  int count = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
    std::size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
    if (end < bytes.size() && bytes[end] == final) ++count;
  }
  return count;
}

// Every presenter test runs with erasing on (a terminal with bce) and off.
class PresenterDepth : public ::testing::TestWithParam<std::tuple<ColourDepth, bool>> {};
class Presenter : public ::testing::TestWithParam<bool> {};

std::string ErasingName(const ::testing::TestParamInfo<bool>& param) {
  return param.param ? "Erasing" : "Writing";
}
std::string DepthName(const ::testing::TestParamInfo<std::tuple<ColourDepth, bool>>& param) {
  const auto [depth, erase] = param.param;
  return std::string(depth == ColourDepth::kSixteen ? "Sixteen" : "TrueColour") +
         (erase ? "Erasing" : "Writing");
}

// Random drawing of every kind the programs do (text in all colours and all
// 256 bytes, clears, clears to the row's end, scrolls, cursor shown and
// hidden), a frame after each burst: the emulator always shows the model.
TEST_P(PresenterDepth, EmulatorShowsTheModelAfterEveryFrame) {
  const auto [depth, erase] = GetParam();
  TerminalPresenter presenter(depth, nullptr, erase);
  Emulator emulator;
  console::Screen screen;
  std::mt19937 random(866);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int frame = 0; frame < 300; ++frame) {
    int operations = 1 + pick(frame % 10 == 0 ? 400 : 12);
    for (int i = 0; i < operations; ++i) {
      switch (pick(20)) {
        case 0:
          screen.Clear();
          break;
        case 1:
          screen.ClearToEndOfRow();
          break;
        case 2:
          screen.MoveCursor(80, 25);  // the bottom-right cell scrolls the model
          screen.WriteChar(static_cast<std::uint8_t>(pick(256)));
          break;
        case 3:
          screen.SetCursorVisible(pick(2) == 0);
          break;
        case 4:
        case 5:
          screen.SetInk(pick(16));
          screen.SetBackground(pick(8));
          break;
        case 6: {  // a vertical strip, as a window opening column by column draws
          int column = 1 + pick(kColumns);
          for (int row = 1 + pick(kRows), n = pick(kRows); n > 0 && row <= kRows; --n, ++row) {
            screen.MoveCursor(column, row);
            if (column == kColumns && row == kRows) break;  // would scroll
            screen.WriteChar(static_cast<std::uint8_t>(pick(256)));
          }
          break;
        }
        default:
          screen.MoveCursor(1 + pick(kColumns), 1 + pick(kRows));
          for (int n = pick(30); n > 0; --n) screen.WriteChar(static_cast<std::uint8_t>(pick(256)));
      }
    }
    std::string bytes;
    presenter.Frame(screen, bytes);
    emulator.Feed(bytes);
    ASSERT_EQ(emulator.Compare(screen, depth), "") << "after frame " << frame;
    ASSERT_TRUE(presenter.Shows(screen));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Depths, PresenterDepth,
    ::testing::Combine(::testing::Values(ColourDepth::kSixteen, ColourDepth::kTrueColour),
                       ::testing::Bool()),
    DepthName);

// A screen with text in many colours, as the effects mode's pictures are.
console::Screen ColourfulScreen() {
  console::Screen screen;
  screen.SetBackground(1);
  screen.Clear();
  for (int row = 1; row <= kRows; ++row) {
    screen.MoveCursor(1, row);
    screen.SetInk(row % 16);
    screen.SetBackground(row % 8);
    for (int column = 1; column <= kColumns - (row == kRows ? 1 : 0); ++column) {
      screen.WriteChar(static_cast<std::uint8_t>(0xB0 + (row + column) % 48));
    }
  }
  return screen;
}

TEST_P(Presenter, UnchangedScreenSendsNothingAndOneCellSendsAFewBytes) {
  for (ColourDepth depth : {ColourDepth::kSixteen, ColourDepth::kTrueColour}) {
    TerminalPresenter presenter(depth, nullptr, GetParam());
    Emulator emulator;
    console::Screen screen = ColourfulScreen();
    screen.SetCursorVisible(false);
    std::string full;
    presenter.Frame(screen, full);
    emulator.Feed(full);
    std::string again;
    presenter.Frame(screen, again);
    EXPECT_EQ(again, "");

    screen.MoveCursor(40, 12);
    screen.SetInk(14);
    screen.SetBackground(4);
    screen.WriteChar(0x8F);  // П
    std::string one;
    presenter.Frame(screen, one);
    emulator.Feed(one);
    EXPECT_EQ(emulator.Compare(screen, depth), "");
    // A move, one colour code and a two-byte character.
    EXPECT_LE(one.size(), depth == ColourDepth::kSixteen ? 18u : 44u) << one;
    std::cout << "[ measure ] depth " << static_cast<int>(depth) << ": full repaint " << full.size()
              << " bytes, one-cell change " << one.size() << " bytes\n";
  }
}

TEST_P(Presenter, NeighboursNeedNoMoveAndColoursAreNotRepeated) {
  TerminalPresenter presenter(ColourDepth::kSixteen, nullptr, GetParam());
  console::Screen screen;
  screen.SetCursorVisible(false);
  std::string ignored;
  presenter.Frame(screen, ignored);

  // Two words on one row in one colour, a gap between them, then a third
  // word in another colour on the next row.
  screen.SetInk(15);
  screen.SetBackground(1);
  screen.MoveCursor(10, 5);
  screen.WriteText("Alpha");
  screen.MoveCursor(20, 5);
  screen.WriteText("Beta");
  screen.SetInk(12);
  screen.MoveCursor(10, 6);
  screen.WriteText("Gamma");
  std::string bytes;
  presenter.Frame(screen, bytes);
  EXPECT_EQ(CountSequences(bytes, 'm'), 2) << bytes;  // white on blue once, light red once
  int moves = 0;
  for (char final : {'H', 'G', 'A', 'B', 'C', 'D'}) moves += CountSequences(bytes, final);
  EXPECT_EQ(moves, 3) << bytes;
  EXPECT_EQ(CountOf(bytes, "Alpha") + CountOf(bytes, "Beta") + CountOf(bytes, "Gamma"), 3);
}

TEST_P(Presenter, AShortGapInTheSameColoursIsWrittenAgainInsteadOfMoved) {
  TerminalPresenter presenter(ColourDepth::kSixteen, nullptr, GetParam());
  console::Screen screen;
  screen.SetCursorVisible(false);
  std::string bytes;
  presenter.Frame(screen, bytes);
  screen.MoveCursor(10, 8);
  screen.WriteText("ab");
  screen.MoveCursor(13, 8);
  screen.WriteText("cd");
  screen.MoveCursor(30, 8);
  screen.WriteText("ef");
  bytes.clear();
  presenter.Frame(screen, bytes);
  EXPECT_EQ(bytes, "\x1b[8;10Hab cd\x1b[30Gef");
}

TEST_P(Presenter, CursorFollowsTheModelAndHidesWhenAsked) {
  TerminalPresenter presenter(ColourDepth::kSixteen, nullptr, GetParam());
  Emulator emulator;
  console::Screen screen;
  screen.MoveCursor(7, 9);
  std::string bytes;
  presenter.Frame(screen, bytes);
  emulator.Feed(bytes);
  EXPECT_EQ(emulator.Compare(screen, ColourDepth::kSixteen), "");
  EXPECT_EQ(CountOf(bytes, "\x1b[?25h"), 1);

  screen.SetCursorVisible(false);
  bytes.clear();
  presenter.Frame(screen, bytes);
  EXPECT_EQ(bytes, "\x1b[?25l");
  emulator.Feed(bytes);
  EXPECT_EQ(emulator.Compare(screen, ColourDepth::kSixteen), "");

  screen.SetCursorVisible(true);
  bytes.clear();
  presenter.Frame(screen, bytes);
  EXPECT_EQ(bytes, "\x1b[?25h");  // the terminal's cursor is still at 7,9
}

TEST_P(Presenter, InvalidateRepaintsOverWhateverTheTerminalShows) {
  TerminalPresenter presenter(ColourDepth::kSixteen, nullptr, GetParam());
  Emulator emulator;
  console::Screen screen = ColourfulScreen();
  std::string bytes;
  presenter.Frame(screen, bytes);
  emulator.Feed(bytes);
  // A stop, a program that leaves scrolling margins behind, a resume.
  emulator.Feed("\x1b[0m\x1b[2J\x1b[5;10r\x1b[5;5Hshell output\r\n$ ");
  presenter.Invalidate();
  bytes.clear();
  presenter.Frame(screen, bytes);
  emulator.Feed(bytes);
  EXPECT_EQ(emulator.Compare(screen, ColourDepth::kSixteen), "");
  // Moves down a column across the old margin's row scroll nothing.
  screen.SetInk(15);
  for (int row = 2; row <= 24; ++row) {
    screen.MoveCursor(30, row);
    screen.WriteChar('|');
  }
  bytes.clear();
  presenter.Frame(screen, bytes);
  emulator.Feed(bytes);
  EXPECT_EQ(emulator.Compare(screen, ColourDepth::kSixteen), "");
}

// A window growing by one column on each side per frame and by a row at
// top and bottom every third frame, all in one colour: only its new cells
// change, two strips one cell wide (and two rows). Written down the
// columns, a strip's cell costs an index, a back-space and the character.
TEST_P(PresenterDepth, GrowingWindowIsWrittenDownItsColumns) {
  const auto [depth, erase] = GetParam();
  TerminalPresenter presenter(depth, nullptr, erase);
  Emulator emulator;
  console::Screen screen;
  screen.SetCursorVisible(false);
  std::string bytes;
  presenter.Frame(screen, bytes);
  emulator.Feed(bytes);
  screen.SetInk(14);
  screen.SetBackground(1);
  std::size_t sent = 0;
  int changed = 0;
  for (int step = 0; step <= 11; ++step) {  // 0: the first window, not counted
    int left = 40 - step;
    int right = 41 + step;
    int top = 10 - step / 3;
    int bottom = 16 + step / 3;
    for (int column = left; column <= right; ++column) {
      for (int row = top; row <= bottom; ++row) {
        screen.MoveCursor(column, row);
        screen.WriteChar('#');
      }
    }
    bool rows_grow = step % 3 == 0;
    if (step == 0) {
      bytes.clear();
      presenter.Frame(screen, bytes);
      emulator.Feed(bytes);
      continue;
    }
    changed += 2 * (bottom - top + 1) + (rows_grow ? 2 * (right - left - 1) : 0);
    bytes.clear();
    presenter.Frame(screen, bytes);
    emulator.Feed(bytes);
    ASSERT_EQ(emulator.Compare(screen, depth), "") << "after step " << step;
    // Down a strip: "#", vertical tab (a line feed that output processing
    // leaves alone), back-space, "#".
    static constexpr std::string_view kDown = "#\v\b#";
    if (!rows_grow) {
      EXPECT_NE(bytes.find(kDown), std::string::npos) << "step " << step;
    }
    sent += bytes.size();
  }
  // Down a strip a cell costs 3 bytes; row by row each needs a move of 4
  // to 8.
  EXPECT_LE(sent, static_cast<std::size_t>(3 * changed + 11 * 40)) << changed;
  std::cout << "[ measure ] depth " << static_cast<int>(depth) << ": growing window " << sent
            << " bytes for " << changed << " changed cells\n";
}

// In a larger window the screen stands in the middle: every frame lands at
// the origin, the terminal's cells around it stay blank, and a new origin
// (after a resize) repaints the whole screen there.
TEST_P(Presenter, ScreenStandsWhereTheOriginPutsIt) {
  struct Window {
    int columns, rows, column_offset, row_offset;
  };
  for (const Window& window :
       {Window{100, 30, 10, 2}, Window{81, 26, 0, 0}, Window{200, 60, 60, 17}}) {
    TerminalPresenter presenter(ColourDepth::kSixteen, nullptr, GetParam());
    presenter.SetOrigin(window.column_offset, window.row_offset);
    Emulator emulator(window.rows, window.columns);
    console::Screen screen = ColourfulScreen();
    screen.MoveCursor(7, 9);
    std::string bytes;
    presenter.Frame(screen, bytes);
    emulator.Feed(bytes);
    EXPECT_EQ(
        emulator.Compare(screen, ColourDepth::kSixteen, window.column_offset, window.row_offset),
        "")
        << window.columns << "x" << window.rows;
    // Small changes move relatively and by column: still at the origin.
    for (int row = 3; row <= 20; row += 5) {
      screen.MoveCursor(1 + row, row);
      screen.WriteText("changed");
    }
    screen.MoveCursor(80, 25);
    bytes.clear();
    presenter.Frame(screen, bytes);
    emulator.Feed(bytes);
    EXPECT_EQ(
        emulator.Compare(screen, ColourDepth::kSixteen, window.column_offset, window.row_offset),
        "")
        << window.columns << "x" << window.rows;
  }
  // A resize from 100x30 to 120x40: the whole screen again at the new place.
  TerminalPresenter presenter(ColourDepth::kSixteen, nullptr, GetParam());
  presenter.SetOrigin(10, 2);
  console::Screen screen = ColourfulScreen();
  std::string bytes;
  presenter.Frame(screen, bytes);
  Emulator emulator(40, 120);
  presenter.SetOrigin(20, 7);
  bytes.clear();
  presenter.Frame(screen, bytes);
  emulator.Feed(bytes);
  EXPECT_EQ(emulator.Compare(screen, ColourDepth::kSixteen, 20, 7), "");
}

// A full block goes out as a blank on its ink's colour (no seams where a
// font's block is smaller than the cell), a bright ink as a bright background.
TEST_P(Presenter, FullBlockIsABlankOnItsInksColour) {
  TerminalPresenter presenter(ColourDepth::kSixteen, nullptr, GetParam());
  console::Screen screen;
  screen.SetCursorVisible(false);
  std::string bytes;
  presenter.Frame(screen, bytes);
  screen.SetBackground(1);
  screen.SetInk(0);
  screen.MoveCursor(5, 5);
  screen.WriteText("\xDB\xDB\xDB");
  bytes.clear();
  presenter.Frame(screen, bytes);
  // Black blanks: the terminal's background is black already.
  EXPECT_EQ(bytes, "\x1b[5;5H\x1b[30m   ");
  screen.SetInk(14);
  screen.MoveCursor(10, 5);
  screen.WriteChar(0xDB);
  bytes.clear();
  presenter.Frame(screen, bytes);
  EXPECT_EQ(bytes, "\x1b[2C\x1b[93;103m ");
}

// Without colours (NO_COLOR) no colour code is sent at all, and a full block
// stays a block.
TEST_P(Presenter, NoColourDepthSendsNoColourCodes) {
  TerminalPresenter presenter(ColourDepth::kNone, nullptr, GetParam());
  console::Screen screen = ColourfulScreen();
  screen.MoveCursor(5, 5);
  screen.SetInk(0);
  screen.WriteChar(0xDB);
  std::string bytes;
  presenter.Frame(screen, bytes);
  screen.SetInk(12);
  screen.WriteText("more");
  presenter.Frame(screen, bytes);
  EXPECT_EQ(CountSequences(bytes, 'm'), 1) << "only the reset that starts the first frame";
  EXPECT_EQ(bytes.find("\x1b[0m"), 0u);
  EXPECT_NE(bytes.find("█"), std::string::npos);
  EXPECT_NE(bytes.find("more"), std::string::npos);
}

TEST_P(Presenter, ColourNumbersMapToTerminalColours) {
  // DOS blue 1 is ANSI blue 4, brown 6 is ANSI 3; bright inks use 90-97.
  EXPECT_EQ(AnsiIndex(1), 4);
  EXPECT_EQ(AnsiIndex(4), 1);
  EXPECT_EQ(AnsiIndex(6), 3);
  EXPECT_EQ(AnsiIndex(14), 3);
  EXPECT_EQ(VgaRgb(6), 0xAA5500u);  // brown, not dark yellow
  EXPECT_EQ(VgaRgb(14), 0xFFFF55u);
  EXPECT_EQ(ColourDepthFromColorterm("truecolor"), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthFromColorterm("24bit"), ColourDepth::kTrueColour);
  EXPECT_EQ(ColourDepthFromColorterm("yes"), ColourDepth::kSixteen);
  EXPECT_EQ(ColourDepthFromColorterm(nullptr), ColourDepth::kSixteen);
}

INSTANTIATE_TEST_SUITE_P(Erase, Presenter, ::testing::Bool(), ErasingName);

// Where the terminal erases in the current background, blanks of one colour
// go out as erases: the whole display, a row's end, a count of cells; the
// same frames without erasing write the blanks. Around a screen that does
// not fill the terminal only counted erases are used.
TEST(PresenterErase, BlanksInOneColourGoOutAsErasesWhereTheyFit) {
  TerminalPresenter erasing(ColourDepth::kSixteen, nullptr, true);
  TerminalPresenter writing(ColourDepth::kSixteen, nullptr, false);
  Emulator erased;
  Emulator written;
  console::Screen screen = ColourfulScreen();
  auto frame = [&](std::string& erase_bytes, std::string& write_bytes) {
    erase_bytes.clear();
    write_bytes.clear();
    erasing.Frame(screen, erase_bytes);
    writing.Frame(screen, write_bytes);
    erased.Feed(erase_bytes);
    written.Feed(write_bytes);
    EXPECT_EQ(erased.Compare(screen, ColourDepth::kSixteen), "");
    EXPECT_EQ(written.Compare(screen, ColourDepth::kSixteen), "");
  };
  std::string e, w;
  frame(e, w);
  screen.SetBackground(4);
  screen.Clear();
  frame(e, w);
  EXPECT_EQ(CountOf(e, "\x1b[2J"), 1);
  EXPECT_LT(e.size(), 20u);
  EXPECT_EQ(CountOf(w, "\x1b[2J"), 0);
  EXPECT_GT(w.size(), 2000u);

  screen.SetBackground(2);
  screen.MoveCursor(1, 10);
  screen.ClearToEndOfRow();
  for (int column = 30; column < 50; ++column) {
    screen.MoveCursor(column, 12);
    screen.WriteChar(' ');
  }
  frame(e, w);
  EXPECT_EQ(CountOf(e, "\x1b[K"), 1);
  EXPECT_EQ(CountOf(e, "\x1b[20X"), 1);
  EXPECT_EQ(CountOf(w, "\x1b[K") + CountOf(w, "X"), 0);
  EXPECT_LT(e.size(), w.size() / 3);

  // In a window of 100x30 the screen stands at column 11, row 3.
  TerminalPresenter centred(ColourDepth::kSixteen, nullptr, true);
  centred.SetTerminalSize(100, 30);
  centred.SetOrigin(10, 2);
  Emulator window(30, 100);
  std::string bytes;
  centred.Frame(ColourfulScreen(), bytes);
  screen.SetBackground(5);
  screen.Clear();
  centred.Frame(screen, bytes);
  window.Feed(bytes);
  EXPECT_EQ(window.Compare(screen, ColourDepth::kSixteen, 10, 2), "");
  EXPECT_EQ(CountOf(bytes, "\x1b[2J"), 1);  // only the first frame's own clear
  EXPECT_EQ(CountOf(bytes, "\x1b[K"), 0);
  EXPECT_GT(CountOf(bytes, "\x1b[80X"), 0);
  for (int row = 0; row < 30; ++row) {
    EXPECT_TRUE(window.IsUntouched(5, row)) << row;
    EXPECT_TRUE(window.IsUntouched(95, row)) << row;
  }
}

TEST(PageText, RowsUpToTheLastWithTextTrailingBlanksRemoved) {
  console::Screen screen;
  EXPECT_EQ(PageText(screen), "");
  EXPECT_EQ(LastUsedRow(screen), 0);
  screen.MoveCursor(1, 1);
  screen.WriteText("Hello   ");
  screen.MoveCursor(3, 3);
  screen.WriteText(console::ToCp866("Мир ╔═╗"));
  screen.MoveCursor(1, 5);
  screen.SetBackground(1);
  screen.WriteText("   ");  // coloured blanks: no text, but a used row
  EXPECT_EQ(PageText(screen), "Hello\n\n  Мир ╔═╗\n");
  EXPECT_EQ(LastUsedRow(screen), 5);
}

TEST(PageText, PagesAreSeparatedByAFormFeedLineAndBlankScreensSkipped) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    TerminalPageWriter writer(fds[1]);
    console::Screen screen;
    writer.Page(screen);  // blank: nothing, and no separator later
    screen.WriteText("one");
    writer.Page(screen);
    screen.Clear();
    writer.Page(screen);
    screen.WriteText("two");
    writer.Page(screen);
  }
  close(fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(fds[0]);
  EXPECT_EQ(text, "one\n\f\ntwo\n");
}

TEST(LeaveBytes, RestoreEveryModeAndPutTheCursorBelowTheScreen) {
  std::string bytes = LeaveBytes(8, 40);
  for (std::string_view part : {"\x1b[0m", "\x1b[?7h", "\x1b[?25h", "\x1b[<u", "\x1b[>4m"}) {
    EXPECT_NE(bytes.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "\x1b[8H");
  EXPECT_EQ(bytes.find("2J"), std::string::npos);  // never clears
  // Below a 25-row terminal: the last row, then one line scrolls.
  std::string scrolled = LeaveBytes(26, 25);
  EXPECT_EQ(scrolled.substr(scrolled.size() - 7), "\x1b[25H\r\n");
}

}  // namespace
}  // namespace terminal
