// ncurses drawing frames on a temporary file, kept apart from the program's
// headers (curses.h declares a `struct screen`, the name of a namespace here).
#ifndef SPIRAL_BENCH_NCURSES_CURSES_DRAWER_H_
#define SPIRAL_BENCH_NCURSES_CURSES_DRAWER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench {

struct CursesCell {
  std::uint32_t code_point;
  int ink;         // terminal colour 0-15
  int background;  // terminal colour 0-7
};

// One ncurses screen (newterm for a terminal type, 80x25) writing to a file.
// Where the type has only 8 colours (linux), a bright ink is its dark colour
// in bold, which such a terminal shows bright.
class CursesDrawer {
 public:
  explicit CursesDrawer(const char* term);
  ~CursesDrawer();
  // Puts every cell (80 x 25, row by row) with its colour pair, the cursor,
  // refreshes, and answers the bytes ncurses wrote for it.
  std::string Draw(const std::vector<CursesCell>& cells, bool cursor_visible, int cursor_row,
                   int cursor_column);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace bench

#endif  // SPIRAL_BENCH_NCURSES_CURSES_DRAWER_H_
