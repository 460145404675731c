#include "engine/exp_exact.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

namespace {

__extension__ typedef unsigned __int128 U128;

// A nonnegative fixed-point number: limbs little-endian, the top limb the
// integer part, the others the fraction (value = limbs / 2^(64 * fraction)).
// Every operation truncates; the callers count the units of the last place
// (ulps) that this can lose.
class Fixed {
 public:
  explicit Fixed(std::size_t fraction_limbs) : limbs_(fraction_limbs + 1, 0) {}

  std::size_t fraction_limbs() const { return limbs_.size() - 1; }
  std::size_t bits() const { return 64 * limbs_.size(); }
  int fraction_bits() const { return static_cast<int>(64 * fraction_limbs()); }

  bool IsZero() const {
    for (std::uint64_t l : limbs_) {
      if (l != 0) return false;
    }
    return true;
  }

  bool Bit(long index) const {
    if (index < 0 || index >= static_cast<long>(bits())) return false;
    return (limbs_[static_cast<std::size_t>(index / 64)] >> (index % 64)) & 1;
  }

  // Whether any bit below `index` is set.
  bool AnyBelow(long index) const {
    for (long i = 0; i < index && i < static_cast<long>(bits()); i += 64) {
      const std::uint64_t limb = limbs_[static_cast<std::size_t>(i / 64)];
      const long count = index - i;
      if (count >= 64 ? limb != 0 : (limb & ((std::uint64_t{1} << count) - 1)) != 0) return true;
    }
    return false;
  }

  // The index of the highest set bit (the value must not be zero).
  long HighestBit() const {
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != 0) return static_cast<long>(64 * i) + 63 - __builtin_clzll(limbs_[i]);
    }
    return -1;
  }

  // The 64 bits from `index` up.
  std::uint64_t BitsFrom(long index) const {
    std::uint64_t v = 0;
    for (int i = 0; i < 64; ++i) {
      if (Bit(index + i)) v |= std::uint64_t{1} << i;
    }
    return v;
  }

  void SetBitsAt(long index, std::uint64_t value) {
    for (int i = 0; i < 64; ++i) {
      if ((value >> i) & 1)
        limbs_[static_cast<std::size_t>((index + i) / 64)] |= std::uint64_t{1}
                                                              << ((index + i) % 64);
    }
  }

  void SetInteger(std::uint64_t v) {
    for (std::uint64_t& l : limbs_) l = 0;
    limbs_.back() = v;
  }

  void Add(const Fixed& o) {
    U128 carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      carry += static_cast<U128>(limbs_[i]) + o.limbs_[i];
      limbs_[i] = static_cast<std::uint64_t>(carry);
      carry >>= 64;
    }
  }

  // this -= o, for o <= this.
  void Subtract(const Fixed& o) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const U128 d = static_cast<U128>(limbs_[i]) - o.limbs_[i] - borrow;
      limbs_[i] = static_cast<std::uint64_t>(d);
      borrow = (d >> 64) != 0 ? 1 : 0;
    }
  }

  // this += ulps (or -= ulps), in units of the last place.
  void AddUlps(std::uint64_t ulps, bool subtract) {
    Fixed step(fraction_limbs());
    step.limbs_[0] = ulps;
    if (subtract) {
      Subtract(step);
    } else {
      Add(step);
    }
  }

  bool LessThan(const Fixed& o) const {
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      if (limbs_[i] != o.limbs_[i]) return limbs_[i] < o.limbs_[i];
    }
    return false;
  }

  void MultiplySmall(std::uint64_t f) {
    U128 carry = 0;
    for (std::uint64_t& l : limbs_) {
      carry += static_cast<U128>(l) * f;
      l = static_cast<std::uint64_t>(carry);
      carry >>= 64;
    }
  }

  void DivideSmall(std::uint64_t d) {
    U128 remainder = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      remainder = (remainder << 64) | limbs_[i];
      limbs_[i] = static_cast<std::uint64_t>(remainder / d);
      remainder %= d;
    }
  }

  // this = this * o, truncated (loses under one ulp).
  void Multiply(const Fixed& o) {
    const std::size_t n = limbs_.size();
    std::vector<std::uint64_t> product(2 * n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      U128 carry = 0;
      for (std::size_t j = 0; j < n; ++j) {
        carry += static_cast<U128>(limbs_[i]) * o.limbs_[j] + product[i + j];
        product[i + j] = static_cast<std::uint64_t>(carry);
        carry >>= 64;
      }
      product[i + n] = static_cast<std::uint64_t>(carry);
    }
    for (std::size_t i = 0; i < n; ++i) limbs_[i] = product[i + fraction_limbs()];
  }

 private:
  std::vector<std::uint64_t> limbs_;
};

// ln 2 = 2 atanh(1/3) = sum of 2 / ((2i + 1) 3^(2i + 1)), below the truth
// by at most `*ulps`.
Fixed Ln2(std::size_t fraction_limbs, std::uint64_t* ulps) {
  Fixed sum(fraction_limbs);
  Fixed power(fraction_limbs);  // 2 / 3^(2i + 1)
  power.SetInteger(2);
  power.DivideSmall(3);
  std::uint64_t terms = 0;
  for (std::uint64_t i = 0; !power.IsZero(); ++i) {
    Fixed term = power;
    term.DivideSmall(2 * i + 1);
    sum.Add(term);
    power.DivideSmall(9);
    ++terms;
  }
  // Each power is low by under 1.2 ulps, each term by under 2.2, and the
  // tail after the last is under one.
  *ulps = 3 * terms + 2;
  return sum;
}

// exp(x) = 2^k s rounded to nearest-even in the extended format, with s the
// fixed-point value given.
ExtendedBits Round(int k, const Fixed& s) {
  const long top = s.HighestBit();
  const long exponent = k + top - s.fraction_bits();  // of the leading bit
  if (exponent > 16383) return {kExtendedLead, 0x7FFF};
  const long quantum = exponent - 63 > -16445 ? exponent - 63 : -16445;
  const long index = quantum - k + s.fraction_bits();  // the quantum's bit in s
  U128 kept = s.BitsFrom(index);
  if (s.Bit(index - 1) && (s.AnyBelow(index - 1) || (kept & 1))) ++kept;
  long kept_quantum = quantum;
  if (kept >> 64) {
    kept >>= 1;
    ++kept_quantum;
  }
  const auto significand = static_cast<std::uint64_t>(kept);
  if ((significand & kExtendedLead) == 0) return {significand, 0};  // subnormal or zero
  const long field = kept_quantum + 63 + kExtendedBias;
  if (field >= 0x7FFF) return {kExtendedLead, 0x7FFF};
  return {significand, static_cast<std::uint16_t>(field)};
}

// One attempt at the given precision: the result, or nothing when the error
// bound leaves it open.
bool TryExp(ExtendedBits x, std::size_t fraction_limbs, ExtendedBits* result) {
  const bool negative = (x.sign_exponent & 0x8000) != 0;
  const int power = (x.sign_exponent & 0x7FFF) - kExtendedBias;

  Fixed argument(fraction_limbs);  // |x|, exactly
  argument.SetBitsAt(argument.fraction_bits() + power - 63, x.significand);

  // k near x / ln 2 (any integer near it will do), r = x - k ln 2.
  const double estimate = std::ldexp(static_cast<double>(x.significand), power - 63);
  const long k_magnitude = std::lround(estimate / 0.6931471805599453);
  std::uint64_t ln2_ulps = 0;
  Fixed multiple = Ln2(fraction_limbs, &ln2_ulps);
  multiple.MultiplySmall(static_cast<std::uint64_t>(k_magnitude));
  const std::uint64_t reduction_ulps = ln2_ulps * static_cast<std::uint64_t>(k_magnitude);
  bool r_negative = negative;
  Fixed r = argument;
  if (argument.LessThan(multiple)) {
    r = multiple;
    r.Subtract(argument);
    r_negative = !negative;
  } else {
    r.Subtract(multiple);
  }

  // exp(r) by its series, |r| < 0.35: each term low by under 3.2 ulps, the
  // tail after the first zero term under 2 ulps.
  Fixed even(fraction_limbs);  // the terms of even degree
  Fixed odd(fraction_limbs);
  even.SetInteger(1);
  Fixed term = even;
  std::uint64_t terms = 0;
  for (std::uint64_t i = 1;; ++i) {
    term.Multiply(r);
    term.DivideSmall(i);
    if (term.IsZero()) break;
    (i % 2 == 0 ? even : odd).Add(term);
    ++terms;
  }
  Fixed s = even;
  if (r_negative) {
    s.Subtract(odd);
  } else {
    s.Add(odd);
  }
  // An error of d in r moves exp(r) by under 1.5 d.
  const std::uint64_t bound = 4 * terms + 4 + 2 * reduction_ulps;

  Fixed low = s;
  low.AddUlps(bound, true);
  Fixed high = s;
  high.AddUlps(bound, false);
  const int k = static_cast<int>(negative ? -k_magnitude : k_magnitude);
  const ExtendedBits down = Round(k, low);
  if (!(down == Round(k, high))) return false;
  *result = down;
  return true;
}

}  // namespace

ExtendedBits ExactExp(ExtendedBits x) {
  ExtendedBits result;
  for (std::size_t limbs = 3;; limbs *= 2) {
    if (TryExp(x, limbs, &result)) return result;
  }
}

}  // namespace engine
