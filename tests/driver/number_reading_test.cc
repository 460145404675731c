// Both number readers go through the engine's one exact decimal rounding;
// over many seeded texts each must take exactly the texts of its grammar and
// store the value of the decimal text itself rounded once to a real, as the
// exact reference computes it with big integers (support/exact_decimal.h).
// SPIRAL_NUMBER_TEXTS sets how many texts each test draws (a longer run by
// hand).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "console/line_input.h"
#include "dialogs/parameter_dialog.h"
#include "engine/decimal_rounding.h"
#include "engine/real.h"
#include "support/exact_decimal.h"

namespace {

// The sanitizer build runs a tenth of the texts: the release build compares
// the values at scale, the sanitizer build looks for memory and undefined
// behaviour on the same paths, twenty times slower.
int TextCount() {
  const char* count = std::getenv("SPIRAL_NUMBER_TEXTS");
  if (count != nullptr) return std::atoi(count);
#if defined(__SANITIZE_ADDRESS__)
  return 2'000;
#else
  return 20'000;
#endif
}

std::optional<long double> ValueOf(const std::optional<engine::Real>& real) {
  return real ? std::optional(static_cast<long double>(real->value())) : std::nullopt;
}

// What the plain prompts store for a text: nullopt when the reader refuses it
// or a real cannot hold it.
std::optional<engine::Real> PlainValue(const std::string& text) {
  const std::optional<console::DecimalNumber> number = console::ParseRealNumber(text);
  if (!number) return std::nullopt;
  return engine::Real::From(
      engine::TruncateToExtended(number->negative, number->digits, number->exponent10));
}

std::uint32_t Power5(int n) {
  std::uint32_t p = 1;
  while (n-- > 0) p *= 5;
  return p;
}

class Texts {
 public:
  explicit Texts(std::uint32_t seed) : random_(seed) {}

  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Coin() { return Between(0, 1) == 1; }

  std::string DigitRun(int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>('0' + Between(0, 9));
    return s;
  }

  // Sign, digits around an optional point, optional exponent, the exponent
  // sometimes near the ends of extended's range or far beyond.
  std::string Decimal() {
    std::string s;
    if (Between(0, 3) == 0) s += Coin() ? "-" : "+";
    const int shape = Between(0, 9);
    const int length = shape == 0 ? Between(40, 120) : Between(0, 25);
    std::string digits = DigitRun(length);
    if (Between(0, 4) == 0) digits.insert(0, static_cast<std::size_t>(Between(1, 30)), '0');
    if (Coin()) {
      digits.insert(static_cast<std::size_t>(Between(0, static_cast<int>(digits.size()))), 1, '.');
    }
    s += digits;
    if (Coin()) {
      s += Coin() ? "e" : "E";
      const int sign = Between(0, 2);
      if (sign == 1) s += "+";
      if (sign == 2) s += "-";
      switch (Between(0, 4)) {
        case 0: s += std::to_string(Between(0, 40)); break;
        case 1: s += std::to_string(Between(4900, 4990)); break;
        case 2: s += std::to_string(Between(0, 5000)); break;
        case 3: s += DigitRun(Between(1, 30)); break;
        default: s += std::string(static_cast<std::size_t>(Between(0, 5)), '0') +
                      std::to_string(Between(0, 400));
      }
    }
    return s;
  }

  // Characters of numbers and a few others in any order.
  std::string Junk() {
    static constexpr char kAlphabet[] = "0123456789.eE+-x ,";
    std::string s;
    const int length = Between(0, 12);
    for (int i = 0; i < length; ++i) s += kAlphabet[Between(0, sizeof kAlphabet - 2)];
    return s;
  }

  // The exact decimal of a binary value with `bits` significant bits (or
  // the midpoint past it), moved by one unit of a further decimal place up
  // or down, or left exact: where truncation and rounding decide.
  std::string NearBinary(int bits, int low_exponent, int high_exponent) {
    const std::uint64_t top = std::uint64_t{1} << (bits - 1);
    std::uint64_t m = top | (std::uniform_int_distribution<std::uint64_t>(0, top - 1)(random_));
    if (Between(0, 5) == 0) m = Coin() ? top : top | (top - 1);
    const int e = Between(low_exponent, high_exponent);
    // value = n / 10^places with n = (2m + 1 or 2m) * 2^(e-1).
    support::BigInt n(m);
    n.MulAdd(2, Coin() ? 1 : 0);
    int places = 0;
    if (e - 1 >= 0) {
      n.ShiftLeft(static_cast<unsigned>(e - 1));
    } else {
      for (int i = 0; i < 1 - e; i += 13) n.MulAdd(1 - e - i >= 13 ? 1'220'703'125 : Power5(1 - e - i), 0);
      places = 1 - e;
    }
    const int extra = Between(0, 3);
    for (int i = 0; i < extra; ++i) n.MulAdd(10, 0);
    places += extra;
    std::string digits = n.ToDecimal();
    if (extra > 0 && Coin()) {
      if (Coin()) {
        digits = n.Plus(support::BigInt(1)).ToDecimal();
      } else {  // n - 1: the last digit is 0
        std::size_t i = digits.size();
        while (digits[--i] == '0') digits[i] = '9';
        --digits[i];
      }
    }
    const std::string sign = Coin() ? "-" : "";
    if (places == 0 || Coin()) return sign + digits + "e-" + std::to_string(places);
    if (static_cast<int>(digits.size()) <= places) {
      digits.insert(0, static_cast<std::size_t>(places) - digits.size() + 1, '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
    return sign + digits;
  }

  // What a field may hold: "-", "." and digits, at most 17 (sometimes 18).
  std::string Field() {
    static constexpr char kAlphabet[] = "0123456789012345678901234567890123456789.-";
    std::string s;
    const int length = Between(0, Between(0, 9) == 0 ? 18 : 17);
    for (int i = 0; i < length; ++i) s += kAlphabet[Between(0, sizeof kAlphabet - 2)];
    return s;
  }

 private:
  std::mt19937 random_;
};

// A text outside the grammar is refused; one of it is stored as its decimal
// rounded once, or refused by both when a real cannot hold it.
void ExpectPlainExact(const std::string& text) {
  const bool grammatical = support::IsPlainNumberText(text);
  ASSERT_EQ(console::ParseRealNumber(text).has_value(), grammatical) << text;
  if (!grammatical) return;
  const std::optional<long double> got = ValueOf(PlainValue(text));
  const support::StoredValue want = support::RoundTextToReal(text);
  ASSERT_TRUE(support::SameStored(got, want))
      << text << ": " << got.value_or(-1) << " vs " << want.value_or(-1);
}

void ExpectFieldExact(const std::string& text) {
  const std::optional<long double> got = ValueOf(dialogs::TextToReal(text));
  const support::StoredValue want =
      text.size() > 17 ? std::nullopt : support::RoundFieldTextToReal(text);
  ASSERT_TRUE(support::SameStored(got, want)) << text;
}

TEST(NumberReadingTest, PlainPromptsStoreEveryTextAsItsDecimalRoundedOnce) {
  const std::string fixed[] = {
      "0", "-0", "+0.000", "-0e-99999", "1e99999", "-1e99999", "1e4932", "1.18973149535723176502e4932",
      "1.18973149535723176508e4932", "1.18973149535723176509e4932", "3.6451995318824746025e-4951",
      "3.6451995318824746026e-4951", "1.8225997659412373012e-4951", "1e-4951", "1e-4950",
      "3.3621031431120935063e-4932", "0.1", "-0.1", std::string("9").append(120, '9'),
      std::string("0.").append(120, '0') + "1", std::string("1e").append(120, '9'),
      std::string("1e-").append(120, '9'), "18446744073709551615", "18446744073709551616", "18446744073709551617", ".5", "5.", "1e", "e5"};
  for (const std::string& text : fixed) ExpectPlainExact(text);
  Texts texts(12);
  const int count = TextCount();
  for (int i = 0; i < count && !HasFatalFailure(); ++i) {
    if (i % 40 == 0) {  // the ends of the range: subnormals, the largest values (long texts)
      ExpectPlainExact(texts.Coin() ? texts.NearBinary(64, 16320, 16385)
                                    : texts.NearBinary(texts.Between(1, 64), -16448, -16300));
      continue;
    }
    switch (i % 5) {
      case 0: case 1: ExpectPlainExact(texts.Decimal()); break;
      case 2: ExpectPlainExact(texts.Junk()); break;
      case 3: ExpectPlainExact(texts.NearBinary(64, -200, 200)); break;
      default: ExpectPlainExact(texts.NearBinary(40, -170, 130));
    }
  }
}

TEST(NumberReadingTest, FieldsStoreEveryTextAsItsDecimalRoundedOnce) {
  Texts texts(34);
  const int count = 5 * TextCount();  // these are cheap
  for (int i = 0; i < count; ++i) {
    std::string text = texts.Field();
    if (i % 3 == 0) {
      // Ties and near-ties of 40 bits that a field can hold.
      do {
        text = texts.NearBinary(40, -6, 16);
      } while (text.find('e') != std::string::npos || text.size() > 17);
    }
    if (!dialogs::CheckNumberText(text) || text.empty()) continue;
    ExpectFieldExact(text);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
