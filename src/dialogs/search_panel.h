// The live panel of the search screen.
#ifndef SPIRAL_DIALOGS_SEARCH_PANEL_H_
#define SPIRAL_DIALOGS_SEARCH_PANEL_H_

#include "engine/real.h"
#include "engine/search_host.h"
#include "screen/console.h"

namespace dialogs {

// The data column: the six limits and the tolerance, revealed column by column.
void ShowSearchData(screen::Console& console, engine::Real left1, engine::Real right1,
                    engine::Real left2, engine::Real right2, engine::Real left3,
                    engine::Real right3, engine::Real tolerance);

// One progress report of the engine: every field, the elapsed time and the
// coordinate digits.
void ShowProgress(screen::Console& console, const engine::ProgressReport& report);

}  // namespace dialogs

#endif  // SPIRAL_DIALOGS_SEARCH_PANEL_H_
