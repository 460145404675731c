// The speaker: a square wave whose frequency the program sets. Silent (and
// quiet) when no audio device is available.
//
// The audio library runs in a speaker process of its own, forked by the
// constructor, which reads the frequency from a page shared with the
// program; a socket between them carries the rest. Whatever the library
// does there (aborts, crashes, blocks, eats memory, prints), the program only
// loses its sound. The speaker process opens the stream (mono, 48 kHz) once
// and keeps it running, playing zeros while no tone sounds, so that a tone
// starts and stops when the program says and lasts exactly as long as the
// program waits. Until the stream runs (tens of milliseconds after
// construction), and always when there is no device, tones are silent.
#ifndef SPIRAL_TERMINAL_SPEAKER_H_
#define SPIRAL_TERMINAL_SPEAKER_H_

#include <sys/types.h>

namespace terminal {

struct SpeakerControl;

class Speaker {
 public:
  // Forks the speaker process and returns at once. Construct it before any
  // thread starts (a fork copies only the calling thread) and before the
  // terminal's signal handlers are installed. Until destruction a SIGCHLD
  // handler reaps the speaker process as soon as it ends (other children
  // are left to their owners).
  Speaker();
  // Closes the socket, which ends the speaker process; never waits for it.
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // A continuous tone of hertz Hz (0 or less is silence); a new frequency
  // takes over without a gap, the wave's phase carried over. Never blocks.
  void ToneOn(int hertz);
  void ToneOff();

  // True once the speaker process reported its stream running, so that
  // tones are heard; false while the device is being opened, when there is
  // none, and once the speaker process is gone.
  bool Ready() const;

  // The speaker process, or -1 when it could not be started.
  pid_t process() const { return pid_; }

 private:
  SpeakerControl* control_ = nullptr;  // shared with the speaker process
  int socket_ = -1;
  pid_t pid_ = -1;
  mutable bool ready_ = false;
};

}  // namespace terminal

#endif  // SPIRAL_TERMINAL_SPEAKER_H_
