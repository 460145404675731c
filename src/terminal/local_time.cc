/*
 * Splits a single wall-clock reading into local time, so the hundredths belong to the same second.
 */
#include "terminal/local_time.h"

#include <time.h>

#include <ctime>

namespace terminal {

console::TimeOfDay LocalTimeOfDay() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  // The division truncates, so 999'999'999 ns gives 99, never 100.
  return console::TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                            static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace terminal
