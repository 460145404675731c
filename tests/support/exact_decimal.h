// The reference for the number readers (the unit tests and the fuzz
// targets), independent of the floating-point library and of the program's
// own conversion: a decimal text's exact value as a big integer ratio, rounded
// once to the 40 significant bits of a real (to nearest, ties away from zero),
// then tested against the real's range the way engine::Real::From tests a
// rounded value (2^127 and up cannot be stored; below 2^-128 is zero).
#ifndef SPIRAL_TESTS_SUPPORT_EXACT_DECIMAL_H_
#define SPIRAL_TESTS_SUPPORT_EXACT_DECIMAL_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// A non-negative integer, 32-bit limbs, least significant first, no leading
// zero limbs (zero is empty).
class BigInt {
 public:
  explicit BigInt(std::uint64_t v = 0) {
    while (v != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }
  // this = this * m + add.
  void MulAdd(std::uint32_t m, std::uint32_t add) {
    std::uint64_t carry = add;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t t = static_cast<std::uint64_t>(limb) * m + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
  }
  BigInt Times(std::uint64_t m) const {  // this * m
    BigInt low = *this;
    low.MulAdd(static_cast<std::uint32_t>(m), 0);
    BigInt high = *this;
    high.MulAdd(static_cast<std::uint32_t>(m >> 32), 0);
    high.ShiftLeft(32);
    return low.Plus(high);
  }
  BigInt Plus(const BigInt& other) const {
    BigInt sum;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(limbs_.size(), other.limbs_.size()); ++i) {
      const std::uint64_t t = carry + Limb(i) + other.Limb(i);
      sum.limbs_.push_back(static_cast<std::uint32_t>(t));
      carry = t >> 32;
    }
    if (carry != 0) sum.limbs_.push_back(static_cast<std::uint32_t>(carry));
    sum.Trim();
    return sum;
  }
  void ShiftLeft(unsigned bits) {
    if (limbs_.empty()) return;
    limbs_.insert(limbs_.begin(), bits / 32, 0);
    const unsigned s = bits % 32;
    if (s == 0) return;
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint32_t next = limb >> (32 - s);
      limb = (limb << s) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  // this = this / d; returns the remainder.
  std::uint32_t DivSmall(std::uint32_t d) {
    std::uint64_t rest = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t t = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(t / d);
      rest = t % d;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
  }
  // Nine digits a division: long texts are built from numbers of thousands
  // of digits.
  std::string ToDecimal() const {
    BigInt n = *this;
    std::string text;
    while (!n.IsZero()) {
      const std::string chunk = std::to_string(n.DivSmall(1'000'000'000));
      text = (n.IsZero() ? "" : std::string(9 - chunk.size(), '0')) + chunk + text;
    }
    return text.empty() ? "0" : text;
  }
  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + 32 - __builtin_clz(limbs_.back());
  }
  bool IsZero() const { return limbs_.empty(); }
  friend int Compare(const BigInt& a, const BigInt& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  std::uint64_t Limb(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// What a decimal rounds to: nullopt when the rounded magnitude is 2^127 or
// more, otherwise the value (zero without a sign).
using StoredValue = std::optional<long double>;

// The value of negative * digits * 10^exponent10 stored as a real. digits
// holds decimal digits only (leading zeros allowed, may be empty = zero).
inline StoredValue RoundDecimalToReal(bool negative, std::string_view digits, long exponent10) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  if (digits.empty()) return 0.0L;
  const long count = static_cast<long>(digits.size());
  // value >= 10^(count-1+exponent10) and < 10^(count+exponent10).
  if (count - 1 + exponent10 >= 39) return std::nullopt;  // >= 10^39 > 2^127
  if (count + exponent10 <= -40) return 0.0L;             // < 10^-40, far below 2^-128
  BigInt a;
  for (char d : digits) a.MulAdd(10, static_cast<std::uint32_t>(d - '0'));
  BigInt b(1);
  for (long i = 0; i < (exponent10 < 0 ? -exponent10 : exponent10); ++i) {
    (exponent10 < 0 ? b : a).MulAdd(10, 0);
  }
  // Find e with 2^39 <= a / (b * 2^e) < 2^40: scaled numerator and denominator.
  int e = a.BitLength() - b.BitLength() - 40;
  BigInt num, den;
  const BigInt low(std::uint64_t{1} << 39), high(std::uint64_t{1} << 40);
  for (;;) {
    num = a;
    den = b;
    if (e >= 0) {
      den.ShiftLeft(static_cast<unsigned>(e));
    } else {
      num.ShiftLeft(static_cast<unsigned>(-e));
    }
    if (Compare(num, den.Times(std::uint64_t{1} << 39)) < 0) {
      --e;
    } else if (Compare(num, den.Times(std::uint64_t{1} << 40)) >= 0) {
      ++e;
    } else {
      break;
    }
  }
  // The largest q with q * den <= num, by bisection over [2^39, 2^40).
  std::uint64_t lo = std::uint64_t{1} << 39, hi = std::uint64_t{1} << 40;
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (Compare(den.Times(mid), num) <= 0 ? lo : hi) = mid;
  }
  std::uint64_t q = lo;
  // Round: up when num / den - q >= 1/2, i.e. 2 num >= (2q + 1) den.
  BigInt twice_num = num.Times(2);
  if (Compare(twice_num, den.Times(2 * q + 1)) >= 0) ++q;
  const long double magnitude = std::ldexp(static_cast<long double>(q), e);
  if (magnitude >= std::ldexp(1.0L, 127)) return std::nullopt;
  if (magnitude < std::ldexp(1.0L, -128)) return 0.0L;
  return negative ? -magnitude : magnitude;
}

// The grammars of the number texts are matched by hand: <regex> alone took
// most of the build of each file that used it.

// The position after the run of digits that starts at i.
inline std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i;
}

// The position after the sign at i (one of signs), or i when there is none.
inline std::size_t SkipSign(std::string_view text, std::size_t i, std::string_view signs = "+-") {
  return i < text.size() && signs.find(text[i]) != std::string_view::npos ? i + 1 : i;
}

// Whether a text is a number of the plain prompts' grammar: optional sign;
// digits with an optional point, at least one digit; optional exponent (E or
// e, optional sign, digits).
inline bool IsPlainNumberText(std::string_view text) {
  const std::size_t integer = SkipSign(text, 0);
  std::size_t i = SkipDigits(text, integer);
  bool digits = i > integer;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction = i + 1;
    i = SkipDigits(text, fraction);
    digits = digits || i > fraction;
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const std::size_t exponent = SkipSign(text, i + 1);
    i = SkipDigits(text, exponent);
    if (i == exponent) return false;
  }
  return i == text.size();
}

// The same for a text of the plain grammar: optional sign, digits with an
// optional point (at least one digit), optional exponent (E or e, optional
// sign, digits). The text must already be known to match.
inline StoredValue RoundTextToReal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string digits;
  long fraction = 0;
  bool point = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = true;
    } else {
      digits += text[i];
      if (point) ++fraction;
    }
  }
  long exponent = 0;
  if (i < text.size()) {
    ++i;
    bool exponent_negative = false;
    if (text[i] == '+' || text[i] == '-') exponent_negative = text[i++] == '-';
    for (; i < text.size(); ++i) {
      // Saturate: beyond a million the answer no longer depends on the size.
      if (exponent < 1'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  return RoundDecimalToReal(negative, digits, exponent - fraction);
}

// The value of a parameter field's text: optional leading "-", digits and at
// most one "." ("12." is 12, "-" is 0). The text must already be known to
// pass the field's check.
inline StoredValue RoundFieldTextToReal(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t point = text.find('.');
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const long fraction =
      point == std::string_view::npos ? 0 : static_cast<long>(text.size() - point - 1);
  return RoundDecimalToReal(negative, digits, -fraction);
}

// Whether a reader's value is the reference's: both refuse, or the same value
// with the same sign.
inline bool SameStored(const std::optional<long double>& got, const StoredValue& want) {
  if (got.has_value() != want.has_value()) return false;
  return !got || (*got == *want && std::signbit(*got) == std::signbit(*want));
}

}  // namespace support

#endif  // SPIRAL_TESTS_SUPPORT_EXACT_DECIMAL_H_
