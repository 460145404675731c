// Fuzz target: the parameter dialog's number texts. The editor lets only
// "-", "." and digits into a field, so each input byte is mapped to one of
// those twelve characters. Properties:
// - CheckNumberText passes exactly the texts that are empty or an optional
//   leading "-", digits, and at most one "." that is neither first nor right
//   after the "-" (a regular expression);
// - TextToReal of a passing, non-empty text of at most 17 characters is its
//   value by definition (integer part, fraction part, sign; "12." is 12 and
//   "-" is 0) rounded once to a real, computed exactly with big integers
//   (such a text always fits a real); zero carries no sign; a longer text
//   gives nullopt.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/parameter_dialog.h"
#include "engine/real.h"
#include "support/exact_decimal.h"

namespace {

void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "%s: text \"%s\"\n", what, text.c_str());
  std::abort();
}

// The texts that a field lets through: an optional minus, then digits with
// an optional point and more digits, or nothing.
bool IsFieldText(std::string_view text) {
  const std::size_t digits = support::SkipSign(text, 0, "-");
  if (digits == text.size()) return true;
  std::size_t i = support::SkipDigits(text, digits);
  if (i == digits) return false;
  if (i < text.size() && text[i] == '.') i = support::SkipDigits(text, i + 1);
  return i == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 24) return 0;
  static constexpr char kAlphabet[] = "-.0123456789";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += kAlphabet[data[i] % 12];

  const bool passes = IsFieldText(text);
  if (dialogs::CheckNumberText(text) != passes) {
    Fail(passes ? "a well-formed text refused" : "an ill-formed text passed", text);
  }
  if (!passes || text.empty()) return 0;

  const std::optional<engine::Real> got = dialogs::TextToReal(text);
  if (text.size() > 17) {
    if (got) Fail("a text longer than a field converted", text);
    return 0;
  }
  const support::StoredValue want = support::RoundFieldTextToReal(text);
  if (!want) Fail("reference: a field's text beyond a real", text);
  if (!got) Fail("a passing text did not convert", text);
  if (got->value() != *want) Fail("a passing text converted to another value", text);
  if (std::signbit(got->value())) {
    if (got->value() == 0) Fail("zero with a sign", text);
  }
  return 0;
}
