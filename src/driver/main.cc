// The entry point: decides the mode, sets up the terminal console, runs the
// search cycle and turns its end into the exit code. Every end of the program
// comes back here, so the terminal backend (the one guard that restores the
// terminal) is taken down on every path.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "driver/command_line.h"
#include "driver/mode_stages.h"
#include "driver/program_state.h"
#include "driver/search_cycle.h"
#include "terminal/speaker.h"
#include "terminal/terminal_backend.h"
#include "terminal/terminal_presenter.h"
#include "trace/search_files.h"

namespace {

constexpr int kExitInputClosed = 1;
constexpr int kExitNoTerminal = 2;
constexpr int kExitOutputFailed = 4;
constexpr int kExitTraceOrPlot = 5;

// A descriptor among 0-2 that was closed when we were started would be
// handed to the first file the program opens (the wake-up pipe: the program
// would wait on itself). Each is opened on /dev/null instead, read-only: a
// closed input reads as ended, and writing a closed output still fails as it
// would have (EBADF), which the program reports.
void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

int OutputFailedEnd(int error_number) {
  std::fprintf(stderr, "spiral: %s\n", screen::OutputFailed(error_number).what());
  return kExitOutputFailed;
}

int Run(driver::ProgramState& state, engine::SearchObserver* observer) {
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
    const int code = stages == nullptr ? 0 : driver::RunSearchCycle(state, *stages, observer);
    // The last page goes out here: losing it is an error too.
    backend.Finish();
    return backend.write_error() != 0 ? OutputFailedEnd(backend.write_error()) : code;
  } catch (const screen::OutputFailed& error) {
    backend.Finish();
    return OutputFailedEnd(error.error_number());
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
  OpenClosedStandardDescriptors();
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const driver::CommandLine command_line = driver::ParseCommandLine(arguments);
  driver::ProgramState state;
  state.EffectsMode = driver::DecideEffectsMode(command_line.parameters);
  if (!command_line.error.empty()) {
    std::fprintf(stderr, "spiral: %s\n", command_line.error.c_str());
    return kExitTraceOrPlot;
  }
  if (state.EffectsMode && (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1)) {
    std::fputs("spiral: для эффектов нужен терминал; запустите spiral nocool\n", stderr);
    return kExitNoTerminal;
  }
  std::unique_ptr<trace::SearchFiles> files;
  if (command_line.trace_path || command_line.plot_path) {
    std::string error;
    files = trace::SearchFiles::Open(command_line.trace_path, command_line.plot_path,
                                     state.EffectsMode, error);
    if (files == nullptr) {
      std::fprintf(stderr, "spiral: не удалось открыть %s\n", error.c_str());
      return kExitTraceOrPlot;
    }
  }
  int code = Run(state, files.get());
  if (files != nullptr) {
    // A failed write is said once the terminal has been left as it was.
    const std::string error = files->Close();
    if (!error.empty()) {
      std::fprintf(stderr, "spiral: не удалось записать %s\n", error.c_str());
      if (code == 0) code = kExitTraceOrPlot;
    }
  }
  return code;
}
