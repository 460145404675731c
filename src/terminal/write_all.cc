/*
 * Loops on write(2), dropping from the front of the view what each call accepted, until nothing is
 * left; empty input succeeds without touching the descriptor.
 */
#include "terminal/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace terminal {

SystemStatus WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // A signal that ends the program still does while this waits.
        pollfd out{fd, POLLOUT, 0};
        // The timeout of -1 waits without limit; an interrupted wait just leads to another write.
        if (::poll(&out, 1, -1) < 0 && errno != EINTR) return SystemStatus::Failed(errno);
        continue;
      }
      return SystemStatus::Failed(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace terminal
