// The two sets of mode stages.
#ifndef SPIRAL_DRIVER_MODE_STAGES_H_
#define SPIRAL_DRIVER_MODE_STAGES_H_

#include <memory>

#include "console/console.h"
#include "driver/search_cycle.h"

namespace driver {

std::unique_ptr<ModeStages> MakePlainStages(screen::Console& console);
std::unique_ptr<ModeStages> MakeEffectsStages(screen::Console& console);

}  // namespace driver

#endif  // SPIRAL_DRIVER_MODE_STAGES_H_
