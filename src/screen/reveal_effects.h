// The three animations that bring the stored pictures onto the console.
#ifndef SPIRAL_SCREEN_REVEAL_EFFECTS_H_
#define SPIRAL_SCREEN_REVEAL_EFFECTS_H_

#include "screen/console.h"

namespace screen {

// Repaints columns x1..x2 x rows y1..y2 of menu box 1 (ChoiceBox) or 2
// (WhatNextBox) in the given colours: 181 random cells delay_ms apart, then
// every cell column by column.
void DissolveArea(Console& console, int menu, int x1, int x2, int y1, int y2, int background,
                  int ink, int delay_ms);

// Box 1 ChoiceBox, 2-4 ParameterBox for x1-x3, 5 ToleranceStepBox,
// 6 WhatNextBox: grows a black window from the centre with a rising hum.
void OpenBox(Console& console, int box);

// Picture 1-3 the banners, 4 the SearchScreen (with the formula of function),
// 5 the HelpBox: a falling curtain with 17 tones.
void PresentPicture(Console& console, int picture, int function);

}  // namespace screen

#endif  // SPIRAL_SCREEN_REVEAL_EFFECTS_H_
