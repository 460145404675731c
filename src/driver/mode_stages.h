// The two sets of mode stages.
#ifndef SPIRAL_DRIVER_MODE_STAGES_H_
#define SPIRAL_DRIVER_MODE_STAGES_H_

#include <functional>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "driver/search_cycle.h"

namespace driver {

// Told one line (UTF-8, no line end) for each refused answer, with its
// prompt and the refused text, and for a numeric failure; for answers that
// come from a script, whose later answers shift when one is refused.
using PlainNotice = std::function<void(std::string_view line)>;

// notice may be empty (nobody is told).
std::unique_ptr<ModeStages> MakePlainStages(console::Console& console,
                                            PlainNotice notice = nullptr);
std::unique_ptr<ModeStages> MakeEffectsStages(console::Console& console);

}  // namespace driver

#endif  // SPIRAL_DRIVER_MODE_STAGES_H_
