// The live panel of the search screen.
#ifndef SPIRAL_DIALOGS_SEARCH_PANEL_H_
#define SPIRAL_DIALOGS_SEARCH_PANEL_H_

#include "console/console.h"
#include "engine/real.h"
#include "engine/search_host.h"
#include "engine/search_state.h"

namespace dialogs {

// The data column: the six limits of the table's rows 1-3 (rows 9, 10, 13,
// 14, 17, 18, columns 9-26) and the tolerance (row 21, columns 7-25) in
// white, revealed together one column every 60 ms with a 10 ms click of 50 Hz
// (about 1.3 s in all). The search screen must be on display with the
// background colour black.
void ShowSearchData(console::Console& console, const engine::ParameterTable& table,
                    engine::Real tolerance);

// One progress report of the engine: every field in white on black, the
// elapsed time since report.start in white on blue, the coordinate digits in
// light grey on blue. Leaves the colours light grey on blue. Reads the clock;
// changes nothing but the screen.
void ShowProgress(console::Console& console, const engine::ProgressReport& report);

// The time since start, in hundredths of a second, for a clock reading now;
// a clock that passed midnight counts on into the next day.
long ElapsedHundredths(const engine::ClockReading& start, const console::TimeOfDay& now);

}  // namespace dialogs

#endif  // SPIRAL_DIALOGS_SEARCH_PANEL_H_
