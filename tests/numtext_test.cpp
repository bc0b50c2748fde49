// SPDX-License-Identifier: GPL-3.0-or-later
#include "every_folder.h"
#include "base/numtext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/error.h"

namespace zeva {
namespace {

struct DoubleCase {
  double value;
  const char* text;
};

// Fifteen significant digits are kept: 59.99999999999999 has sixteen, so it rounds to 60. A blank
// or a minus sign comes first, negative zero loses its sign, and no zero stands before the point.
// Small values stay in fixed notation while 15 decimals are enough: 1e-15 needs exactly 15, but
// 1.5e-15 would need 16 and gets a D exponent.
TEST(NumTextTest, Doubles) {
  const DoubleCase cases[] = {
      {5, " 5"},
      {0.5, " .5"},
      {-0.5, "-.5"},
      {2.5, " 2.5"},
      {12, " 12"},
      {0, " 0"},
      {-0.0, " 0"},
      {-5, "-5"},
      {19.5, " 19.5"},
      {100, " 100"},
      {0.05, " .05"},
      {-1234.5, "-1234.5"},
      {59.99999999999999, " 60"},
      {0.1 + 0.2, " .3"},
      {1.0 / 3, " .333333333333333"},
      {2.0 / 3, " .666666666666667"},
      {100.0 * 1 / 7, " 14.2857142857143"},
      {999999999999999, " 999999999999999"},
      {123456789012345.6, " 123456789012346"},
      // Rounding to 15 digits carries into a 16th integer digit.
      {999999999999999.9, " 1D+15"},
      {1e15, " 1D+15"},
      {1.5e20, " 1.5D+20"},
      {-2.25e30, "-2.25D+30"},
      {1e-15, " .000000000000001"},
      {1.5e-15, " 1.5D-15"},
      {1.25e-16, " 1.25D-16"},
      {1e-100, " 1D-100"},
      {1e300, " 1D+300"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumText(c.value), c.text) << "value " << c.value;
  }
}

struct SingleCase {
  float value;
  const char* text;
};

// The same layout with seven digits and the letter E: 12345678 has eight digits, so it turns into
// 1.234568E+07. 1e-7 still fits seven decimals, 1.5e-7 would need eight. The exponent has at least
// two digits.
TEST(NumTextTest, Singles) {
  const SingleCase cases[] = {
      {0.1f, " .1"},
      {-2.5f, "-2.5"},
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568E+07"},
      {1e7f, " 1E+07"},
      {3.14159265f, " 3.141593"},
      {1.0f / 3, " .3333333"},
      {1e-7f, " .0000001"},
      {1.5e-7f, " 1.5E-07"},
      {1e-8f, " 1E-08"},
      {-0.0f, " 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SingleText(c.value), c.text) << "value " << c.value;
  }
}

// A long keeps all its digits: 12345678 stays whole here, while the same value as a float goes to
// an exponent.
TEST(NumTextTest, IntegersNeverUseExponent) {
  const struct {
    long value;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {5, " 5"},
      {-5, "-5"},
      {32767, " 32767"},
      {-32768, "-32768"},
      {12345678, " 12345678"},
      {2147483647, " 2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumText(c.value), c.text);
  }
  EXPECT_EQ(NumText(int16_t{-7}), "-7");
}

// The blank after the number comes on top of the sign position, so a negative number has a blank
// only behind it.
TEST(NumTextTest, PrintTextAddsOneBlank) {
  EXPECT_EQ(PrintText(12), " 12 ");
  EXPECT_EQ(PrintText(-3L), "-3 ");
  EXPECT_EQ(PrintText(2.5), " 2.5 ");
  EXPECT_EQ(PrintText(0.0), " 0 ");
}

TEST(NumTextTest, ValReadsBackEveryDoubleText) {
  // 1.5e20 and -1e-100 become texts with a D exponent, so Val must read that letter as well as the
  // leading blank.
  const double values[] = {0, 5, -0.5, 19.5, 1.0 / 3, 123456789012345, 1.5e20, -1e-100, 1.5e-15};
  for (double v : values) {
    // The text keeps 15 digits, so 1/3 comes back as its 15-digit neighbour.
    char digits[40];
    // One digit before the point and 14 after it make the same 15 digits that NumText keeps. The
    // expected value is built this way because strtod does not read a D exponent.
    std::snprintf(digits, sizeof digits, "%.14e", v);
    EXPECT_EQ(Val(NumText(v)), std::strtod(digits, nullptr)) << NumText(v);
  }
}

struct RoundCase {
  double x;
  int n;
  double expected;
};

// A half goes to the even last digit: 2.675 is 267.5 hundredths and gives 268, 1.005 is 100.5 and
// gives 100. With negative places, 1350 is 13.5 hundreds and gives 14, so 1400.
TEST(RoundTest, HalvesGoToEven) {
  const RoundCase cases[] = {
      {3.125, 2, 3.12},  // exact in binary: a true half, 312 is even
      {2.5, 0, 2},
      {3.5, 0, 4},
      {-2.5, 0, -2},
      {-3.5, 0, -4},
      {0.125, 2, 0.12},
      {0.135, 2, 0.14},
      {-0.125, 2, -0.12},
      {12.5, 1, 12.5},
      // Halves as the value reads in decimal, although the binary value
      // lies a little off the half.
      {2.675, 2, 2.68},
      {1.005, 2, 1},
      {0.575, 2, 0.58},  // 0.575 * 100 gives 57.49999999999999
      {0.545, 2, 0.54},  // 0.545 * 100 gives 54.50000000000001
      {2.135, 2, 2.14},
      {0.015, 2, 0.02},
      {99.995, 2, 100},
      {59.99999999999999, 2, 60},
      // Ordinary rounding.
      {100.0 * 2 / 3, 2, 66.67},
      {100.0 * 1 / 3, 1, 33.3},
      {-100.0 * 1 / 7, 2, -14.29},
      {2.4, 0, 2},
      {2.6, 0, 3},
      {0.004, 2, 0},
      {0.005, 2, 0},
      {0.0051, 2, 0.01},
      {0.0001, 2, 0},
      // Negative places round to tens and hundreds.
      {1234.5, -2, 1200},
      {1250, -2, 1200},
      {1350, -2, 1400},
      {45, -1, 40},
      {40, -2, 0},
      {0, 2, 0},
  };
  for (const auto& c : cases) {
    // The doubles are compared exactly, so Round must return the very double that the decimal
    // literal stands for; a neighbouring value fails.
    EXPECT_EQ(Round(c.x, c.n), c.expected) << "Round(" << c.x << ", " << c.n << ")";
  }
}

TEST(RoundTest, ResultPrintsWithoutNoise) {
  EXPECT_EQ(NumText(Round(100.0 * 29 / 31, 2)), " 93.55");
  EXPECT_EQ(NumText(Round(100.0 * 1 / 6, 1)), " 16.7");
}

// Int goes down, not towards zero, so -0.1 gives -1. Half up matches Int(x + 0.5): -2.5 becomes
// -2, and -2.6 becomes Int(-2.1), which is -3.
TEST(RoundTest, IntAndHalfUp) {
  const struct {
    double x;
    double floor;
    double half_up;
  } cases[] = {
      {2.5, 2, 3},   {3.5, 3, 4},   {-2.5, -3, -2}, {2.4999, 2, 2},
      {2.9, 2, 3},   {-0.1, -1, 0}, {-2.6, -3, -3}, {7, 7, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Int(c.x), c.floor) << c.x;
    EXPECT_EQ(RoundHalfUp(c.x), c.half_up) << c.x;
  }
}

// Both values are whole eighths and so exact in binary: 2.125 * 100 is exactly 212.5, which goes
// up to 213 or to the even 212.
TEST(RoundTest, HalfUpAgainstHalfEven) {
  // INT(x * 100 + 0.5) / 100 takes an exact half up, ROUND takes it to even.
  EXPECT_EQ(RoundHalfUp(2.125 * 100) / 100, 2.13);
  EXPECT_EQ(Round(2.125, 2), 2.12);
  EXPECT_EQ(RoundHalfUp(3.125 * 100) / 100, 3.13);
  EXPECT_EQ(Round(3.125, 2), 3.12);
}

// The range applies to the rounded value: -32768.5 lies below the smallest int16_t but rounds to
// the even -32768 and is accepted.
TEST(ToInt16Test, RoundsHalvesToEven) {
  const struct {
    double x;
    int16_t expected;
  } cases[] = {
      {2.5, 2},         {3.5, 4},         {-2.5, -2},       {-3.5, -4},      {1.6, 2},
      {-1.6, -2},       {1.4, 1},         {0, 0},           {32767, 32767},  {32767.4, 32767},
      {-32768, -32768}, {-32768.5, -32768},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToInt16(c.x), c.expected) << c.x;
  }
}

TEST(ToInt16Test, OverflowIsError6) {
  // 32767.5 rounds to the even 32768 and is just out of range. NaN needs its own case because
  // every ordering comparison with it is false, so a check for too large or too small alone would
  // let it through.
  const double values[] = {32767.5, 32768, -32768.6, -32769, 1e10,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
  for (double v : values) {
    try {
      ToInt16(v);
      // Reached only when ToInt16 returns; without this line a missing error would pass unnoticed.
      ADD_FAILURE() << "no error for " << v;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kErrOverflow) << v;
    }
  }
}

struct ValCase {
  const char* text;
  double expected;
};

// Blanks and tabs are skipped even inside a number, so "1 E 2" is 100. Reading ends at the first
// character that cannot continue the number, such as a comma or a second point. An exponent
// without digits is dropped, so "2E+" is 2, and text without a leading number gives 0, not an
// error.
TEST(ValTest, ReadsTheLeadingNumber) {
  const ValCase cases[] = {
      {" 90 ", 90},
      {"abc", 0},
      {"12abc", 12},
      {"-5", -5},
      {" 1 2", 12},
      {"", 0},
      {"   ", 0},
      {".5", 0.5},
      {" .5", 0.5},
      {"-.5", -0.5},
      {"5.", 5},
      {"+7", 7},
      {"1 . 5", 1.5},
      {"- 3", -3},
      {"1,5", 1},
      {"3.14.15", 3.14},
      {"--5", 0},
      {".", 0},
      {"-", 0},
      {"1.5E3", 1500},
      {"1.5e3", 1500},
      {"1.5D-2", 0.015},
      {"25d+1", 250},
      {" 1.5D+20", 1.5e20},
      {"1 E 2", 100},
      {"2e", 2},
      {"2E+", 2},
      {"2Ex", 2},
      {"7\t8", 78},
      {"0019.50", 19.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Val(c.text), c.expected) << "Val(\"" << c.text << "\")";
  }
}

// 1E999 is well-formed but beyond the largest double, about 1.8E308, so it must raise the overflow
// error and not come back as infinity.
TEST(ValTest, TooLargeIsOverflow) {
  try {
    Val("1E999");
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kErrOverflow);
  }
}

}  // namespace
}  // namespace zeva
