// SPDX-License-Identifier: GPL-3.0-or-later
// Points as typed and as each output writes them.
#include <gtest/gtest.h>

#include <string>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/numtext.h"
#include "core/point_text.h"

namespace zeva {
namespace {

TEST(PointText, ReadAsTyped) {
  struct Case {
    const char* text;
    int tenths;  // -1: refused
  };
  const Case cases[] = {
      {"12", 120},   {"12,5", 125}, {"12.5", 125}, {",5", 5},       {"0", 0},       {"3,", 30},
      {" 12.5", 125}, {" .5", 5},   {"12345", 123450}, {"99999999,9", 999999999},
      {"", -1},      {",", -1},     {" ", -1},     {"1,25", -1},    {"1,2,", -1},   {"1.,5", -1},
      {"-1", -1},    {"1e1", -1},   {"+3", -1},    {"123456789", -1},
  };
  for (const Case& c : cases) {
    const std::optional<Tenths> got = ReadPoints(c.text);
    EXPECT_EQ(got ? got->count() : -1, c.tenths) << '"' << c.text << '"';
  }
}

TEST(PointText, EachOutputWritesItsStyle) {
  struct Case {
    int64_t tenths;
    const char* screen;  // the screens, the printout and the file
    const char* comma;   // the grid, the slips, the class list, the CSV, the refusals
    const char* block;   // the block after the students' lines, the words beside a rescue
  };
  const Case cases[] = {
      {0, " 0", "0", "0"},           {5, " .5", "0,5", "0.5"},      {30, " 3", "3", "3"},
      {125, " 12.5", "12,5", "12.5"}, {-5, "-.5", "-0,5", "-0.5"},  {-30, "-3", "-3", "-3"},
      {9999, " 999.9", "999,9", "999.9"},
      {int64_t{1} << 40, " 109951162777.6", "109951162777,6", "109951162777.6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tenths);
    for (TenthsStyle style : {kScreenStyle, kPrintoutStyle, kFileStyle}) EXPECT_EQ(TenthsText(c.tenths, style), c.screen);
    for (TenthsStyle style : {kGridStyle, kSlipStyle, kClassListStyle, kCsvStyle, kTendencyRuleStyle, kMessageStyle})
      EXPECT_EQ(TenthsText(c.tenths, style), c.comma);
    for (TenthsStyle style : {kExtrasStyle, kSetAsideStyle}) EXPECT_EQ(TenthsText(c.tenths, style), c.block);
    // The screens' style is the number text they always wrote.
    EXPECT_EQ(TenthsText(c.tenths, kScreenStyle), NumText(PointValue(c.tenths)));
  }
}

TEST(PointText, TheRefusalsNameTheTaskAndItsMaximum) {
  Exam t;
  t.TaskCount() = 2;
  t.BonusPoints() = 1;
  t.SetMaxTenths(1, 125);
  t.SetMaxTenths(2, 5);
  t.SetMaxTenths(3, 30);
  EXPECT_EQ(AboveMaximumMessage(t, 1), Utf8ToCp437(" Aufgabe 1: höchstens 12,5 Punkte ! "));
  EXPECT_EQ(AboveMaximumMessage(t, 2), Utf8ToCp437(" Aufgabe 2: höchstens 0,5 Punkte ! "));
  EXPECT_EQ(AboveMaximumMessage(t, 3), Utf8ToCp437(" Zusatzaufgabe: höchstens 3 Punkte ! "));
  EXPECT_EQ(NotAPointMessage(), Utf8ToCp437(" Punkte: eine Zahl mit höchstens einer Nachkommastelle ! "));
}

}  // namespace
}  // namespace zeva
