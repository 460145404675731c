#include "console/line_input.h"

#include <algorithm>
#include <climits>

#include "console/screen_model.h"

namespace console {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' '; }

// Length of the run of digits at text[i].
std::size_t Digits(std::string_view text, std::size_t i) {
  std::size_t n = 0;
  while (i + n < text.size() && IsDigit(text[i + n])) ++n;
  return n;
}

}  // namespace

std::optional<int> ParseWholeNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size() || Digits(text, i) != text.size() - i) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<DecimalNumber> ParseRealNumber(std::string_view text) {
  // Beyond this exponent the number is far outside every range, whatever its
  // digits (a line holds at most kMaxLine of them).
  constexpr long kExponentCap = 1'000'000;
  DecimalNumber number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  std::size_t mantissa_digits = Digits(text, i);
  number.digits = text.substr(i, mantissa_digits);
  i += mantissa_digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t fraction = Digits(text, i);
    number.digits += text.substr(i, fraction);
    number.exponent10 = -static_cast<long>(fraction);
    mantissa_digits += fraction;
    i += fraction;
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    const std::size_t exponent_digits = Digits(text, i);
    if (exponent_digits == 0) return std::nullopt;
    long exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentCap);
    }
    number.exponent10 += exponent_negative ? -exponent : exponent;
  }
  if (i != text.size()) return std::nullopt;
  return number;
}

std::optional<int> LineReader::ReadWholeNumber() {
  const std::optional<std::string> token = ReadToken();
  return token ? ParseWholeNumber(*token) : std::nullopt;
}

std::optional<DecimalNumber> LineReader::ReadRealNumber() {
  const std::optional<std::string> token = ReadToken();
  return token ? ParseRealNumber(*token) : std::nullopt;
}

void LineReader::DiscardRestOfLine() {
  if (!line_pending_) ReadLine();
  line_pending_ = false;
  line_.clear();
  position_ = 0;
}

std::optional<std::string> LineReader::ReadToken() {
  for (;;) {
    if (!line_pending_) ReadLine();
    if (overflow_ > 0) {
      // Whatever the line spelled, its first kMaxLine characters need not.
      position_ = line_.size();
      last_answer_ = line_;
      return std::nullopt;
    }
    while (position_ < line_.size() && IsBlank(line_[position_])) ++position_;
    if (position_ == line_.size()) {
      line_pending_ = false;  // the line end is consumed: on to the next line
      continue;
    }
    const std::size_t begin = position_;
    while (position_ < line_.size() && !IsBlank(line_[position_])) ++position_;
    last_answer_ = line_.substr(begin, position_ - begin);
    return last_answer_;
  }
}

void LineReader::StepBack() {
  // Echo wraps at column 80, so going back from column 1 means column 80 of
  // the row above.
  const int column = console_.CursorColumn();
  const int row = console_.CursorRow();
  if (column > 1) {
    console_.MoveCursor(column - 1, row);
  } else {
    console_.MoveCursor(kColumns, row - 1);
  }
}

void LineReader::ReadLine() {
  if (input_closed_) throw InputClosed();
  line_.clear();
  position_ = 0;
  overflow_ = 0;
  for (std::size_t keys = 0;; ++keys) {
    if (line_key_bound_ != 0 && keys == line_key_bound_) {
      overflow_ = overflow_ > 0 ? overflow_ : 1;  // refused whole
      console_.WriteLineEnd();
      break;
    }
    int key;
    try {
      key = console_.ReadKey();
    } catch (const InputClosed&) {
      if (line_.empty()) throw;
      input_closed_ = true;
      key = kEnter;
    }
    if (key == kEnter || key == kCtrlEnter) {
      console_.WriteLineEnd();
      break;
    }
    if (key == kExtendedPrefix) {
      console_.ReadKey();  // arrows and the like do not edit this line
      continue;
    }
    if (key == kBackspace) {
      if (overflow_ > 0) {
        --overflow_;
        continue;
      }
      if (line_.empty()) continue;
      line_.pop_back();
      StepBack();
      console_.WriteChar(' ');
      StepBack();
      continue;
    }
    if (key == '\t') key = ' ';  // a tab separates like a blank
    if (key < ' ' || key > 255) continue;
    if (line_.size() >= kMaxLine) {
      ++overflow_;
      continue;
    }
    line_ += static_cast<char>(key);
    console_.WriteChar(static_cast<std::uint8_t>(key));
  }
  line_pending_ = true;
}

}  // namespace console
