// Terminal bytes to PC key codes: a pure push parser. Time is passed in, so
// the lone-Escape timeout is testable without sleeping.
#ifndef SPIRAL_SCREEN_KEY_DECODER_H_
#define SPIRAL_SCREEN_KEY_DECODER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

class KeyDecoder {
 public:
  // Feeds bytes that arrived at now_ms; complete keys are appended to out as
  // codes (an extended key as 0 and its scan code).
  void Push(std::string_view bytes, std::int64_t now_ms, std::vector<int>& out);
  // Completes what is pending once its timeout has passed (a lone Escape).
  void Tick(std::int64_t now_ms, std::vector<int>& out);
  // Milliseconds until Tick has work at now_ms, or -1 when nothing is pending.
  int PendingTimeoutMs(std::int64_t now_ms) const;

 private:
  std::string pending_;
  std::int64_t pending_since_ms_ = 0;
};

}  // namespace screen

#endif  // SPIRAL_SCREEN_KEY_DECODER_H_
