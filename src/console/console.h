// The console services that every screen, dialog and the plain mode use:
// drawing on the Screen model, keys, the speaker, waits, the clock and the
// random generator. Devices are supplied by a ConsoleBackend (the real
// terminal, or the scripted test backend), so the same code runs on both.
#ifndef SPIRAL_CONSOLE_CONSOLE_H_
#define SPIRAL_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "console/screen_model.h"

namespace console {

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// Hundredths of a second since midnight of any reading with the fields of a
// time of day (TimeOfDay, and the search state's clock readings).
template <typename Reading>
constexpr long HundredthsOfDay(const Reading& t) {
  return ((t.hour * 60L + t.minute) * 60 + t.second) * 100 + t.hundredths;
}
inline constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;

// The console's 16 colours by number (backgrounds use 0-7).
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

// Key codes as a PC keyboard delivers them. An extended key is two codes:
// kExtendedPrefix, then its scan code.
inline constexpr int kExtendedPrefix = 0;
inline constexpr int kEnter = 13;
inline constexpr int kCtrlEnter = 10;
inline constexpr int kBackspace = 8;
inline constexpr int kEscape = 27;
inline constexpr int kScanUp = 72;
inline constexpr int kScanDown = 80;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;

// Thrown by a backend when standard input has ended while the program needs a
// key or a line. Caught in main, which restores the terminal and ends.
class InputClosed : public std::runtime_error {
 public:
  InputClosed() : std::runtime_error("standard input ended") {}
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // True when a key code is waiting; consumes nothing.
  virtual bool KeyWaiting() = 0;
  // Waits for and consumes one key code. Throws InputClosed at end of input.
  virtual int ReadKey() = 0;
  // Starts a continuous tone (a new frequency takes over without a gap).
  virtual void ToneOn(int hertz) = 0;
  virtual void ToneOff() = 0;
  // Blocks for ms milliseconds; 0 returns at once.
  virtual void Wait(int ms) = 0;
  virtual TimeOfDay Now() = 0;
  // Called just before the screen is cleared, with the screen as it stands.
  virtual void BeforeClear() {}
  // Puts the screen on display now: the program is about to compute for a
  // while without waiting for anything.
  virtual void Show() {}
  // While the program computes (a search that reports its progress): puts
  // the screen on display when it has changed and the last frame is old
  // enough to make room for a new one (FrameDue). Cheap enough to call at
  // every report.
  virtual void Refresh() {}
  // Whether a change drawn now would go out with the next Refresh; a caller
  // that could draw far more often than frames go out (the search panel)
  // draws only then. A backend that shows every change says always.
  virtual bool FrameDue() { return true; }
};

class Console {
 public:
  Console(ConsoleBackend& backend, Screen& screen) : backend_(backend), screen_(screen) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  ConsoleBackend& backend() { return backend_; }

  // Drawing (see Screen for the semantics).
  void ClearScreen();
  void ClearToEndOfRow() { screen_.ClearToEndOfRow(); }
  void MoveCursor(int column, int row) { screen_.MoveCursor(column, row); }
  int CursorColumn() const { return screen_.cursor_column(); }
  int CursorRow() const { return screen_.cursor_row(); }
  void SetInk(int ink) { screen_.SetInk(ink); }
  void SetBackground(int background) { screen_.SetBackground(background); }
  void WriteChar(std::uint8_t ch) { screen_.WriteChar(ch); }
  // Code page 866 bytes.
  void WriteText(std::string_view cp866) { screen_.WriteText(cp866); }
  // Decimal, right-aligned in width columns (wider when it needs more).
  void WriteInteger(long long n, int width = 0);
  // Fixed point with decimals digits after the point, right-aligned in width.
  void WriteReal(long double value, int width, int decimals);
  // Exponent form: one digit, the point, decimals digits, "E", the
  // exponent's sign and four exponent digits ("-6.742559637E+0036"),
  // right-aligned in width; "INF", "-INF" or "NAN" for a value that is not
  // finite.
  void WriteRealExponent(long double value, int width, int decimals);
  void WriteLineEnd() { screen_.WriteLineEnd(); }
  // Makes the text cursor invisible.
  void HideCursor() { screen_.SetCursorVisible(false); }

  // Keyboard.
  bool KeyWaiting() { return backend_.KeyWaiting(); }
  int ReadKey() { return backend_.ReadKey(); }
  // While a key is waiting, reads and drops it (an extended key goes whole).
  void FlushKeyboard();

  // Display while the program computes (see ConsoleBackend).
  void Show() { backend_.Show(); }
  void Refresh() { backend_.Refresh(); }
  bool FrameDue() { return backend_.FrameDue(); }

  // Speaker and time.
  void ToneOn(int hertz) { backend_.ToneOn(hertz); }
  void ToneOff() { backend_.ToneOff(); }
  void Wait(int ms) { backend_.Wait(ms); }
  // ToneOn, Wait, ToneOff.
  void Tone(int hertz, int ms);
  TimeOfDay Now() { return backend_.Now(); }

  // Uniform whole number 0..n-1 from the program's one generator.
  int Random(int n);
  // Seeds the generator from the time of day.
  void Reseed();

 private:
  ConsoleBackend& backend_;
  Screen& screen_;
  std::uint64_t random_state_ = 0x853C49E6748FEA9BULL;
};

}  // namespace console

#endif  // SPIRAL_CONSOLE_CONSOLE_H_
