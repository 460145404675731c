#include "screen/intro_farewell.h"

#include "screen/reveal_effects.h"

namespace screen {
namespace {

constexpr int kFlashes = 71;
constexpr int kFlashMs = 20;

void WriteSpaceAt(console::Console& console, int column, int row) {
  console.MoveCursor(column, row);
  console.WriteChar(' ');
}

}  // namespace

void ShowIntroAndChoiceBox(console::Console& console, bool& intro_shown) {
  console.HideCursor();
  console.Reseed();
  if (!intro_shown) {
    console.ClearScreen();
    for (int n = 0; n < kFlashes; ++n) {
      // Colours 0-6 only: light grey would look like an ordinary screen.
      console.SetBackground(console.Random(7));
      console.ClearScreen();
      console.Wait(kFlashMs);
    }
    console.SetBackground(console::kRed);
    console.ClearScreen();
    console.Wait(1000);
    PresentPicture(console, Picture::kBanner1, 1);
    console.Wait(1000);
    PresentPicture(console, Picture::kBanner2, 1);
    console.Wait(1000);
    PresentPicture(console, Picture::kBanner3, 1);
    console.Wait(2000);
    intro_shown = true;
  }
  OpenBox(console, Box::kChoice);
  PaintMenuItem(console, Menu::kFunction, 1, console::kGreen, console::kYellow, 2);
}

void Farewell(console::Console& console) {
  console.SetBackground(console::kBlack);
  // Rings from the outline of columns 5-76 x rows 1-23 in to the centre;
  // the hum falls and is not silenced between rings.
  for (int s = 5; s <= 40; ++s) {
    console.ToneOn(60 - s);
    const int top = ScaledRow(s);
    const int bottom = ScaledRow(81 - s);
    for (int y = top; y <= bottom; ++y) {
      WriteSpaceAt(console, s, y);
      WriteSpaceAt(console, 81 - s, y);
    }
    for (int x = s; x <= 81 - s; ++x) {
      WriteSpaceAt(console, x, top);
      WriteSpaceAt(console, x, bottom);
    }
    console.Wait(20);
  }
  console.ToneOff();
  console.Wait(700);
  console.FlushKeyboard();
}

}  // namespace screen
