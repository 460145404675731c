// Picking one of the three items of a framed menu with the arrow keys.
#ifndef SPIRAL_DIALOGS_MENU_SELECTOR_H_
#define SPIRAL_DIALOGS_MENU_SELECTOR_H_

#include "console/console.h"
#include "screen/reveal_effects.h"

namespace dialogs {

// Item start of the menu shows the highlight. Returns the item chosen with
// Enter, 1 to 3.
int SelectMenuItem(console::Console& console, screen::Menu menu, int start);

// The confirmation blink; leaves the item yellow on brown.
void BlinkChosenItem(console::Console& console, screen::Menu menu, int item);

}  // namespace dialogs

#endif  // SPIRAL_DIALOGS_MENU_SELECTOR_H_
