// Fuzz target: the plain mode's number reader. Properties, for any text:
// - ParseRealNumber accepts exactly the texts of the grammar (optional sign;
//   digits with an optional point, at least one digit; optional exponent),
//   checked against a regular expression;
// - an accepted text, stored as a real (Real::From), has the value of the
//   decimal text itself rounded once to a real (the parts the parser gives,
//   truncated to extended by the engine as the plain prompts do), computed
//   exactly with big
//   integers (support/exact_decimal.h), or both say it cannot be stored;
// - ParseWholeNumber accepts exactly optional sign and digits within int, with
//   the value of the digits;
// - texts built to lie on, just above or just below a tie between two
//   neighbouring reals (where rounding twice, through extended, would go
//   wrong), in point and exponent form, obey the same; random texts would
//   almost never come that close. An input starting with '#' builds one.
// - LineReader, fed the text as typed keys and ENTER, reads the first blank-
//   separated run of the line and answers as the parser does for it (a line
//   longer than the reader holds is refused).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_input.h"
#include "engine/decimal_rounding.h"
#include "engine/real.h"
#include "support/exact_decimal.h"
#include "support/test_console.h"

namespace {

void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s: text \"", what);
  for (unsigned char c : text) std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
  std::fprintf(stderr, "\"\n");
  std::abort();
}

// A whole number's text: an optional sign, then digits.
bool IsWholeNumberText(std::string_view text) {
  const std::size_t digits = support::SkipSign(text, 0);
  const std::size_t end = support::SkipDigits(text, digits);
  return end > digits && end == text.size();
}

// What the plain prompts do with a number the reader accepted.
std::optional<long double> ValueOf(const std::optional<console::DecimalNumber>& number) {
  if (!number) return std::nullopt;
  return engine::TruncateToExtended(number->negative, number->digits, number->exponent10);
}

void CheckReal(std::string_view text) {
  const bool grammatical = support::IsPlainNumberText(text);
  const std::optional<long double> parsed = ValueOf(console::ParseRealNumber(text));
  if (parsed.has_value() != grammatical) {
    Fail(grammatical ? "a real of the grammar refused" : "a real outside the grammar accepted",
         text);
  }
  if (!parsed) return;
  if (std::isnan(*parsed)) Fail("a real read as NaN", text);
  const std::optional<engine::Real> stored = engine::Real::From(*parsed);
  if (!support::SameStored(stored ? std::optional(stored->value()) : std::nullopt,
                           support::RoundTextToReal(text))) {
    Fail("a real stored with another value than its decimal text rounded once", text);
  }
}

void CheckWhole(std::string_view text) {
  const std::string copy(text);
  std::optional<long long> want;
  if (IsWholeNumberText(copy)) {
    std::size_t first = copy[0] == '+' || copy[0] == '-' ? 1 : 0;
    std::size_t digits = copy.find_first_not_of('0', first);
    // More than 10 significant digits is beyond int in any case.
    if (digits == std::string::npos || copy.size() - digits <= 10) {
      const long long v = std::strtoll(copy.c_str(), nullptr, 10);
      if (v >= INT32_MIN && v <= INT32_MAX) want = v;
    }
  }
  const std::optional<int> got = console::ParseWholeNumber(text);
  if (got.has_value() != want.has_value() || (got && *got != *want)) {
    Fail("a whole number read wrongly", text);
  }
}

void CheckLineReader(std::string_view text) {
  // Printable ASCII only: the keys then edit nothing and the line is the text.
  for (unsigned char c : text) {
    if (c < 32 || c > 126) return;
  }
  const std::string_view line = text;
  const std::size_t begin = line.find_first_not_of(' ');
  support::TestConsole console;
  console.backend.PressText(text);
  console.backend.PressKey(console::kEnter);
  console::LineReader reader(console.console);
  if (text.size() > console::LineReader::kMaxLine) {
    // A line longer than the reader holds is refused whatever it holds.
    if (reader.ReadRealNumber().has_value()) Fail("an over-long line read as an answer", text);
    return;
  }
  if (begin == std::string_view::npos) {
    // Only blanks: the reader goes on to the next line, and the input ends.
    try {
      reader.ReadRealNumber();
    } catch (const console::InputClosed&) {
      return;
    }
    Fail("a blank line read as an answer", text);
  }
  std::size_t end = line.find(' ', begin);
  if (end == std::string_view::npos) end = line.size();
  const std::optional<long double> want =
      ValueOf(console::ParseRealNumber(line.substr(begin, end - begin)));
  const std::optional<long double> got = ValueOf(reader.ReadRealNumber());
  if (got.has_value() != want.has_value() || (got && !(*got == *want))) {
    Fail("the line reader answered otherwise than the parser for the first run", text);
  }
}

// The decimal text of a value close to a tie between two reals: the tie
// (2m + 1) * 2^(e - 1) with m of 40 bits, written exactly, then moved by one
// unit of a further decimal place up or down, or left on the tie.
std::string NearTieText(FuzzedDataProvider& in) {
  const std::uint64_t m = in.ConsumeIntegralInRange<std::uint64_t>(std::uint64_t{1} << 39,
                                                                   (std::uint64_t{1} << 40) - 1);
  const int e = in.ConsumeIntegralInRange(-170, 90);
  // tie = (2m + 1) * 2^(e-1) = n / 10^places.
  support::BigInt n(2 * m + 1);
  int places = 0;
  if (e - 1 >= 0) {
    n.ShiftLeft(static_cast<unsigned>(e - 1));
  } else {
    for (int i = 0; i < 1 - e; ++i) n.MulAdd(5, 0);
    places = 1 - e;
  }
  const int extra = in.ConsumeIntegralInRange(0, 30);
  for (int i = 0; i < extra; ++i) n.MulAdd(10, 0);
  places += extra;
  switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
      if (extra > 0) n = n.Plus(support::BigInt(1));
      break;
    case 1:
      if (extra > 0) {  // n - 1: the last digit is 0, so borrow by hand
        std::string digits = n.ToDecimal();
        std::size_t i = digits.size();
        while (digits[--i] == '0') digits[i] = '9';
        --digits[i];
        std::string sign = in.ConsumeBool() ? "-" : "";
        return sign + digits + "e-" + std::to_string(places);
      }
      break;
    default:
      break;
  }
  std::string digits = n.ToDecimal();
  std::string sign = in.ConsumeBool() ? "-" : (in.ConsumeBool() ? "+" : "");
  if (in.ConsumeBool() || places == 0) return sign + digits + "e-" + std::to_string(places);
  if (static_cast<int>(digits.size()) <= places) {
    digits.insert(0, static_cast<std::size_t>(places) - digits.size() + 1, '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
  return sign + digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 400) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckReal(text);
  CheckWhole(text);
  CheckLineReader(text);
  if (size > 0 && data[0] == '#') {
    FuzzedDataProvider in(data + 1, size - 1);
    CheckReal(NearTieText(in));
  }
  return 0;
}
