// Line input on the console: the typed line is echoed at the cursor, can be
// edited with Backspace and ends with ENTER; numbers are read from it the way
// the plain prompts need. The same reader serves a terminal and a pipe (the
// backend turns both into key codes).
#ifndef SPIRAL_CONSOLE_LINE_INPUT_H_
#define SPIRAL_CONSOLE_LINE_INPUT_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

// The whole number that text spells (optional sign, decimal digits), or
// nullopt when it spells none or the number lies outside int.
std::optional<int> ParseWholeNumber(std::string_view text);

// A decimal number as typed: its value is (negative ? -1 : 1) * digits *
// 10^exponent10 exactly (digits: the decimal digits without the point;
// exponent10 saturates far beyond any stored magnitude). Rounding it to
// binary is the engine's job (engine::RoundDecimal).
struct DecimalNumber {
  bool negative = false;
  std::string digits;
  long exponent10 = 0;
  friend bool operator==(const DecimalNumber&, const DecimalNumber&) = default;
};

// The real number that text spells (optional sign; digits with an optional
// decimal point, at least one digit; optional exponent: E or e, optional sign,
// digits), or nullopt.
std::optional<DecimalNumber> ParseRealNumber(std::string_view text);

class LineReader {
 public:
  // Longest line kept; further characters are neither stored nor echoed,
  // and a line that had more is refused whole (never taken cut short).
  static constexpr std::size_t kMaxLine = 127;

  explicit LineReader(Console& console) : console_(console) {}

  // Reads the next number: blanks and empty lines are skipped (each ENTER
  // moves the cursor to the next row and reading goes on there), then the
  // run of characters up to the next blank or the line end is the number.
  // nullopt is a refusal (the run is not such a number, or the line was
  // longer than kMaxLine). The rest of the
  // line stays pending for DiscardRestOfLine. Throws InputClosed when the
  // input ends before a number.
  std::optional<int> ReadWholeNumber();
  std::optional<DecimalNumber> ReadRealNumber();  // as ParseRealNumber

  // Drops what is left of the pending line; when no line is pending, reads a
  // new one (echoed, up to ENTER) and drops it whole.
  void DiscardRestOfLine();

  // For input from a script: a line that has taken keys keys without a line
  // end (endless input such as /dev/zero) ends there, as an over-long line,
  // and what follows is read as the next line. 0 (the default): no bound,
  // as at a keyboard.
  void BoundLineKeys(std::size_t keys) { line_key_bound_ = keys; }

  // What the last ReadWholeNumber or ReadRealNumber read, code page 866: the
  // run, or the kept part of an over-long line. For telling a refusal.
  const std::string& last_answer() const { return last_answer_; }

 private:
  // The next run of non-blank characters, reading lines as needed; nullopt
  // for a line longer than kMaxLine (its rest is dropped).
  std::optional<std::string> ReadToken();
  // Reads one typed line into line_ (echoed; Backspace edits; ENTER ends it
  // and writes a line end). When the input ends inside a non-empty line, the
  // line counts as ended and the next read throws InputClosed.
  void ReadLine();
  // Moves the cursor one cell back over the echo.
  void StepBack();

  Console& console_;
  std::string line_;  // code page 866
  std::size_t position_ = 0;
  bool line_pending_ = false;  // line_ read and its line end not yet consumed
  // Characters typed past kMaxLine (not stored, not echoed); Backspace
  // takes them back first.
  std::size_t overflow_ = 0;
  std::size_t line_key_bound_ = 0;
  bool input_closed_ = false;
  std::string last_answer_;
};

}  // namespace console

#endif  // SPIRAL_CONSOLE_LINE_INPUT_H_
