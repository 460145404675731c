#include "dialogs/what_next.h"

#include "dialogs/menu_selector.h"
#include "screen/intro_farewell.h"
#include "screen/reveal_effects.h"

namespace dialogs {
namespace {

constexpr int kWhatNextBox = 6;
constexpr int kWhatNextMenu = 2;
constexpr int kHelpPicture = 5;

enum Item { kRepeat = 1, kQuit = 2, kHelp = 3 };

}  // namespace

WhatNextChoice WhatNextMenu(screen::Console& console) {
  int choice = kRepeat;
  do {
    // Each return from the help brings the menu back freshly opened with the
    // first item highlighted.
    screen::OpenBox(console, kWhatNextBox);
    screen::DissolveArea(console, kWhatNextMenu, 23, 56, 10, 10, 2, 14, 3);
    choice = SelectMenuItem(console, kWhatNextMenu, kRepeat);
    if (choice == kHelp) ShowHelp(console);
  } while (choice == kHelp);
  if (choice == kQuit) {
    screen::Farewell(console);
    return WhatNextChoice::kExit;
  }
  return WhatNextChoice::kSearchAgain;
}

void ShowHelp(screen::Console& console) {
  screen::PresentPicture(console, kHelpPicture, 1);
  // No flush first: a key pressed while the help was drawn ends it at once.
  // Of an extended key only the prefix is taken; the menu's flush drops the
  // rest.
  console.ReadKey();
}

}  // namespace dialogs
