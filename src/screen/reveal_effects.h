// The three animations that bring the stored pictures onto the console.
#ifndef SPIRAL_SCREEN_REVEAL_EFFECTS_H_
#define SPIRAL_SCREEN_REVEAL_EFFECTS_H_

#include "console/console.h"

namespace screen {

// The boxes, pictures and menus by the numbers of the program's description.
enum class Box {
  kChoice = 1,       // the function menu
  kParameterX1 = 2,  // the parameter dialog of x1 (x2, x3 follow)
  kParameterX2 = 3,
  kParameterX3 = 4,
  kToleranceStep = 5,  // the dialog of the tolerance and the step
  kWhatNext = 6,
};
enum class Picture { kBanner1 = 1, kBanner2 = 2, kBanner3 = 3, kSearchScreen = 4, kHelp = 5 };
enum class Menu { kFunction = 1, kWhatNext = 2 };

// The box of the parameter dialog for row 1-4 of the parameter table.
Box ParameterDialogBox(int row);

// Rows per column of the console (25 / 80 = 5 / 16), kept exact in integers:
// the growing box and the farewell's rings keep the screen's proportions.
inline int ScaledRow(int column) { return column * 5 / 16; }

// The cells of item 1-3 of a menu: columns 23-56 of three rows, five apart
// from row 7 on (function menu), or of one row, two apart from row 10 on
// (what-next menu).
struct MenuItemCells {
  int left;
  int right;
  int top;
  int bottom;
};
MenuItemCells CellsOfMenuItem(Menu menu, int item);

// Repaints columns x1..x2 x rows y1..y2 of the menu's box (ChoiceBox or
// WhatNextBox) in the given colours: 181 random cells delay_ms milliseconds
// apart (column drawn before row), then every cell column by column with no
// wait. The character of a cell is character x - x1 + 4 of the box's row, the
// box's own when x1 = 23. Leaves the given colours current.
void DissolveArea(console::Console& console, Menu menu, int x1, int x2, int y1, int y2,
                  int background, int ink, int delay_ms);
// DissolveArea over the cells of a menu item.
void PaintMenuItem(console::Console& console, Menu menu, int item, int background, int ink,
                   int delay_ms);

// Grows a black window from the centre with the box in 40 steps of 15 ms
// with a hum rising from 20 to 59 Hz. Leaves the screen black but for the
// box, the background black, the cursor at column 1 of row 25 and the
// speaker silent.
void OpenBox(console::Console& console, Box box);

// A ragged curtain falling in 17 passes, each followed by a 120 ms tone of
// 31..47 Hz, brings the picture (the search screen with the formula of
// function 1-3); rows 23-25 are cleared at the end. Leaves the picture's
// background current and the cursor at column 80 of row 25.
void PresentPicture(console::Console& console, Picture picture, int function);

}  // namespace screen

#endif  // SPIRAL_SCREEN_REVEAL_EFFECTS_H_
