/*
 * Picks the run's mode, testing for emptiness before front() is called.
 */
#include "driver/program_state.h"

namespace driver {

bool DecideEffectsMode(std::span<const std::string_view> arguments) {
  return arguments.empty() || arguments.front() != "nocool";
}

}  // namespace driver
