// The entry point in a web page: the same search cycle as on a terminal,
// with the page's backend. The page passes "nocool" as the first parameter
// for the plain mode; there is nothing else to decide (no terminal to check,
// no files to write, no character set but UTF-8).
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "driver/mode_stages.h"
#include "driver/program_state.h"
#include "driver/search_cycle.h"
#include "web/page_bridge.h"
#include "web/web_backend.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  driver::ProgramState state;
  state.EffectsMode = driver::DecideEffectsMode(arguments);
  console::Screen screen;
  web::WebBackend backend(screen);
  console::Console console(backend, screen);
  const auto stages =
      state.EffectsMode ? driver::MakeEffectsStages(console) : driver::MakePlainStages(console);
  const int code = driver::RunSearchCycle(state, *stages, nullptr);
  backend.Finish();
  spiral_page_ended(code);
  return code;
}
