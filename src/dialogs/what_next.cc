#include "dialogs/what_next.h"

#include "dialogs/menu_selector.h"
#include "screen/intro_farewell.h"
#include "screen/reveal_effects.h"

namespace dialogs {
namespace {

enum Item { kRepeat = 1, kQuit = 2, kHelp = 3 };

}  // namespace

WhatNextChoice WhatNextMenu(console::Console& console) {
  int choice = kRepeat;
  do {
    // Each return from the help brings the menu back freshly opened with the
    // first item highlighted.
    screen::OpenBox(console, screen::Box::kWhatNext);
    screen::PaintMenuItem(console, screen::Menu::kWhatNext, kRepeat, console::kGreen,
                          console::kYellow, 3);
    choice = SelectMenuItem(console, screen::Menu::kWhatNext, kRepeat);
    if (choice == kHelp) ShowHelp(console);
  } while (choice == kHelp);
  if (choice == kQuit) {
    screen::Farewell(console);
    return WhatNextChoice::kExit;
  }
  return WhatNextChoice::kSearchAgain;
}

void ShowHelp(console::Console& console) {
  screen::PresentPicture(console, screen::Picture::kHelp, 1);
  // No flush first: a key pressed while the help was drawn ends it at once.
  // Of an extended key only the prefix is taken; the menu's flush drops the
  // rest.
  console.ReadKey();
}

}  // namespace dialogs
