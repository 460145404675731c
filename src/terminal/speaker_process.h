// The speaker process: the one place where the audio library runs. It plays
// the frequency that the program last set in a shared page as a square wave
// and reports on its socket once the stream runs. Nothing it does reaches the program: its
// standard descriptors are /dev/null, it writes no core file, and it ends by
// itself when the program's end of the socket closes (the program's death
// closes it too) once the library has finished opening, or when the device
// does not open within a bound.
#ifndef SPIRAL_TERMINAL_SPEAKER_PROCESS_H_
#define SPIRAL_TERMINAL_SPEAKER_PROCESS_H_

#include <sys/types.h>

#include <atomic>
#include <cstdint>

namespace terminal {

// The page that the program and its speaker process share: written by the
// program only, so nothing the speaker process does can reach the program.
struct SpeakerControl {
  std::atomic<std::int32_t> hertz{0};  // 0 is silence
};
// Between two processes only a lock-free atomic is a plain memory word.
static_assert(std::atomic<std::int32_t>::is_always_lock_free);

// The byte the speaker process sends once its stream is running.
inline constexpr char kSpeakerReady = 'R';

// The body of the forked child: socket is its end of the socket pair (its
// end of file ends the process), control the shared page. Ends the process; never returns.
[[noreturn]] void RunSpeakerProcess(int socket, const SpeakerControl& control);

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_SPEAKER_PROCESS_H_
