// The entry point: decides the mode, sets up the terminal console, runs the
// search cycle and turns its end into the exit code. Every end of the program
// comes back here, so the terminal backend (the one guard that restores the
// terminal) is taken down on every path.
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/screen_model.h"
#include "driver/command_line.h"
#include "driver/messages.h"
#include "driver/mode_stages.h"
#include "driver/program_state.h"
#include "driver/search_cycle.h"
#include "driver/usage.h"
#include "terminal/speaker.h"
#include "terminal/terminal_backend.h"
#include "terminal/terminal_charset.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_presenter.h"
#include "terminal/terminfo.h"
#include "trace/file_replacement.h"
#include "trace/search_files.h"

namespace {

// Also for a script whose answers are refused without end.
constexpr int kExitInputClosed = 1;
constexpr int kExitNoTerminal = 2;
constexpr int kExitOutputFailed = 4;
constexpr int kExitTraceOrPlot = 5;
constexpr int kExitSetupFailed = 6;
constexpr int kExitInternalError = 7;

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

// A message on standard error, after the program's name, in the terminal's
// character set.
void Complain(const terminal::TerminalCharset& charset, std::string_view utf8) {
  std::fputs(charset.FromUtf8("spiral: " + std::string(utf8) + "\n").c_str(), stderr);
}

// The usage or the version on standard output.
int Print(std::string_view text, const driver::Messages& messages,
          const terminal::TerminalCharset& charset) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  Complain(charset, messages.OutputFailed(errno));
  return kExitOutputFailed;
}

// The plain mode leaves the colours to the terminal when NO_COLOR is set
// and not empty (its screens are light grey on black, which such a user's
// own colours replace).
terminal::ColourDepth ColourDepthFor(const driver::ProgramState& state) {
  const char* no_color = std::getenv("NO_COLOR");
  if (!state.EffectsMode && no_color != nullptr && *no_color != '\0') {
    return terminal::ColourDepth::kNone;
  }
  return terminal::ColourDepthFromColorterm(std::getenv("COLORTERM"));
}

// Answers that come from a script (standard input not a terminal) are told
// on standard error when refused, one line each, so that a script whose later
// answers shift is told where; a person at the keyboard sees the prompt again.
driver::PlainNotice PlainNoticeFor(const terminal::TerminalCharset& charset) {
  if (::isatty(STDIN_FILENO) == 1) return nullptr;
  return [&charset](std::string_view line) { Complain(charset, line); };
}

// The terminal as it was, and whether it could be made so: a terminal left
// in raw mode is said on standard error.
void FinishTerminal(terminal::TerminalBackend& backend, const driver::Messages& messages,
                    const terminal::TerminalCharset& charset) {
  backend.Finish();
  if (backend.restore_error() != 0) {
    Complain(charset, messages.RestoreFailed(backend.restore_error()));
  }
}

int Run(driver::ProgramState& state, engine::SearchObserver* observer,
        const driver::Messages& messages, const terminal::TerminalCharset& charset,
        bool takes_control_sequences) {
  // Effects mode sounds tones; the plain mode never does and skips opening
  // the audio device altogether.
  std::optional<terminal::Speaker> speaker;
  if (state.EffectsMode) speaker.emplace();

  console::Screen screen;
  terminal::TerminalBackend backend(
      screen, STDIN_FILENO, STDOUT_FILENO, speaker ? &*speaker : nullptr, ColourDepthFor(state),
      terminal::TerminalOptions{takes_control_sequences, &charset,
                                terminal::ErasesWithCurrentBackground(
                                    std::getenv("TERM"), std::getenv("TMUX") != nullptr,
                                    std::getenv("STY") != nullptr)});
  console::Console console(backend, screen);
  try {
    std::unique_ptr<driver::ModeStages> stages =
        state.EffectsMode ? driver::MakeEffectsStages(console)
                          : driver::MakePlainStages(console, PlainNoticeFor(charset), messages);
    const int code = driver::RunSearchCycle(state, *stages, observer);
    // The last page goes out here: losing it is an error too.
    FinishTerminal(backend, messages, charset);
    if (backend.write_error() == 0) return code;
    Complain(charset, messages.OutputFailed(backend.write_error()));
    return kExitOutputFailed;
  } catch (const terminal::OutputFailed& error) {
    FinishTerminal(backend, messages, charset);
    Complain(charset, messages.OutputFailed(error.error_number()));
    return kExitOutputFailed;
  } catch (const console::InputClosed&) {
    // The terminal first, so that the message lands below the last screen.
    FinishTerminal(backend, messages, charset);
    Complain(charset, messages.InputEnded());
    return kExitInputClosed;
  } catch (const driver::AnswersRefused& error) {
    FinishTerminal(backend, messages, charset);
    Complain(charset, error.what());
    return kExitInputClosed;
  } catch (const terminal::SetupFailed& error) {
    // Raw mode again after a stop failed.
    FinishTerminal(backend, messages, charset);
    Complain(charset, messages.SetupFailed(error.call(), error.error_number()));
    return kExitSetupFailed;
  } catch (const std::exception& error) {
    FinishTerminal(backend, messages, charset);
    Complain(charset, messages.InternalError(error.what()));
    return kExitInternalError;
  }
}

// Everything main does; main itself only catches what nothing below could.
int RunProgram(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const driver::CommandLine command_line = driver::ParseCommandLine(arguments);
  // The locale's character set only: numbers keep the C locale's point.
  std::setlocale(LC_CTYPE, "");
  const terminal::TerminalCharset charset =
      terminal::TerminalCharset::ForCodeset(::nl_langinfo(CODESET));
  // Standard error speaks the usage text's language.
  const driver::Messages messages(driver::RussianMessages(
      std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
  switch (driver::RequestOf(command_line.parameters)) {
    case driver::Request::kUsage:
      return Print(charset.FromUtf8(driver::UsageText(messages.russian())), messages, charset);
    case driver::Request::kVersion:
      return Print(driver::VersionText(), messages, charset);
    case driver::Request::kRun:
      break;
  }
  driver::ProgramState state;
  state.EffectsMode = driver::DecideEffectsMode(command_line.parameters);
  if (!command_line.error.empty()) {
    Complain(charset, messages.NoFileName(command_line.error));
    return kExitTraceOrPlot;
  }
  const bool takes_control_sequences = terminal::TermTakesControlSequences(std::getenv("TERM"));
  if (state.EffectsMode && (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1)) {
    Complain(charset, messages.EffectsNeedATerminal());
    return kExitNoTerminal;
  }
  if (state.EffectsMode && !takes_control_sequences) {
    Complain(charset, messages.TerminalCannotShowEffects());
    return kExitNoTerminal;
  }
  std::unique_ptr<trace::SearchFiles> files;
  if (command_line.trace_path || command_line.plot_path || command_line.explain_path) {
    trace::FileError error;
    files = trace::SearchFiles::Open(command_line.trace_path, command_line.plot_path,
                                     command_line.explain_path, state.EffectsMode, error);
    if (files == nullptr) {
      Complain(charset, messages.CannotOpen(error));
      return kExitTraceOrPlot;
    }
    // A kill while a file is put in place leaves no temporary behind.
    terminal::TerminalModes::SetFatalSignalCleanup(&trace::AbandonFilePlacements);
  }
  int code = 0;
  try {
    code = Run(state, files.get(), messages, charset, takes_control_sequences);
  } catch (const terminal::SetupFailed& error) {
    // The terminal backend could not be made; what it had set is undone.
    Complain(charset, messages.SetupFailed(error.call(), error.error_number()));
    code = kExitSetupFailed;
  }
  if (files != nullptr) {
    // A failed write is said once the terminal has been left as it was.
    const trace::FileError error = files->Close();
    if (error.failed()) {
      Complain(charset, messages.CannotWrite(error));
      if (code == 0) code = kExitTraceOrPlot;
    }
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunProgram(argc, argv);
  } catch (const std::bad_alloc&) {
    // A memory limit too tight for the program itself (ulimit -v): said, not
    // an abort with a core file. The terminal, if it was set, is restored by
    // then.
    // Nothing is allocated here: the words are chosen, not made.
    static constexpr std::string_view kRussian = "spiral: не хватило памяти\n";
    static constexpr std::string_view kEnglish = "spiral: out of memory\n";
    const std::string_view message = driver::RussianMessages(std::getenv("LC_ALL"),
                                                             std::getenv("LC_MESSAGES"),
                                                             std::getenv("LANG"))
                                         ? kRussian
                                         : kEnglish;
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
    return kExitInternalError;
  }
}
