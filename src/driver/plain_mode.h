// The plain console mode's pieces that stand on their own: the time taken as
// the report shows it, and the sense checks on typed parameters. The stages
// themselves are made by MakePlainStages (driver/mode_stages.h).
#ifndef SPIRAL_DRIVER_PLAIN_MODE_H_
#define SPIRAL_DRIVER_PLAIN_MODE_H_

#include <optional>

#include "engine/real.h"
#include "engine/search_state.h"

namespace driver {

struct ElapsedTime {
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
  friend bool operator==(const ElapsedTime&, const ElapsedTime&) = default;
};

// end - start, field by field from the hundredths up with borrows; the hours
// are not used, so an hour or more is shown modulo one hour.
ElapsedTime PlainElapsedTime(const engine::ClockReading& start, const engine::ClockReading& end);

// A typed parameter as it is stored (typed: the decimal rounded toward zero
// to extended, as the line reader gives it), or nullopt when the prompt must
// ask again: beyond the range of a real; for row 4 (step and tolerance) not
// positive once stored; for the second value of rows 1-3 equal to the first
// (first_value is the row's first value, unused otherwise).
std::optional<engine::Real> AcceptParameter(engine::Extended typed, int row, bool second_value,
                                            engine::Real first_value);

}  // namespace driver

#endif  // SPIRAL_DRIVER_PLAIN_MODE_H_
