// The menu after every effects-mode search, and the help screen.
#ifndef SPIRAL_DIALOGS_WHAT_NEXT_H_
#define SPIRAL_DIALOGS_WHAT_NEXT_H_

#include "console/console.h"

namespace dialogs {

enum class WhatNextChoice { kSearchAgain, kExit };

// Returns kSearchAgain for item 1; for item 2 plays the farewell first and
// returns kExit (the caller ends the program with exit code 0). Help (item 3)
// is handled inside.
WhatNextChoice WhatNextMenu(console::Console& console);

// The help screen until a key is pressed.
void ShowHelp(console::Console& console);

}  // namespace dialogs

#endif  // SPIRAL_DIALOGS_WHAT_NEXT_H_
