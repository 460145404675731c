#include "driver/effects_input.h"

#include "dialogs/menu_selector.h"
#include "dialogs/parameter_dialog.h"
#include "engine/search_state.h"
#include "screen/intro_farewell.h"

namespace driver {

void EffectsInputStage(console::Console& console, ProgramState& state) {
  state.AllDefaults = false;
  console.ToneOff();
  screen::ShowIntroAndChoiceBox(console, state.IntroShown);
  // The menu starts on function 1 on every search, not on the last choice.
  state.SearchState.FunctionChoice =
      static_cast<std::uint8_t>(dialogs::SelectMenuItem(console, screen::Menu::kFunction, 1));
  for (int row = 1; row <= 4 && !state.AllDefaults; ++row) {
    engine::ParameterRow& values = state.ParameterTable.row(row);
    dialogs::ParameterDialog(console, row, values.first, values.second, state.AllDefaults);
  }
  // CTRL+ENTER takes every row from the defaults, rows entered before it too.
  if (state.AllDefaults) state.ParameterTable = engine::DefaultParameterTable();
}

}  // namespace driver
