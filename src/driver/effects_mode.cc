#include "driver/mode_stages.h"

namespace driver {

std::unique_ptr<ModeStages> MakeEffectsStages(screen::Console& console) {
  (void)console;
  return nullptr;
}

}  // namespace driver
