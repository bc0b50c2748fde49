// SPDX-License-Identifier: GPL-3.0-or-later
// Number texts and rounding as the whole program uses them: screens, printer,
// test files and the settings file.
//
// A number text has a sign position first (a blank for zero and positive
// values, "-" otherwise), no 0 before the point of a value below 1, no
// trailing zeros and no point for whole numbers. Integers and single values
// carry at most 7 significant digits, doubles 15; beyond that the exponent
// form is used ("E" for singles, "D" for doubles, as in " 1.5D+20").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/layer.h"

namespace zeva::base {

// Number text of an integer: " 5", "-5", " 0".
std::string NumText(long value);
inline std::string NumText(int value) { return NumText(static_cast<long>(value)); }
inline std::string NumText(int16_t value) { return NumText(static_cast<long>(value)); }

// Number text of a double, 15 significant digits: " .5", " 19.5".
std::string NumText(double value);

// Number text of a single value, 7 significant digits.
std::string SingleText(float value);

// The form written at the cursor or to a file: the number text plus one blank.
inline std::string PrintText(long value) { return NumText(value) + " "; }
inline std::string PrintText(int value) { return NumText(value) + " "; }
inline std::string PrintText(double value) { return NumText(value) + " "; }

// ROUND(x, n): x * 10^n to the nearest whole number, an exact half to even.
double Round(double x, int n);

// INT(x): the floor.
double Int(double x);

// INT(x + 0.5): nearest whole number, an exact half up.
double RoundHalfUp(double x);

// Conversion to a 16-bit integer, rounding halves to even; run-time error 6
// when the value does not fit.
int16_t ToInt16(double x);

// The numeric value of a text: blanks are ignored, the longest leading
// number is read (sign, digits, point, exponent with E or D), a text without
// a number gives 0.
double Val(std::string_view text);

// Whether a line holds one number text as the program writes it, blanks
// around it allowed: a sign, digits with or without a point (at least one
// digit), and an exponent with E or D. A line that must hold a number and
// holds anything else makes its file damaged.
bool IsNumberLine(std::string_view line);

}  // namespace zeva::base
