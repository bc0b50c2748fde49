// SPDX-License-Identifier: GPL-3.0-or-later
// An exact fraction of whole numbers, for means of grades: a mean exactly at
// x,5 stays exactly at x,5, so each rounding rule sees the true value.
#pragma once

#include <compare>
#include <cstdint>
#include <numeric>
#include <string>

#include "core/layer.h"
#include "base/error.h"

namespace zeva::core {

class Fraction {
 public:
  constexpr Fraction() = default;
  constexpr Fraction(int64_t whole) : num_(whole) {}  // NOLINT: a whole number is a fraction
  Fraction(int64_t num, int64_t den) : num_(num), den_(den) {
    if (den_ == 0) Fail(kErrDivisionByZero);
    Reduce();
  }

  int64_t num() const { return num_; }
  int64_t den() const { return den_; }

  friend Fraction operator+(Fraction a, Fraction b) { return Make(Wide(a.num_) * b.den_ + Wide(b.num_) * a.den_, Wide(a.den_) * b.den_); }
  friend Fraction operator-(Fraction a, Fraction b) { return Make(Wide(a.num_) * b.den_ - Wide(b.num_) * a.den_, Wide(a.den_) * b.den_); }
  friend Fraction operator*(Fraction a, Fraction b) { return Make(Wide(a.num_) * b.num_, Wide(a.den_) * b.den_); }
  friend Fraction operator/(Fraction a, Fraction b) {
    if (b.num_ == 0) Fail(kErrDivisionByZero);
    return Make(Wide(a.num_) * b.den_, Wide(a.den_) * b.num_);
  }
  friend bool operator==(Fraction a, Fraction b) { return a.num_ == b.num_ && a.den_ == b.den_; }
  friend std::strong_ordering operator<=>(Fraction a, Fraction b) {
    return Wide(a.num_) * b.den_ <=> Wide(b.num_) * a.den_;
  }

  // The largest whole number not above the fraction.
  int64_t Floor() const { return num_ >= 0 ? num_ / den_ : -((-num_ + den_ - 1) / den_); }

  // The value to `places` decimals, rounded half up (as shown, never decided on).
  std::string Decimal(int places, char mark = ',') const;

 private:
  __extension__ typedef __int128 WideInt;
  static WideInt Wide(int64_t v) { return v; }
  static Fraction Make(WideInt num, WideInt den) {
    if (den == 0) Fail(kErrDivisionByZero);
    if (den < 0) { num = -num; den = -den; }
    WideInt a = num < 0 ? -num : num, b = den;
    while (b != 0) { const WideInt t = a % b; a = b; b = t; }
    if (a > 1) { num /= a; den /= a; }
    if (num > INT64_MAX || num < -INT64_MAX || den > INT64_MAX) Fail(kErrOverflow);
    Fraction f;
    f.num_ = static_cast<int64_t>(num);
    f.den_ = static_cast<int64_t>(den);
    return f;
  }
  void Reduce() { *this = Make(num_, den_); }

  int64_t num_ = 0;
  int64_t den_ = 1;
};

inline std::string Fraction::Decimal(int places, char mark) const {
  int64_t scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  const Fraction scaled = *this * Fraction(scale) + Fraction(1, 2);
  const int64_t v = scaled.Floor();
  const bool negative = v < 0;
  const int64_t a = negative ? -v : v;
  std::string text = std::to_string(a / scale);
  if (places > 0) {
    std::string frac = std::to_string(a % scale);
    frac.insert(0, static_cast<size_t>(places) - frac.size(), '0');
    text += mark + frac;
  }
  return negative ? "-" + text : text;
}

}  // namespace zeva::core
