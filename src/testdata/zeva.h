// The program-wide state: the kit, the test in memory, the settings and the
// remembered screen positions. main() creates one; every screen function
// receives it by reference.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "files/settings.h"
#include "testdata/test.h"
#include "ui/kit.h"

namespace zeva {

struct Zeva {
  explicit Zeva(ui::Kit& k) : kit(k) {}

  ui::Kit& kit;
  TestData test;
  Settings settings;

  // The folder in which the settings, test files and printouts live.
  std::filesystem::path dir = ".";

  std::string ErrorText;
  // A second line of the error box: what a device says failed; empty for none.
  std::string ErrorDetail;
  std::string HelpText;

  // Called each time the main menu is about to wait for a choice; tests use
  // it to check the state between screens. Empty in the program.
  std::function<void(Zeva&)> onMainMenu;

  // Window positions the forms remember between calls (0 = not yet shown).
  int WinCol = 0;
  int BasicWinRow = 0;
  int MaxWinRow = 0;
  int EntryWinRow = 0;
  int SettingsRow = 0;
  int SettingsCol = 0;
  int EditorRow = 0;

  // Work fields of the entry screens.
  int Current = 0;
  std::string Caption;
  Bounded<std::string, 0, 3000> StudentList;
  std::string DeletedText;
  int CheckTop = 0;
  int CheckHeight = 0;

  // Test files: the name being saved, opened or deleted, the chooser's
  // entries, the number of values of the last save.
  std::string FileName;
  Bounded<std::string, 0, 3000> FileList;
  int ValueCount = 0;

  // Per-student value of the task evaluation.
  Bounded<double, 0, 99> TaskShare;

  // Results of the grade distribution and the task statistics, kept until
  // the next evaluation overwrites them. GradeCount 1..6 per grade, 10 the
  // largest of them; GradeShare 7, 8, 9 the shares of grades 1+2, 3+4, 5+6.
  // TaskMaxTotal is StudentCount x MaxPoints(t), held in 32 bits.
  Bounded<int16_t, 0, 99> GradeCount;
  double Average = 0;
  Bounded<double, 0, 10> GradeShare;
  int16_t BarUnit = 0;
  int16_t BarTop = 0;
  Bounded<double, 0, 99> TaskSum;
  Bounded<int32_t, 0, 99> TaskMaxTotal;
  double GivenTotal = 0;

  // The analysis of the good, middle and weak students; the group index g
  // is 1 (grades 1 and 2), 3 (grades 3 and 4) or 5 (grades 5 and 6).
  // GroupMax(g) is TotalPoints x the group's count, held in 32 bits.
  int16_t GoodCount = 0;
  int16_t MiddleCount = 0;
  int16_t WeakCount = 0;
  Bounded<double, 0, 10> GroupSum;
  Bounded<int32_t, 0, 10> GroupMax;
  Bounded<double, 0, 10> GroupPercent;
  Bounded<Bounded<double, 0, 20>, 0, 20> GroupTaskSum;
  double TaskValue = 0;
  int16_t LossCount = 0;

  // Point limits of the active scale for the current test (grades 1..5).
  Bounded<double, 1, 5> PointLimit;

  // The cover sheet's own fields, kept for the whole run, and the row of
  // its form (0 = not yet shown).
  std::string Subject;
  std::string ReturnDate;
  std::string Duration;
  std::string SheetDate;
  int CoverRow = 0;

  // Card index: the student on the card (kept between visits, 0 at start),
  // the percentage shown on it and its grade.
  int CardNo = 0;
  double CardPercent = 0;
  int CardGrade = 0;
};

}  // namespace zeva
