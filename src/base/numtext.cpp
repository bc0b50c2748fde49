// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/numtext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/error.h"

namespace zeva::base {

namespace {

// The decimal digits of |value| rounded to `digits` significant digits:
// digits d1 d2 ... with the value d1.d2... * 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

Decimal ToDecimal(double value, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
  Decimal d;
  const char* p = buf;
  for (; *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  d.exponent = std::atoi(p + 1);
  return d;
}

// The number text with at most `digits` significant digits; `letter` marks
// the exponent form ('E' for singles, 'D' for doubles).
std::string FloatText(double value, int digits, char letter) {
  if (value == 0) return " 0";  // also negative zero
  std::string out(1, value < 0 ? '-' : ' ');
  if (!std::isfinite(value)) {
    out += std::isnan(value) ? "NAN" : "INF";
    return out;
  }
  Decimal d = ToDecimal(value, digits);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  const int count = static_cast<int>(d.digits.size());
  const int e = d.exponent;

  // Fixed form while it needs no more than `digits` digits: the integer
  // digits of a large value, the zeros after the point plus the significant
  // digits of a small one.
  if (e >= 0 && e < digits) {
    if (count <= e + 1) {
      out += d.digits;
      out.append(static_cast<size_t>(e + 1 - count), '0');
    } else {
      out += d.digits.substr(0, static_cast<size_t>(e + 1));
      out += '.';
      out += d.digits.substr(static_cast<size_t>(e + 1));
    }
    return out;
  }
  if (e < 0 && -e - 1 + count <= digits) {
    out += '.';
    out.append(static_cast<size_t>(-e - 1), '0');
    out += d.digits;
    return out;
  }

  out += d.digits[0];
  if (count > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  char exp[16];
  std::snprintf(exp, sizeof exp, "%c%c%02d", letter, e < 0 ? '-' : '+', std::abs(e));
  out += exp;
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::string NumText(long value) {
  std::string digits = std::to_string(value);
  if (value < 0) return digits;
  return " " + digits;
}

std::string NumText(double value) { return FloatText(value, 15, 'D'); }

std::string SingleText(float value) { return FloatText(static_cast<double>(value), 7, 'E'); }

double Round(double x, int n) {
  if (x == 0 || !std::isfinite(x)) return x;
  // Decide on the 15 significant digits the value shows as, so that 2.675
  // counts as an exact half although its binary value lies a little below.
  constexpr int kDigits = 15;
  const Decimal d = ToDecimal(x, kDigits);
  const long long keep = static_cast<long long>(d.exponent) + n + 1;  // digits before 10^-n
  if (keep >= kDigits) return x;
  if (keep < 0) return 0.0;

  long long kept = 0;
  for (int i = 0; i < keep; ++i) kept = kept * 10 + (d.digits[static_cast<size_t>(i)] - '0');
  const std::string rest = d.digits.substr(static_cast<size_t>(keep));
  int cmp;  // rest compared with an exact half
  if (rest[0] != '5') {
    cmp = rest[0] > '5' ? 1 : -1;
  } else {
    cmp = rest.find_first_not_of('0', 1) == std::string::npos ? 0 : 1;
  }
  if (cmp > 0 || (cmp == 0 && kept % 2 != 0)) ++kept;
  if (kept == 0) return 0.0;

  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%llde%d", x < 0 ? "-" : "", kept, -n);
  return std::strtod(buf, nullptr);
}

double Int(double x) { return std::floor(x); }

double RoundHalfUp(double x) { return std::floor(x + 0.5); }

int16_t ToInt16(double x) {
  double r = std::floor(x);
  const double frac = x - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  if (!(r >= -32768.0 && r <= 32767.0)) Fail(kErrOverflow);
  return static_cast<int16_t>(r);
}

double Val(std::string_view text) {
  size_t i = 0;
  // The next character that is not a blank, '\0' at the end.
  auto peek = [&]() -> char {
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i < text.size() ? text[i] : '\0';
  };
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  // Appends the digits that follow to out; true when there was one.
  auto take_digits = [&](std::string& out) {
    bool any = false;
    for (char c = peek(); is_digit(c); c = peek()) {
      out += c;
      ++i;
      any = true;
    }
    return any;
  };

  std::string number;
  char c = peek();
  if (c == '+' || c == '-') {
    if (c == '-') number += '-';
    ++i;
  }
  bool any_digit = take_digits(number);
  if (peek() == '.') {
    number += '.';
    ++i;
    any_digit = take_digits(number) || any_digit;
  }
  if (!any_digit) return 0.0;

  c = peek();
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++i;
    std::string exponent = "e";
    c = peek();
    if (c == '+' || c == '-') {
      exponent += c;
      ++i;
    }
    if (take_digits(exponent)) number += exponent;
  }

  const double value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(value)) Fail(kErrOverflow);
  return value;
}

bool IsNumberLine(std::string_view line) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, end = line.size();
  while (i < end && blank(line[i])) ++i;
  while (end > i && blank(line[end - 1])) --end;
  if (i < end && (line[i] == '+' || line[i] == '-')) ++i;
  size_t digits = 0;
  while (i < end && digit(line[i])) ++i, ++digits;
  if (i < end && line[i] == '.') {
    ++i;
    while (i < end && digit(line[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < end && (line[i] == 'E' || line[i] == 'e' || line[i] == 'D' || line[i] == 'd')) {
    ++i;
    if (i < end && (line[i] == '+' || line[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < end && digit(line[i])) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == end;
}

}  // namespace zeva::base
