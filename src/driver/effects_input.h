// The effects-mode input stage: intro and function menu, then the parameter
// dialogs, or all defaults after CTRL+ENTER.
#ifndef SPIRAL_DRIVER_EFFECTS_INPUT_H_
#define SPIRAL_DRIVER_EFFECTS_INPUT_H_

#include "console/console.h"
#include "driver/program_state.h"

namespace driver {

void EffectsInputStage(console::Console& console, ProgramState& state);

}  // namespace driver

#endif  // SPIRAL_DRIVER_EFFECTS_INPUT_H_
