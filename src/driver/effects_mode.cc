// The effects-mode stages of the search cycle: the framed input, the search
// screen with its live panel, and the what-next menu after every search.
#include <memory>
#include <optional>

#include "console/console.h"
#include "console/cp866.h"
#include "dialogs/search_panel.h"
#include "dialogs/what_next.h"
#include "driver/effects_input.h"
#include "driver/mode_stages.h"
#include "engine/search_host.h"
#include "screen/reveal_effects.h"

namespace driver {
namespace {

using screen::kBlack;
using screen::kLightRed;

// The engine's keyboard is the console's; its progress goes to the panel,
// and from there to the display: a walk reports every step but polls no key
// for its first 2^20 steps, and the panel must live meanwhile. The engine
// reports millions of times a second and a frame goes out every 16 ms, so
// the panel is drawn only when a frame is due, from the latest report; the
// last report of a run is drawn when the run has ended (ShowLastReport).
class PanelHost : public engine::SearchHost {
 public:
  explicit PanelHost(screen::Console& console) : console_(console) {}
  bool KeyWaiting() override { return console_.KeyWaiting(); }
  void FlushKeyboard() override { console_.FlushKeyboard(); }
  void ReportProgress(const engine::ProgressReport& report) override {
    if (console_.FrameDue()) {
      dialogs::ShowProgress(console_, report);
      pending_ = false;
      console_.Refresh();
    } else {
      last_ = report;
      pending_ = true;
    }
  }
  // The panel as the last report of the search left it.
  void ShowLastReport() {
    if (pending_) dialogs::ShowProgress(console_, last_);
    pending_ = false;
  }

 private:
  screen::Console& console_;
  engine::ProgressReport last_;
  bool pending_ = false;
};

class EffectsStages : public ModeStages {
 public:
  explicit EffectsStages(screen::Console& console) : console_(console), host_(console) {}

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

  StageEnd AfterNumericFailure(ProgramState&, int coordinate) override {
    host_.ShowLastReport();
    // Below the search screen (rows 1-22), clear of the bottom-right cell.
    console_.SetBackground(kBlack);
    console_.SetInk(kLightRed);
    console_.MoveCursor(1, 23);
    console_.WriteText(screen::ToCp866("Поиск остановлен: переполнение при поиске по x"));
    console_.WriteChar(static_cast<std::uint8_t>('0' + coordinate % 10));
    console_.WriteChar('.');
    console_.MoveCursor(1, 24);
    console_.WriteText(screen::ToCp866("Уменьшите начальный шаг или пределы."));
    console_.Tone(500, 50);
    console_.Wait(50);
    console_.Tone(500, 50);
    console_.FlushKeyboard();
    console_.ReadKey();
    return WhatNext();
  }

  engine::SearchHost& Host() override { return host_; }

  engine::ClockReading Clock() override {
    screen::TimeOfDay now = console_.Now();
    return {static_cast<std::uint16_t>(now.hour), static_cast<std::uint16_t>(now.minute),
            static_cast<std::uint16_t>(now.second), static_cast<std::uint16_t>(now.hundredths)};
  }

 private:
  // The farewell has played when the user chose to leave: the program ends
  // with exit code 0.
  StageEnd WhatNext() {
    if (dialogs::WhatNextMenu(console_) == dialogs::WhatNextChoice::kExit) return 0;
    return std::nullopt;
  }

  screen::Console& console_;
  PanelHost host_;
};

}  // namespace

std::unique_ptr<ModeStages> MakeEffectsStages(screen::Console& console) {
  return std::make_unique<EffectsStages>(console);
}

}  // namespace driver
