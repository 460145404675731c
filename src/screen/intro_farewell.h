// The show at the start and the end of the effects mode.
#ifndef SPIRAL_SCREEN_INTRO_FAREWELL_H_
#define SPIRAL_SCREEN_INTRO_FAREWELL_H_

#include "console/console.h"

namespace screen {

// Hides the cursor, reseeds the generator, plays the intro when intro_shown is
// false (and sets it), then opens the ChoiceBox with function 1 highlighted.
void ShowIntroAndChoiceBox(console::Console& console, bool& intro_shown);

// The shrinking rings with the falling hum, the pause and the flush. The
// caller then ends the program with exit code 0.
void Farewell(console::Console& console);

}  // namespace screen

#endif  // SPIRAL_SCREEN_INTRO_FAREWELL_H_
