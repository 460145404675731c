// The local time of day, as the console's clock gives it: hours, minutes,
// seconds and hundredths.
#ifndef SPIRAL_TERMINAL_LOCAL_TIME_H_
#define SPIRAL_TERMINAL_LOCAL_TIME_H_

#include "console/console.h"

namespace terminal {

console::TimeOfDay LocalTimeOfDay();

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_LOCAL_TIME_H_
