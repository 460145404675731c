// Writing a whole byte string to a descriptor.
#ifndef SPIRAL_TERMINAL_WRITE_ALL_H_
#define SPIRAL_TERMINAL_WRITE_ALL_H_

#include <string_view>

namespace terminal {

// Writes all of bytes to fd, retrying after interruptions and short writes.
// Returns false when the descriptor fails, errno telling why. Only write(2):
// safe in a signal handler too.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_WRITE_ALL_H_
