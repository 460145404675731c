#include "driver/mode_stages.h"

namespace driver {

std::unique_ptr<ModeStages> MakePlainStages(screen::Console& console) {
  (void)console;
  return nullptr;
}

}  // namespace driver
