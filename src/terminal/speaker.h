// The speaker: a square wave whose frequency the program sets. Silent (and
// quiet) when no audio device is available.
//
// The audio stream (mono, 48 kHz) is opened once on a helper thread and kept
// running, playing zeros while no tone sounds, so that a tone starts and stops
// when the program says and lasts exactly as long as the program waits. Until
// the stream runs (tens of milliseconds after construction), and always when
// there is no device, tones are silent. Nothing is ever written to standard
// error, not by this class and not by the audio libraries below it.
#ifndef SPIRAL_TERMINAL_SPEAKER_H_
#define SPIRAL_TERMINAL_SPEAKER_H_

#include <memory>

namespace screen {

class Speaker {
 public:
  // Starts opening the audio device on a helper thread; returns at once.
  // Sets JACK_NO_START_SERVER in the environment (before the helper thread
  // starts) so that no sound server is launched on the program's behalf.
  Speaker();
  // Stops and closes the stream and joins the helper thread; when the device
  // is still being opened, waits for that to finish first.
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // A continuous tone of hertz Hz (0 or less is silence); a new frequency
  // takes over without a gap, the wave's phase carried over.
  void ToneOn(int hertz);
  void ToneOff();

  // True once the stream is running, so that tones are heard; false while the
  // device is being opened and when there is none.
  bool Ready() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace screen

#endif  // SPIRAL_TERMINAL_SPEAKER_H_
