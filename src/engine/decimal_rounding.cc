#include "engine/decimal_rounding.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {
namespace {

// Extended's range: the exponents of its largest and of its smallest
// (subnormal) unit of the last place.
constexpr int kMaxExponent = 16384;    // every finite value is below 2^16384
constexpr int kMinUnitExponent = -16445;

constexpr std::uint32_t kPowersOfTen[] = {1,      10,      100,      1'000,     10'000,
                                          100'000, 1'000'000, 10'000'000, 100'000'000};

// A non-negative integer for the exact arithmetic: 32-bit limbs, least
// significant first, no leading zero limbs.
class Natural {
 public:
  explicit Natural(std::uint32_t value = 0) {
    if (value != 0) limbs_.push_back(value);
  }
  void MulAdd(std::uint32_t m, std::uint32_t add) {
    std::uint64_t carry = add;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t t = static_cast<std::uint64_t>(limb) * m + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }
  void ShiftLeft(int bits) {
    if (limbs_.empty() || bits == 0) return;
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0);
    const int s = bits % 32;
    if (s == 0) return;
    std::uint32_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint32_t next = limb >> (32 - s);
      limb = (limb << s) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  // Halves; only called on even values, so nothing is lost.
  void Halve() {
    std::uint32_t carry = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint32_t next = limbs_[i] << 31;
      limbs_[i] = (limbs_[i] >> 1) | carry;
      carry = next;
    }
    Trim();
  }
  // this -= other; other must not exceed this.
  void Subtract(const Natural& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t t = static_cast<std::int64_t>(limbs_[i]) - borrow -
                       static_cast<std::int64_t>(i < other.limbs_.size() ? other.limbs_[i] : 0);
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      limbs_[i] = static_cast<std::uint32_t>(t);
    }
    Trim();
  }
  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(32 * (limbs_.size() - 1)) + 32 - __builtin_clz(limbs_.back());
  }
  bool IsZero() const { return limbs_.empty(); }
  friend int Compare(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

Natural ShiftedLeft(Natural n, int bits) {
  n.ShiftLeft(bits);
  return n;
}

Extended Signed(bool negative, Extended magnitude) { return negative ? -magnitude : magnitude; }

}  // namespace

Extended RoundDecimal(bool negative, std::string_view digits, long exponent10,
                      int significant_bits, Rounding rounding) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  const Extended largest = engine::ldexp(engine::ldexp(Extended{1}, significant_bits) - 1,
                                         kMaxExponent - significant_bits);
  const Extended overflow =
      rounding == Rounding::kTowardZero ? largest : std::numeric_limits<Extended>::infinity();
  if (digits.empty()) return Signed(negative, 0);
  // The value lies in [10^(count-1+exponent10), 10^(count+exponent10)):
  // 10^4933 is beyond extended, 10^-4951 below half its smallest subnormal.
  const long count = static_cast<long>(digits.size());
  if (count - 1 + exponent10 >= 4933) return Signed(negative, overflow);
  if (count + exponent10 <= -4951) return Signed(negative, 0);

  // value = numerator / denominator exactly.
  Natural numerator;
  for (char d : digits) numerator.MulAdd(10, static_cast<std::uint32_t>(d - '0'));
  Natural denominator(1);
  Natural& scaled = exponent10 < 0 ? denominator : numerator;
  for (long left = exponent10 < 0 ? -exponent10 : exponent10; left > 0; left -= 9) {
    scaled.MulAdd(left >= 9 ? 1'000'000'000 : kPowersOfTen[left], 0);
  }

  // top: 2^top <= value < 2^(top+1).
  int top = numerator.BitLength() - denominator.BitLength();
  const auto at_least = [&](int e) {  // value >= 2^e
    return e >= 0 ? Compare(numerator, ShiftedLeft(denominator, e)) >= 0
                  : Compare(ShiftedLeft(numerator, -e), denominator) >= 0;
  };
  if (!at_least(top)) --top;
  if (top >= kMaxExponent) return Signed(negative, overflow);

  // Keep bits down to the unit 2^unit; a subnormal keeps fewer.
  int unit = top - significant_bits + 1;
  if (unit < kMinUnitExponent) unit = kMinUnitExponent;
  const int kept = top - unit + 1;  // may be 0 or less: below the smallest unit
  if (kept < 0) return Signed(negative, 0);  // below half the smallest unit

  // quotient = floor(value / 2^unit), bit by bit (restoring division).
  Natural remainder = unit >= 0 ? numerator : ShiftedLeft(numerator, -unit);
  Natural divisor = unit >= 0 ? ShiftedLeft(denominator, unit) : denominator;
  std::uint64_t quotient = 0;
  if (kept > 0) {
    Natural step = ShiftedLeft(divisor, kept - 1);
    for (int bit = kept - 1; bit >= 0; --bit) {
      if (Compare(remainder, step) >= 0) {
        remainder.Subtract(step);
        quotient |= std::uint64_t{1} << bit;
      }
      if (bit > 0) step.Halve();
    }
  }
  if (rounding == Rounding::kNearestTiesAway &&
      Compare(ShiftedLeft(remainder, 1), divisor) >= 0) {
    // Rounding up may carry into a new top bit: then the value is 2^(top+1).
    if (kept == 64 && quotient == ~std::uint64_t{0}) {
      if (top + 1 >= kMaxExponent) return Signed(negative, overflow);
      return Signed(negative, engine::ldexp(Extended{1}, top + 1));
    }
    ++quotient;
    if (kept < 64 && quotient >> kept != 0 && top + 1 >= kMaxExponent) {
      return Signed(negative, overflow);
    }
  }
  return Signed(negative, engine::ldexp(static_cast<Extended>(quotient), unit));
}

}  // namespace engine
