// The bytes the presenter sends against ncurses for the same frames, under
// each of four terminal types: xterm-256color, tmux-256color,
// screen-256color and linux. The intro up to the function menu, each
// PresentPicture and each OpenBox are recorded on a virtual clock, then drawn
// by the presenter as the program sets it up under that type (erasing where
// the terminal fills erased cells with the current background: xterm and
// linux by their entries, tmux although its entry does not say so; not under
// GNU screen) and by ncurses under the same type (newterm, every cell with
// its colour pair, then refresh). Both streams are replayed into libvterm and
// must reproduce every frame, characters and colours.
//
// Output, one line per terminal type and workload, for bench/summary.sh:
//   bytes <type> <workload> <frames> <presenter> <ncurses>
//     <frames the emulator got wrong: presenter, ncurses>
// ncurses is a dependency of this benchmark only.
#include <vterm.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp866.h"
#include "console/screen_model.h"
#include "ncurses/curses_drawer.h"
#include "screen/intro_farewell.h"
#include "screen/reveal_effects.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_presenter.h"
#include "terminal/terminfo.h"

namespace {

// A console that keeps the screen at every point where the terminal backend
// would draw a frame (each wait and each Show), on a virtual clock.
class Recorder : public console::ConsoleBackend {
 public:
  explicit Recorder(const console::Screen& screen) : screen_(screen) {}
  bool KeyWaiting() override { return false; }
  int ReadKey() override { return 13; }
  void ToneOn(int) override {}
  void ToneOff() override {}
  void Wait(int ms) override {
    frames.push_back(screen_);
    ms_ += ms;
  }
  console::TimeOfDay Now() override {
    return {static_cast<int>(ms_ / 3600000 % 24), static_cast<int>(ms_ / 60000 % 60),
            static_cast<int>(ms_ / 1000 % 60), static_cast<int>(ms_ / 10 % 100)};
  }
  void Show() override { frames.push_back(screen_); }

  std::vector<console::Screen> frames;

 private:
  const console::Screen& screen_;
  long long ms_ = 0;
};

// The one code point of a glyph's UTF-8 text.
std::uint32_t CodePoint(std::string_view utf8) { return console::DecodeUtf8Front(utf8).code; }

// The terminal colour of a DOS colour (ANSI order, bright ones 8-15).
int TerminalColour(int dos) { return terminal::AnsiIndex(dos) + (dos >= 8 ? 8 : 0); }

// libvterm fed with a stream; counts the frames it does not show exactly.
class Replay {
 public:
  Replay() : vt_(vterm_new(console::kRows, console::kColumns)) {
    vterm_set_utf8(vt_, 1);
    // As the Linux console shows them: a bold dark ink is the bright one
    // (ncurses' only way to a bright ink there).
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Replay() { vterm_free(vt_); }
  void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  // blocks_as_blanks: the stream sends a full block as a blank on its ink's
  // colour (the presenter does).
  explicit Replay(bool blocks_as_blanks) : Replay() { blocks_as_blanks_ = blocks_as_blanks; }
  void Check(const console::Screen& want) {
    for (int row = 1; row <= console::kRows; ++row) {
      for (int column = 1; column <= console::kColumns; ++column) {
        VTermScreenCell got{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &got);
        console::Cell cell = want.at(column, row);
        if (blocks_as_blanks_ && cell.ch == 219) cell = console::Cell{' ', cell.ink, cell.ink};
        const std::uint32_t glyph = got.chars[0] == 0 ? ' ' : got.chars[0];
        bool same = glyph == CodePoint(console::Cp866ToUtf8(cell.ch)) &&
                    VTERM_COLOR_IS_INDEXED(&got.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&got.bg) &&
                    got.bg.indexed.idx == TerminalColour(cell.background);
        // The ink of a blank is not seen.
        if (glyph != ' ') {
          same = same && VTERM_COLOR_IS_INDEXED(&got.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&got.fg) &&
                 got.fg.indexed.idx == TerminalColour(cell.ink);
        }
        if (!same) {
          if (wrong++ == 0 && std::getenv("BENCH_VERBOSE")) {
            std::fprintf(stderr,
                         "first difference at column %d row %d: got U+%04X fg %d bg %d, want byte "
                         "%d ink %d background %d\n",
                         column, row, glyph, got.fg.indexed.idx, got.bg.indexed.idx, cell.ch,
                         cell.ink, cell.background);
          }
          return;
        }
      }
    }
  }
  int wrong = 0;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  bool blocks_as_blanks_ = false;
};

struct Workload {
  std::string name;
  console::Screen before;
  std::vector<console::Screen> frames;
};

struct Count {
  std::uint64_t bytes = 0;
  int wrong = 0;
};

Count ThroughPresenter(const Workload& w, const char* term) {
  const std::string_view name(term);
  const bool erase = terminal::ErasesWithCurrentBackground(term, name.starts_with("tmux"),
                                                           name.starts_with("screen"));
  terminal::TerminalPresenter presenter(terminal::ColourDepth::kSixteen, nullptr, erase);
  Replay replay(true);
  replay.Feed(terminal::kEnterModes);
  std::string bytes;
  presenter.Frame(w.before, bytes);
  replay.Feed(bytes);
  Count count;
  for (const console::Screen& frame : w.frames) {
    bytes.clear();
    presenter.Frame(frame, bytes);
    count.bytes += bytes.size();
    replay.Feed(bytes);
    replay.Check(frame);
  }
  count.wrong = replay.wrong;
  return count;
}

std::string CursesFrame(bench::CursesDrawer& curses, const console::Screen& s) {
  std::vector<bench::CursesCell> cells;
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::Cell& cell = s.at(column, row);
      cells.push_back({CodePoint(console::Cp866ToUtf8(cell.ch)), TerminalColour(cell.ink),
                       TerminalColour(cell.background)});
    }
  }
  return curses.Draw(cells, s.cursor_visible(), s.cursor_row(), s.cursor_column());
}

Count ThroughCurses(const Workload& w, const char* term) {
  bench::CursesDrawer curses(term);
  Replay replay(false);
  replay.Feed(CursesFrame(curses, w.before));
  Count count;
  for (const console::Screen& frame : w.frames) {
    const std::string bytes = CursesFrame(curses, frame);
    count.bytes += bytes.size();
    replay.Feed(bytes);
    replay.Check(frame);
  }
  count.wrong = replay.wrong;
  return count;
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);

  // The workloads in the order the effects mode shows them: the intro, then
  // each picture with its box (box 6 over the help).
  std::vector<Workload> workloads;
  console::Screen screen;
  Recorder recorder(screen);
  console::Console console(recorder, screen);
  auto record = [&](std::string name, auto draw) {
    Workload w{std::move(name), screen, {}};
    recorder.frames.clear();
    draw();
    recorder.frames.push_back(screen);
    w.frames = std::move(recorder.frames);
    workloads.push_back(std::move(w));
  };
  bool intro_shown = false;
  record("intro", [&] { screen::ShowIntroAndChoiceBox(console, intro_shown); });
  for (int picture = 1; picture <= 5; ++picture) {
    record("present_picture_" + std::to_string(picture),
           [&] { screen::PresentPicture(console, static_cast<screen::Picture>(picture), 1); });
    for (int box = picture; box <= (picture == 5 ? 6 : picture); ++box) {
      record("open_box_" + std::to_string(box),
             [&] { screen::OpenBox(console, static_cast<screen::Box>(box)); });
    }
  }

  // Under tmux and screen, the types their own sessions set.
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "linux"}) {
    for (const Workload& w : workloads) {
      const Count presenter = ThroughPresenter(w, term);
      const Count curses = ThroughCurses(w, term);
      std::printf("bytes %s %s %zu %llu %llu %d %d\n", term, w.name.c_str(), w.frames.size(),
                  static_cast<unsigned long long>(presenter.bytes),
                  static_cast<unsigned long long>(curses.bytes), presenter.wrong, curses.wrong);
    }
  }
  return 0;
}
