// The program-wide state: the kit, the test in memory, the settings and the
// remembered screen positions. main() creates one; every screen function
// receives it by reference.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "store/settings.h"
#include "core/exam.h"
#include "ui/kit.h"

namespace zeva {

struct Zeva {
  explicit Zeva(ui::Kit& k) : kit(k) {}

  ui::Kit& kit;
  Exam exam;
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

  // The test as last saved or opened, in its stored form (see ExamChanged);
  // empty until the first save or open.
  std::string KeptExam;

  // The cover sheet's own fields, kept for the whole run, and the row of
  // its form (0 = not yet shown).
  std::string Subject;
  std::string ReturnDate;
  std::string Duration;
  std::string SheetDate;
  int CoverRow = 0;

  // Card index: the student on the card (kept between visits, 0 at start).
  int CardNo = 0;
};

}  // namespace zeva
