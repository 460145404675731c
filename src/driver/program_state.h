// The program-wide data that the driver owns for the whole run.
#ifndef SPIRAL_DRIVER_PROGRAM_STATE_H_
#define SPIRAL_DRIVER_PROGRAM_STATE_H_

#include <span>
#include <string_view>

#include "engine/search_state.h"

namespace driver {

struct ProgramState {
  engine::ParameterTable ParameterTable;  // all zero at start-up
  engine::SearchState SearchState;
  bool EffectsMode = true;
  bool AllDefaults = false;
  bool IntroShown = false;
};

// Effects are off exactly when the first parameter is "nocool" (case matters,
// nothing more behind it); later parameters are ignored. arguments excludes
// the program name.
bool DecideEffectsMode(std::span<const std::string_view> arguments);

}  // namespace driver

#endif  // SPIRAL_DRIVER_PROGRAM_STATE_H_
