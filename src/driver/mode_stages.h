// The two sets of mode stages.
#ifndef SPIRAL_DRIVER_MODE_STAGES_H_
#define SPIRAL_DRIVER_MODE_STAGES_H_

#include <functional>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "console/console.h"
#include "driver/messages.h"
#include "driver/search_cycle.h"

namespace driver {

// Told one line (UTF-8, no line end) for each refused answer, with its
// prompt and the refused text, and for a numeric failure; for answers that
// come from a script, whose later answers shift when one is refused.
using PlainNotice = std::function<void(std::string_view line)>;

// Answers from a script refused this many times in a row at one prompt: the
// script does not answer these questions (endless input, the wrong file),
// and asking on would never end.
inline constexpr int kMaxRefusedAnswers = 1000;
// A line from a script longer than this many keys is ended there (refused).
inline constexpr std::size_t kMaxScriptLineKeys = 4096;

// Thrown by the plain stages with a notice when kMaxRefusedAnswers answers
// in a row were refused at one prompt; the program ends with exit code 1.
// what() is the message (Messages::AnswersRefused).
class AnswersRefused : public std::runtime_error {
 public:
  explicit AnswersRefused(const std::string& message) : std::runtime_error(message) {}
};

// notice may be empty (nobody is told). With a notice the answers come from
// a script: its lines are bounded (kMaxScriptLineKeys) and its refusals at
// one prompt too (kMaxRefusedAnswers, then AnswersRefused); a person at the
// keyboard is asked again for ever. The notices are worded by messages.
std::unique_ptr<ModeStages> MakePlainStages(console::Console& console,
                                            PlainNotice notice = nullptr,
                                            Messages messages = Messages(true));
std::unique_ptr<ModeStages> MakeEffectsStages(console::Console& console);

}  // namespace driver

#endif  // SPIRAL_DRIVER_MODE_STAGES_H_
