// Writing a whole byte string to a descriptor.
#ifndef SPIRAL_TERMINAL_WRITE_ALL_H_
#define SPIRAL_TERMINAL_WRITE_ALL_H_

#include <string_view>

#include "terminal/system_status.h"

namespace terminal {

// Writes all of bytes to fd, retrying after interruptions and short writes.
// A descriptor that is non-blocking (a terminal whose open file description
// another program left so) is waited on until it takes more, as a blocking
// one would be. Fails with the descriptor's error. Only write(2) and
// poll(2): safe in a signal handler too.
[[nodiscard]] SystemStatus WriteAll(int fd, std::string_view bytes);

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_WRITE_ALL_H_
