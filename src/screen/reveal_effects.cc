/*
 * Draws the stored pictures on the text console as animations: a box that opens from the centre, a
 * curtain that falls column by column, and a menu item that dissolves into new colours. The
 * pictures hold characters without colours, so the ink comes from rules by character and row, or
 * is one ink for a whole banner or item. A rule may leave the ink alone, so the console's current
 * ink carries over between cells and the drawing order matters.
 */
#include "screen/reveal_effects.h"

#include <array>
#include <cstdint>
#include <string>

#include "screen/screen_store.h"

namespace screen {
namespace {

using console::kBlack;
using console::kBlue;
using console::kColumns;
using console::kCyan;
using console::kGreen;
using console::kLightBlue;
using console::kLightCyan;
using console::kLightGreen;
using console::kLightGrey;
using console::kWhite;
using console::kYellow;

// Code page 866 codes of the characters that the ink rules name.
constexpr std::uint8_t kFullBlock = 219;
constexpr std::uint8_t kSmallYo = 241;         // "ё"
constexpr std::uint8_t kThinHorizontal = 196;  // "─"

// The ink "unchanged": the cell is written in whatever ink the last cell set.
constexpr int kKeepInk = -1;

// The capitals and the small letters up to "п" lie at 128-175, "р" to "я" at 224-239, with frames
// and blocks between. "ё" at 241 is in neither range, so a rule for text that has it must test
// kSmallYo as well.
bool IsRussianLetter(std::uint8_t ch) {
  return (ch >= 128 && ch <= 175) || (ch >= 224 && ch <= 239);
}

// "═", "╔", "╗", "╚", "╝", "║".
bool IsDoubleFrame(std::uint8_t ch) {
  return ch == 205 || ch == 201 || ch == 187 || ch == 200 || ch == 188 || ch == 186;
}

// "┌", "┐", "└", "┘", "│", "─".
bool IsSingleFrame(std::uint8_t ch) {
  return ch == 218 || ch == 191 || ch == 192 || ch == 217 || ch == 179 || ch == 196;
}

void ApplyInk(console::Console& console, int ink) {
  if (ink != kKeepInk) console.SetInk(ink);
}

// Ink of a box cell by the character stored there; row is the console row.
int BoxInk(Box box, std::uint8_t ch, int row) {
  if (box == Box::kChoice) {
    if (IsDoubleFrame(ch)) return kLightBlue;
    if (IsRussianLetter(ch)) return kWhite;
    return kLightGrey;
  }
  if (box != Box::kWhatNext) {
    // These boxes start at console row 6, so that row is the title and gets white; the same
    // letters further down are grey.
    const int title_ink = row == 6 ? kWhite : kLightGrey;
    if (IsDoubleFrame(ch) || IsSingleFrame(ch)) return kLightBlue;
    if (IsRussianLetter(ch) || ch == ':' || ch == '(' || ch == ')' || (ch >= 'E' && ch <= 'T')) {
      return title_ink;
    }
    if (ch == kFullBlock) return kBlack;
    if (box != Box::kToleranceStep && (ch == '#' || ch == 'x')) return title_ink;
    // In the stored boxes only spaces get this far, and a space shows nothing but the background.
    return kKeepInk;
  }
  if (IsDoubleFrame(ch)) return kLightBlue;
  if (IsRussianLetter(ch) || ch == kSmallYo || ch == 'h' || ch == 'e' || ch == 'l' || ch == 'p' ||
      ch == '-' || ch == '?') {
    return row == 8 ? kWhite : kLightGrey;
  }
  return kKeepInk;
}

int SearchScreenInk(std::uint8_t ch, int row) {
  if ((ch >= 182 && ch <= 188) || (ch >= 199 && ch <= 215)) return kLightBlue;
  if (ch == kThinHorizontal || ch == '=') return row == 3 ? kWhite : kLightBlue;
  if (IsRussianLetter(ch) || ch == ':' || ch == 'y') return kLightGrey;
  if (ch == 'f' || ch == '(' || ch == ')') return kWhite;
  if (ch == 'x') return row == 3 ? kWhite : kLightGrey;
  if (ch == kFullBlock) return kBlack;
  if (ch == 'h' || ch == 'm' || ch == 's') return kWhite;
  // Row 18 holds the clock "0h:00m:00s:00ms" with white digits; the digits of "x1", "x2" and "x3"
  // stay grey.
  if (ch >= '0' && ch <= '3') return row == 18 ? kWhite : kLightGrey;
  return kKeepInk;
}

int HelpBoxInk(std::uint8_t ch, int row) {
  if (IsDoubleFrame(ch)) return kLightBlue;
  // The range 65-122 takes in both cases of the Latin letters and also the underscores of "_все_".
  if (IsRussianLetter(ch) || ch == ':' || ch == '?' || (ch >= 65 && ch <= 122) || ch == '-' ||
      (ch >= '0' && ch <= '2') || ch == '(' || ch == ')' || ch == '.' || ch == '\'') {
    return row == 4 ? kWhite : kLightGrey;
  }
  return kKeepInk;
}

const StoredPicture& BoxPicture(Box box) {
  switch (box) {
    case Box::kChoice:
      return ChoiceBox();
    case Box::kToleranceStep:
      return ToleranceStepBox();
    case Box::kWhatNext:
      return WhatNextBox();
    default:
      return ParameterBox();
  }
}

// The parameter boxes show their variable's digit where the picture has "#".
bool IsParameterBoxOfVariable(Box box) {
  return box == Box::kParameterX1 || box == Box::kParameterX2 || box == Box::kParameterX3;
}

// The reference outlives the entry, because the pictures are statics in the screen store.
struct PresentedPicture {
  const StoredPicture& picture;
  int background;
  int starting_ink;  // kKeepInk: the ink stays as it is
};

PresentedPicture PictureEntry(Picture picture) {
  switch (picture) {
    case Picture::kBanner1:
      return {Banner1(), kBlue, kYellow};
    case Picture::kBanner2:
      return {Banner2(), kGreen, kLightGreen};
    case Picture::kBanner3:
      return {Banner3(), kCyan, kLightCyan};
    case Picture::kSearchScreen:
      return {SearchScreen(), kBlack, kKeepInk};
    default:
      return {HelpBox(), kBlack, kKeepInk};
  }
}

bool IsBanner(Picture picture) {
  return picture == Picture::kBanner1 || picture == Picture::kBanner2 ||
         picture == Picture::kBanner3;
}

// Must hold before StoredChar is called, which does not check its indices. The right and bottom
// bounds are exclusive: left 20 and width 40 cover columns 20 to 59.
bool Inside(const StoredPicture& picture, int x, int y) {
  return x >= picture.left && x < picture.left + picture.width && y >= picture.top &&
         y < picture.top + picture.height;
}

// One cell of a picture under the falling curtain; the cursor is at (c, r).
void DrawPictureCell(console::Console& console, Picture picture, const StoredPicture& stored,
                     int function, int c, int r) {
  const std::uint8_t ch = StoredChar(stored, c, r);
  if (IsBanner(picture)) {
    console.WriteChar(ch);
    return;
  }
  console.SetBackground(kBlue);
  if (picture == Picture::kSearchScreen) {
    if (ch == '#') {
      // The chosen function's formula, taken from the ChoiceBox one column
      // to the left, so it appears one column right of the menu's.
      console.SetInk(kWhite);
      // For function 1, cell (36, 2) takes the "e" of "exp" from (35, 7) of the ChoiceBox;
      // function 3 reads rows 17 and 19. Any other number writes nothing, which keeps the lookup
      // inside the box.
      if (function >= 1 && function <= 3)
        console.WriteChar(StoredChar(ChoiceBox(), c - 1, r + 5 * function));
    } else {
      ApplyInk(console, SearchScreenInk(ch, r));
      console.WriteChar(ch);
    }
  } else {
    ApplyInk(console, HelpBoxInk(ch, r));
    console.WriteChar(ch);
  }
  // PresentPicture writes to row 25 without setting a background, so the black around these
  // pictures must be current again after each cell.
  console.SetBackground(kBlack);
}

}  // namespace

// Relies on the order of the enum's values: row 1 gives kParameterX1 and row 4 gives
// kToleranceStep. The row is not checked.
Box ParameterDialogBox(int row) { return static_cast<Box>(static_cast<int>(Box::kChoice) + row); }

MenuItemCells CellsOfMenuItem(Menu menu, int item) {
  if (menu == Menu::kFunction) return {23, 56, 5 * item + 2, 5 * item + 4};
  return {23, 56, 8 + 2 * item, 8 + 2 * item};
}

void DissolveArea(console::Console& console, Menu menu, int x1, int x2, int y1, int y2,
                  int background, int ink, int delay_ms) {
  const StoredPicture& box = menu == Menu::kFunction ? ChoiceBox() : WhatNextBox();
  // Character x - x1 + 4 of the stored row (1-based): the box's own cell
  // when x1 is three columns right of its frame.
  auto cell = [&](int x, int y) {
    const std::string& row = box.rows[static_cast<std::size_t>(y - box.top)];
    return static_cast<std::uint8_t>(row[static_cast<std::size_t>(x - x1 + 3)]);
  };
  auto draw = [&](int x, int y) {
    console.MoveCursor(x, y);
    console.SetBackground(background);
    console.SetInk(ink);
    console.WriteChar(cell(x, y));
  };
  // Random draws repeat some cells and can miss others, and an item of the function menu has 34 x
  // 3 = 102 of them, so the full sweep afterwards is what guarantees the new colours everywhere.
  for (int n = 0; n < 181; ++n) {
    const int x = x1 + console.Random(x2 - x1 + 1);  // the column is drawn first
    const int y = y1 + console.Random(y2 - y1 + 1);
    draw(x, y);
    console.Wait(delay_ms);
  }
  for (int x = x1; x <= x2; ++x) {
    for (int y = y1; y <= y2; ++y) draw(x, y);
  }
}

void PaintMenuItem(console::Console& console, Menu menu, int item, int background, int ink,
                   int delay_ms) {
  const MenuItemCells cells = CellsOfMenuItem(menu, item);
  DissolveArea(console, menu, cells.left, cells.right, cells.top, cells.bottom, background, ink,
               delay_ms);
}

void OpenBox(console::Console& console, Box box) {
  const StoredPicture& stored = BoxPicture(box);
  const bool has_variable = IsParameterBoxOfVariable(box);
  // The window covers columns s to 81 - s and is repainted whole at each step. It starts as
  // columns 40 and 41 of row 12 and ends as columns 1 to 80 of rows 0 to 25, so the black cells
  // need the row test below.
  for (int s = 40; s >= 1; --s) {
    // The hum rises step by step and is never silenced in between.
    console.ToneOn(60 - s);
    const int top = ScaledRow(s);
    const int bottom = ScaledRow(81 - s);
    for (int x = s; x <= 81 - s; ++x) {
      for (int y = top; y <= bottom; ++y) {
        if (Inside(stored, x, y)) {
          std::uint8_t ch = StoredChar(stored, x, y);
          console.SetBackground(kBlue);
          console.MoveCursor(x, y);
          // The ink is chosen while ch is still "#", as BoxInk has no colour for the digit that
          // replaces it. kParameterX1 has the value 2 and so shows "1".
          ApplyInk(console, BoxInk(box, ch, y));
          if (has_variable && ch == '#') {
            ch = static_cast<std::uint8_t>('0' + static_cast<int>(box) - 1);
          }
          console.WriteChar(ch);
        } else if (x < 80 && y >= 1 && y < 25) {
          console.SetBackground(kBlack);
          console.MoveCursor(x, y);
          console.WriteChar(' ');
        }
        // Column 80 and row 25 wait for the end: writing (80, 25) would
        // scroll the screen.
      }
    }
    console.Wait(15);
  }
  // The steps above left column 80 and row 25 with their old contents. Row 25 is cleared rather
  // than filled with spaces, so that no character goes to its last column.
  console.SetBackground(kBlack);
  for (int row = 1; row <= 24; ++row) {
    console.MoveCursor(80, row);
    console.WriteChar(' ');
  }
  console.MoveCursor(1, 25);
  console.ClearToEndOfRow();
  console.ToneOff();
}

void PresentPicture(console::Console& console, Picture picture, int function) {
  const PresentedPicture entry = PictureEntry(picture);
  const StoredPicture& stored = entry.picture;
  std::array<int, kColumns + 1> depth{};  // by console column, 1-based
  console.SetBackground(entry.background);
  ApplyInk(console, entry.starting_ink);
  // Each column falls 1 to 3 rows per pass on its own, which makes the edge ragged. Seventeen
  // passes take it down 34 rows on average, past the 24 that show the picture.
  for (int k = 1; k <= 17; ++k) {
    for (int c = 1; c <= kColumns; ++c) {
      const int fall = 1 + console.Random(3);
      for (int j = 1; j <= fall; ++j) {
        const int r = depth[static_cast<std::size_t>(c)] + j;
        if (r <= 24) {
          console.MoveCursor(c, r);
          if (Inside(stored, c, r)) {
            DrawPictureCell(console, picture, stored, function, c, r);
          } else {
            console.SetBackground(entry.background);
            console.WriteChar(' ');
          }
        } else if (c != kColumns) {
          // Past the bottom the curtain keeps the last row in its colour;
          // (80, 25) is never written, as that would scroll.
          console.MoveCursor(c, 25);
          console.WriteChar(' ');
        }
      }
      depth[static_cast<std::size_t>(c)] += fall;
    }
    console.Tone(30 + k, 120);
  }
  // The lowest pictures end at row 22, so this cuts nothing off them.
  for (int row = 23; row <= 25; ++row) {
    console.MoveCursor(1, row);
    console.ClearToEndOfRow();
  }
  console.MoveCursor(80, 25);
}

}  // namespace screen
