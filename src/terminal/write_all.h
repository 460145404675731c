// Writing a whole byte string to a descriptor.
#ifndef SPIRAL_TERMINAL_WRITE_ALL_H_
#define SPIRAL_TERMINAL_WRITE_ALL_H_

#include <string_view>

namespace terminal {

// Writes all of bytes to fd, retrying after interruptions and short writes.
// A descriptor that is non-blocking (a terminal whose open file description
// another program left so) is waited on until it takes more, as a blocking
// one would be. Returns false when the descriptor fails, errno telling why.
// Only write(2) and poll(2): safe in a signal handler too.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_WRITE_ALL_H_
