// The three animations that bring the stored pictures onto the console.
#ifndef SPIRAL_SCREEN_REVEAL_EFFECTS_H_
#define SPIRAL_SCREEN_REVEAL_EFFECTS_H_

#include "console/console.h"

namespace screen {

// Repaints columns x1..x2 x rows y1..y2 of menu box 1 (ChoiceBox) or 2
// (WhatNextBox) in the given colours: 181 random cells delay_ms milliseconds
// apart (column drawn before row), then every cell column by column with no
// wait. The character of a cell is character x - x1 + 4 of the box's row, the
// box's own when x1 = 23. Leaves the given colours current.
void DissolveArea(Console& console, int menu, int x1, int x2, int y1, int y2, int background,
                  int ink, int delay_ms);

// Box 1 ChoiceBox, 2-4 ParameterBox for x1-x3, 5 ToleranceStepBox,
// 6 WhatNextBox: grows a black window from the centre in 40 steps of 15 ms
// with a hum rising from 20 to 59 Hz. Leaves the screen black but for the
// box, the background black, the cursor at column 1 of row 25 and the
// speaker silent.
void OpenBox(Console& console, int box);

// Picture 1-3 the banners, 4 the SearchScreen (with the formula of function
// 1-3), 5 the HelpBox: a ragged curtain falling in 17 passes, each followed by
// a 120 ms tone of 31..47 Hz; rows 23-25 are cleared at the end. Leaves the
// picture's background current and the cursor at column 80 of row 25.
void PresentPicture(Console& console, int picture, int function);

}  // namespace screen

#endif  // SPIRAL_SCREEN_REVEAL_EFFECTS_H_
