/*
 * Captures what ncurses sends to a terminal for a frame, by giving it a temporary file as output.
 * Each Draw puts the cells, refreshes, and reads back only what the file gained since the previous
 * call. ncurses sends differences from its last frame, so the bytes depend on the frames drawn
 * before.
 */
#include "ncurses/curses_drawer.h"

#include <curses.h>

#include <cstdio>

namespace bench {

struct CursesDrawer::State {
  FILE* out = nullptr;
  FILE* in = nullptr;
  SCREEN* terminal = nullptr;
  long read = 0;
  // Indexed by pair number; the highest is 1 + 15 * 8 + 7 = 128, hence the extra element.
  bool paired[16 * 8 + 1] = {};
  bool bold_for_bright = false;
};

CursesDrawer::CursesDrawer(const char* term) : state_(std::make_unique<State>()) {
  state_->out = std::tmpfile();
  state_->in = std::fopen("/dev/null", "r");
  state_->terminal = newterm(term, state_->out, state_->in);
  set_term(state_->terminal);
  start_color();
  raw();
  noecho();
  state_->bold_for_bright = COLORS < 16;
}

CursesDrawer::~CursesDrawer() {
  endwin();
  delscreen(state_->terminal);
  std::fclose(state_->out);
  std::fclose(state_->in);
}

std::string CursesDrawer::Draw(const std::vector<CursesCell>& cells, bool cursor_visible,
                               int cursor_row, int cursor_column) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CursesCell& cell = cells[i];
    int ink = cell.ink;
    attr_t attributes = A_NORMAL;
    // Ink 12 on background 1 becomes bold ink 4 and pair 33 here; with 16 colours or more it stays
    // 12, pair 98.
    if (state_->bold_for_bright && ink >= 8) {
      ink -= 8;
      attributes = A_BOLD;
    }
    // Pairs 1 to COLOR_PAIRS - 1: with 8 colours, 64 pairs hold the 63
    // combinations other than black on black, which a blank shows as well
    // in grey ink.
    int pair = state_->bold_for_bright ? ink * 8 + cell.background : 1 + ink * 8 + cell.background;
    if (pair == 0 && cell.code_point == ' ') {
      ink = 7;
      pair = 7 * 8;
    }
    // A pair number fixes its colours, so one init_pair lasts for all later frames.
    if (!state_->paired[pair]) {
      init_pair(static_cast<short>(pair), static_cast<short>(ink),
                static_cast<short>(cell.background));
      state_->paired[pair] = true;
    }
    wchar_t text[2] = {static_cast<wchar_t>(cell.code_point), 0};
    cchar_t c;
    setcchar(&c, text, attributes, static_cast<short>(pair), nullptr);
    mvadd_wch(static_cast<int>(i / 80), static_cast<int>(i % 80), &c);
  }
  curs_set(cursor_visible ? 1 : 0);
  move(cursor_row - 1, cursor_column - 1);
  refresh();
  std::fflush(state_->out);
  const long end = std::ftell(state_->out);
  std::string bytes(static_cast<std::size_t>(end - state_->read), '\0');
  std::fseek(state_->out, state_->read, SEEK_SET);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), state_->out));
  // Back to the end, or the next refresh would write over bytes already in the file.
  std::fseek(state_->out, 0, SEEK_END);
  state_->read = end;
  return bytes;
}

}  // namespace bench
