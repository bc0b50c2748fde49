// The one class test held in memory.
#pragma once

#include <cstdint>
#include <string>

#include "base/bounded.h"

namespace zeva {

inline constexpr int kMaxStudents = 36;
inline constexpr int kMaxColumns = 12;

struct Exam {
  std::string TestName;
  std::string TestTopic;
  std::string TestDate;
  std::string ClassName;

  // Slots 1..5 grade limits of the active scale, 6 task count, 7 bonus
  // points, 8 column count, 8 + t the maximum points of column t.
  Bounded<int16_t, 0, 99> TestParam;

  int16_t& GradeLimit(int g) { return TestParam[CheckGrade(g)]; }
  int16_t GradeLimit(int g) const { return TestParam[CheckGrade(g)]; }
  int16_t& TaskCount() { return TestParam[6]; }
  int16_t TaskCount() const { return TestParam[6]; }
  int16_t& BonusPoints() { return TestParam[7]; }
  int16_t BonusPoints() const { return TestParam[7]; }
  int16_t& ColumnCount() { return TestParam[8]; }
  int16_t ColumnCount() const { return TestParam[8]; }
  int16_t& MaxPoints(int t) { return TestParam[8 + t]; }
  int16_t MaxPoints(int t) const { return TestParam[8 + t]; }

  int16_t TotalPoints = 0;  // 0 = no basic data entered
  int16_t StudentCount = 0;
  std::string ScaleName;  // name of the active scale

  Bounded<std::string, 0, 99> FirstName;
  Bounded<std::string, 0, 99> LastName;
  Bounded<Bounded<double, 0, 20>, 0, 40> Points;
  Bounded<double, 0, 99> PointSum;

  // Edit buffers of the entry forms; not part of the stored test.
  std::string TaskCountText;
  std::string BonusText;
  Bounded<std::string, 0, 99> FieldText;

 private:
  static int CheckGrade(int g) {
    if (g < 1 || g > 5) Fail(kErrSubscript);
    return g;
  }
};

}  // namespace zeva
