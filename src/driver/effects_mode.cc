// The effects-mode stages of the search cycle: the framed input, the search
// screen with its live panel, and the what-next menu after every search.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/cp866.h"
#include "dialogs/search_panel.h"
#include "dialogs/what_next.h"
#include "driver/console_host.h"
#include "driver/effects_input.h"
#include "driver/mode_stages.h"
#include "engine/search_host.h"
#include "screen/reveal_effects.h"

namespace driver {
namespace {

using console::kBlack;
using console::kLightRed;

class EffectsStages : public ModeStages {
 public:
  explicit EffectsStages(console::Console& console)
      : console_(console), host_(console, /*with_panel=*/true) {}

  void Input(ProgramState& state) override { EffectsInputStage(console_, state); }

  void SearchScreen(ProgramState& state) override {
    screen::PresentPicture(console_, screen::Picture::kSearchScreen,
                           state.SearchState.FunctionChoice);
    dialogs::ShowSearchData(console_, state.ParameterTable, state.SearchState.Tolerance);
    console_.Wait(1000);
    console_.Tone(1000, 50);
    console_.Wait(50);
    console_.Tone(1000, 50);
    console_.Wait(200);
  }

  StageEnd AfterSearch(ProgramState&) override {
    host_.ShowLastReport();
    console_.Tone(1000, 50);
    console_.Wait(50);
    console_.Tone(1000, 50);
    // A key typed before the second tone ended does not count.
    console_.FlushKeyboard();
    console_.ReadKey();
    return WhatNext();
  }

  StageEnd AfterInterruption(ProgramState&) override {
    host_.ShowLastReport();
    return WhatNext();
  }

  StageEnd AfterNumericFailure(ProgramState&, const engine::SearchOutcome& failure) override {
    host_.ShowLastReport();
    // Below the search screen (rows 1-22), clear of the bottom-right cell.
    console_.SetBackground(kBlack);
    console_.SetInk(kLightRed);
    const std::array<std::string, 2> lines = NumericFailureLines(failure);
    console_.MoveCursor(1, 23);
    console_.WriteText(console::ToCp866(lines[0]));
    console_.MoveCursor(1, 24);
    console_.WriteText(console::ToCp866(lines[1]));
    console_.Tone(500, 50);
    console_.Wait(50);
    console_.Tone(500, 50);
    console_.FlushKeyboard();
    console_.ReadKey();
    return WhatNext();
  }

  engine::SearchHost& Host() override { return host_; }

  engine::ClockReading Clock() override { return ReadClock(console_); }

 private:
  // The farewell has played when the user chose to leave: the program ends
  // with exit code 0.
  StageEnd WhatNext() {
    if (dialogs::WhatNextMenu(console_) == dialogs::WhatNextChoice::kExit) return 0;
    return std::nullopt;
  }

  console::Console& console_;
  ConsoleSearchHost host_;
};

}  // namespace

std::unique_ptr<ModeStages> MakeEffectsStages(console::Console& console) {
  return std::make_unique<EffectsStages>(console);
}

}  // namespace driver
