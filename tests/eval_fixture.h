// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the evaluation tests: the texts of the graphics grid and a
// small test set up directly in memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "harness.h"
#include "ui/screen.h"

namespace zeva::testing {

// The text drawn on the graphics grid from (row, col), len cells, as UTF-8;
// a cell without text reads as a blank.
inline std::string GText(const ui::Screen& s, int row, int col, int len) {
  std::string cp;
  for (int c = col; c < col + len; ++c) {
    const uint8_t ch = s.textMarks[static_cast<size_t>((row - 1) * ui::Screen::kCols + (c - 1))].ch;
    cp += static_cast<char>(ch == 0 ? ' ' : ch);
  }
  return Cp437ToUtf8(cp);
}

// The text shown from (row, col) over as many cells as expected has.
inline std::string Shown(const ui::Screen& s, int row, int col, std::string_view expected) {
  return GText(s, row, col, static_cast<int>(Cells(expected)));
}

// The text colour of a graphics text cell.
inline int GColor(const ui::Screen& s, int row, int col) {
  return s.textMarks[static_cast<size_t>((row - 1) * ui::Screen::kCols + (col - 1))].fg;
}

// A test with the given column maxima (the last one the bonus task when
// bonus > 0) and the points of each student, under the limits 90/80/70/60/50.
inline void SetTest(Zeva& z, const std::vector<int>& maxima, const std::vector<std::vector<double>>& points,
             int bonus = 0) {
  Exam& t = z.exam;
  t = Exam{};
  t.TestName = "Klassenarbeit";
  t.ScaleName = "Zehner";
  const int limits[] = {90, 80, 70, 60, 50};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = static_cast<int16_t>(limits[g - 1]);
  const int columns = static_cast<int>(maxima.size());
  t.ColumnCount() = static_cast<int16_t>(columns);
  t.TaskCount() = static_cast<int16_t>(bonus > 0 ? columns - 1 : columns);
  t.BonusPoints() = static_cast<int16_t>(bonus);
  int total = 0;
  for (int c = 1; c <= columns; ++c) {
    t.MaxPoints(c) = static_cast<int16_t>(maxima[static_cast<size_t>(c - 1)]);
    if (c <= t.TaskCount()) total += maxima[static_cast<size_t>(c - 1)];
  }
  t.TotalPoints = static_cast<int16_t>(total);
  t.StudentCount = static_cast<int16_t>(points.size());
  for (int s = 1; s <= t.StudentCount; ++s) {
    t.FirstName[s] = "Vor" + std::to_string(s);
    t.LastName[s] = "Nach" + std::to_string(s);
    for (int c = 1; c <= columns; ++c)
      t.Points[s][c] = TenthsOf(points[static_cast<size_t>(s - 1)][static_cast<size_t>(c - 1)]);
  }
}

}  // namespace zeva::testing
