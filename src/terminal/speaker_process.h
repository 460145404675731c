// The speaker process: the one place where the audio library runs. It plays
// the frequency last received on its socket as a square wave and reports on
// the socket once the stream runs. Nothing it does reaches the program: its
// standard descriptors are /dev/null, it writes no core file, and it ends by
// itself when the program's end of the socket closes, when the program dies,
// or when the device does not open within a bound.
#ifndef SPIRAL_TERMINAL_SPEAKER_PROCESS_H_
#define SPIRAL_TERMINAL_SPEAKER_PROCESS_H_

#include <sys/types.h>

namespace screen {

// The byte the speaker process sends once its stream is running.
inline constexpr char kSpeakerReady = 'R';

// The body of the forked child: socket is its end of the socket pair
// (messages in: one std::int32_t frequency in Hz each, 0 for silence),
// parent the process that forked it. Ends the process; never returns.
[[noreturn]] void RunSpeakerProcess(int socket, pid_t parent);

}  // namespace screen

#endif  // SPIRAL_TERMINAL_SPEAKER_PROCESS_H_
