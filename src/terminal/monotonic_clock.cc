/*
 * Supplies the system's monotonic time through one stateless object, built on first use and shared
 * by every caller.
 */
#include "terminal/monotonic_clock.h"

#include <time.h>

namespace terminal {
namespace {

class SystemClock final : public MonotonicClock {
 public:
  std::int64_t NowNs() const override {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before multiplying: 2 s and 5 ns give 2'000'000'005.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }
};

}  // namespace

const MonotonicClock& MonotonicClock::System() {
  static const SystemClock clock;
  return clock;
}

}  // namespace terminal
