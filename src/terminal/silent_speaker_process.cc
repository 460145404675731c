// The speaker process of a build without an audio library (-DSPIRAL_AUDIO=OFF,
// as in the aarch64 port build): it never reports a running stream, so the
// speaker stays silent and every tone keeps its duration; it ends when the
// program's end of the socket closes.
#include <poll.h>
#include <unistd.h>

#include "terminal/speaker_process.h"

namespace terminal {

void RunSpeakerProcess(int socket, const SpeakerControl& /*control*/) {
  pollfd end{socket, POLLIN, 0};
  char byte = 0;
  while (true) {
    if (::poll(&end, 1, -1) < 0) continue;
    if (::read(socket, &byte, 1) <= 0) ::_exit(0);
  }
}

}  // namespace terminal
