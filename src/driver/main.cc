// The entry point: decides the mode, sets up the terminal console, runs the
// search cycle and turns its end into the exit code. Every end of the program
// comes back here, so the terminal backend (the one guard that restores the
// terminal) is taken down on every path.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "driver/mode_stages.h"
#include "driver/program_state.h"
#include "driver/search_cycle.h"
#include "terminal/speaker.h"
#include "terminal/terminal_backend.h"
#include "terminal/terminal_presenter.h"

namespace {

constexpr int kExitInputClosed = 1;
constexpr int kExitNoTerminal = 2;

int Run(driver::ProgramState& state) {
  // Effects mode sounds tones; the plain mode never does and skips opening
  // the audio device altogether.
  std::optional<screen::Speaker> speaker;
  if (state.EffectsMode) speaker.emplace();

  screen::Screen screen;
  screen::TerminalBackend backend(screen, STDIN_FILENO, STDOUT_FILENO,
                                  speaker ? &*speaker : nullptr,
                                  screen::ColourDepthFromColorterm(std::getenv("COLORTERM")));
  screen::Console console(backend, screen);
  try {
    std::unique_ptr<driver::ModeStages> stages =
        state.EffectsMode ? driver::MakeEffectsStages(console) : driver::MakePlainStages(console);
    if (stages == nullptr) return 0;
    return driver::RunSearchCycle(state, *stages);
  } catch (const screen::InputClosed&) {
    // The terminal first, so that the message lands below the last screen.
    backend.Finish();
    std::fputs("spiral: ввод закончился\n", stderr);
    return kExitInputClosed;
  } catch (const std::exception& error) {
    backend.Finish();
    std::fprintf(stderr, "spiral: %s\n", error.what());
    return kExitInputClosed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  driver::ProgramState state;
  state.EffectsMode = driver::DecideEffectsMode(arguments);
  if (state.EffectsMode && (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1)) {
    std::fputs("spiral: для эффектов нужен терминал; запустите spiral nocool\n", stderr);
    return kExitNoTerminal;
  }
  return Run(state);
}
