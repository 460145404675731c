// The speaker: a square wave whose frequency the program sets. Silent (and
// quiet) when no audio device is available.
#ifndef SPIRAL_SCREEN_SPEAKER_H_
#define SPIRAL_SCREEN_SPEAKER_H_

#include <memory>

namespace screen {

class Speaker {
 public:
  // Starts opening the audio device on a helper thread; returns at once.
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // A continuous tone; a new frequency takes over without a gap.
  void ToneOn(int hertz);
  void ToneOff();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace screen

#endif  // SPIRAL_SCREEN_SPEAKER_H_
