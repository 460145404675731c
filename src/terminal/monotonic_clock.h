// The monotonic time that the terminal backend paces itself by: its frames,
// its looks at the keyboard, the lone Escape's timeout and its waits. The
// program runs on the system's clock; a test passes a clock it moves itself,
// so that those intervals are checked exactly, whatever the machine's load.
#ifndef SPIRAL_TERMINAL_MONOTONIC_CLOCK_H_
#define SPIRAL_TERMINAL_MONOTONIC_CLOCK_H_

#include <cstdint>

namespace terminal {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  // Nanoseconds from an arbitrary start; never decreases.
  virtual std::int64_t NowNs() const = 0;

  // CLOCK_MONOTONIC (read through the vDSO: no system call).
  static const MonotonicClock& System();
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_MONOTONIC_CLOCK_H_
