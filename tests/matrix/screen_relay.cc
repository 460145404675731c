// Runs a command on a new pseudo-terminal and relays the bytes between it and
// the terminal this relay runs in, unchanged both ways. On the side it draws
// the command's output in libvterm and keeps what it drew in a file, and it
// logs every read from the terminal, so a test can see what a program drew
// and which bytes a terminal sent for a key without touching either.
//
// Usage: screen_relay DIR -- COMMAND [ARGUMENT...]
//   DIR/screen     the drawn screen, replaced whole (rename) after output:
//                  one line per row (UTF-8, trailing blanks removed), then
//                  "@size ROWS COLUMNS", "@cursor VISIBLE ROW COLUMN"
//                  (1-based), then for each row
//                  "@ink " and "@paper " lines of one letter per cell: the
//                  DOS colour 0-f, '-' for the terminal's default, '?' for
//                  any other colour; last "@forms INDEXED RGB", the number of
//                  cells whose colours came as palette indices or as RGB.
//   DIR/input.log  each read from the terminal: milliseconds since the start
//                  and the bytes in hex.
//   DIR/output.bin everything the command wrote.
// Exits with the command's exit code (128 + signal when it died of one).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The VGA's 16 colours in DOS order; the check's own copy, not the program's.
constexpr std::uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// DOS colour of ANSI palette index 0-15 (blue and red swap places).
constexpr int kDosOfAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
constexpr char kLetters[] = "0123456789abcdef";

volatile std::sig_atomic_t g_resized = 0;
void OnResize(int) { g_resized = 1; }

struct Drawn {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  bool cursor_visible = true;
  int rows = 25;
  int columns = 80;
};

void AppendUtf8(std::uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

char ColourLetter(const VTermColor& colour, bool background, int& indexed, int& rgb) {
  if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour))
    return '-';
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    ++indexed;
    return colour.indexed.idx < 16 ? kLetters[kDosOfAnsi[colour.indexed.idx]] : '?';
  }
  ++rgb;
  std::uint32_t value = (std::uint32_t{colour.rgb.red} << 16) |
                        (std::uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
  for (int n = 0; n < 16; ++n) {
    if (kVga[n] == value) return kLetters[n];
  }
  return '?';
}

void WriteScreen(const Drawn& drawn, const std::string& dir) {
  std::string text, ink, paper;
  int indexed = 0, rgb = 0;
  for (int row = 0; row < drawn.rows; ++row) {
    std::string line;
    std::size_t kept = 0;
    ink += "@ink ";
    paper += "@paper ";
    for (int column = 0; column < drawn.columns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(drawn.screen, VTermPos{row, column}, &cell);
      if (cell.width == 0) continue;  // the right half of a wide glyph
      std::uint32_t code = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      AppendUtf8(code, line);
      if (code != ' ') kept = line.size();
      ink += ColourLetter(cell.fg, false, indexed, rgb);
      paper += ColourLetter(cell.bg, true, indexed, rgb);
    }
    line.resize(kept);
    text += line + '\n';
    ink += '\n';
    paper += '\n';
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(drawn.vt), &cursor);
  text += "@size " + std::to_string(drawn.rows) + ' ' + std::to_string(drawn.columns) + '\n';
  text += "@cursor " + std::to_string(drawn.cursor_visible ? 1 : 0) + ' ' +
          std::to_string(cursor.row + 1) + ' ' + std::to_string(cursor.col + 1) + '\n';
  text += ink + paper;
  text += "@forms " + std::to_string(indexed) + ' ' + std::to_string(rgb) + '\n';
  std::string temporary = dir + "/screen.tmp";
  if (FILE* file = std::fopen(temporary.c_str(), "w")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    std::rename(temporary.c_str(), (dir + "/screen").c_str());
  }
}

bool WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

void CopyWindowSize(int master, Drawn& drawn) {
  winsize size{};
  if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return;
  ::ioctl(master, TIOCSWINSZ, &size);
  drawn.rows = size.ws_row;
  drawn.columns = size.ws_col;
  vterm_set_size(drawn.vt, drawn.rows, drawn.columns);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::string(argv[2]) != "--") {
    std::fprintf(stderr, "usage: screen_relay DIR -- COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const std::string dir = argv[1];
  FILE* input_log = std::fopen((dir + "/input.log").c_str(), "w");
  FILE* output_log = std::fopen((dir + "/output.bin").c_str(), "wb");
  if (input_log == nullptr || output_log == nullptr) {
    std::perror("screen_relay: the logs in DIR");
    return 2;
  }

  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::perror("screen_relay: pseudo-terminal");
    return 2;
  }
  Drawn drawn;
  drawn.vt = vterm_new(drawn.rows, drawn.columns);
  vterm_set_utf8(drawn.vt, 1);
  drawn.screen = vterm_obtain_screen(drawn.vt);
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Drawn*>(user)->cursor_visible = value->boolean;
    return 1;
  };
  vterm_screen_set_callbacks(drawn.screen, &callbacks, &drawn);
  vterm_screen_reset(drawn.screen, 1);
  CopyWindowSize(master, drawn);

  termios saved{};
  const bool have_termios = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  const std::string slave_name = ::ptsname(master);
  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0) _exit(127);
    ::ioctl(slave, TIOCSCTTY, 0);
    // The new terminal starts with the modes this one was given.
    if (have_termios) ::tcsetattr(slave, TCSANOW, &saved);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    if (slave > 2) ::close(slave);
    ::close(master);
    ::execvp(argv[3], argv + 3);
    _exit(127);
  }
  if (have_termios) {
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  struct sigaction action {};
  action.sa_handler = OnResize;
  ::sigaction(SIGWINCH, &action, nullptr);

  const auto start = Clock::now();
  auto last_write = start;
  bool dirty = true;
  bool input_open = true;
  char buffer[65536];
  for (;;) {
    if (g_resized) {
      g_resized = 0;
      CopyWindowSize(master, drawn);
      dirty = true;
    }
    pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    int ready = ::poll(fds, input_open ? 2 : 1, dirty ? 20 : 1000);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;  // EIO: every holder of the other side has closed it
      WriteAll(STDOUT_FILENO, buffer, static_cast<std::size_t>(got));
      std::fwrite(buffer, 1, static_cast<std::size_t>(got), output_log);
      std::fflush(output_log);
      vterm_input_write(drawn.vt, buffer, static_cast<std::size_t>(got));
      dirty = true;
    }
    if (input_open && ready > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (got <= 0) {
        input_open = false;
      } else {
        WriteAll(master, buffer, static_cast<std::size_t>(got));
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        std::fprintf(input_log, "%lld", static_cast<long long>(ms.count()));
        for (ssize_t n = 0; n < got; ++n)
          std::fprintf(input_log, " %02x", static_cast<unsigned char>(buffer[n]));
        std::fputc('\n', input_log);
        std::fflush(input_log);
      }
    }
    // Output comes in bursts: the file is rewritten once a burst has ended,
    // and at least every 50 ms while output keeps coming.
    auto now = Clock::now();
    if (dirty && (ready == 0 || now - last_write > std::chrono::milliseconds(50))) {
      WriteScreen(drawn, dir);
      last_write = now;
      dirty = false;
    }
  }
  WriteScreen(drawn, dir);
  if (have_termios) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  int status = 0;
  ::waitpid(child, &status, 0);
  vterm_free(drawn.vt);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
