// SPDX-License-Identifier: GPL-3.0-or-later
// The program-wide state: the kit, the test in memory, the settings, the
// folder, the test as last saved, and what each screen remembers between
// visits. main() creates one; every screen function receives it by
// reference.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/layer.h"
#include "store/settings.h"
#include "base/fileio.h"
#include "core/exam.h"
#include "core/gradebook.h"
#include "printer/printer.h"
#include "ui/kit.h"

namespace zeva::app {

// The cover sheet's own fields, kept for the whole run, and the row of its
// form (0 = not yet shown). Its subject is the test's (Exam::Subject).
struct CoverSheet {
  std::string ReturnDate;
  std::string Duration;
  std::string SheetDate;
  int row = 0;
};

struct Zeva {
  explicit Zeva(ui::Kit& k) : kit(k) {}

  ui::Kit& kit;

  // The printer the printouts go to: at first ZEVA.PRN in the current folder.
  printer::Printer& printer() { return *printer_; }
  void SetPrinter(std::unique_ptr<printer::Printer> printer) {
    if (printer) printer_ = std::move(printer);
  }

  Exam exam;
  Settings settings;

  // The folder in which the settings, test files and printouts live.
  std::filesystem::path dir = ".";

  // The time now: for the deletion periods; tests set a day of their own.
  std::function<std::time_t()> now = [] { return std::time(nullptr); };

  // Called each time the main menu is about to wait for a choice; tests use
  // it to check the state between screens. Empty in the program.
  std::function<void(Zeva&)> onMainMenu;

  // What each screen remembers between visits (0 = not yet shown). The
  // left column is shared by every data-entry form: the kit writes back
  // where the last one was shown or moved to.
  int WinCol = 0;
  struct {
    int row = 0;     // the first form
    int maxRow = 0;  // the form of the maximum points
  } basicData;
  struct {
    int row = 0;
  } studentForm;
  struct {
    int row = 0;
    int col = 0;
  } settingsForm;
  struct {
    int row = 0;
  } scaleEditor;
  // The cover sheet's own fields and the row of its form.
  CoverSheet cover;
  struct {
    int student = 0;  // the student on the card
  } cardIndex;

  // The test as last saved or opened, in its stored form (see ExamChanged);
  // empty until the first save or open.
  std::string KeptExam;
  // The file that test was opened from or saved to; empty before.
  std::filesystem::path KeptFile;

  // The grade book open in the program, none while BookFile is empty. It is
  // written to BookFile after every change taken; KeptBook holds its bytes
  // as last written or read, BookStamp the file as it was then.
  GradeBook book;
  std::filesystem::path BookFile;
  std::string KeptBook;
  base::FileStamp BookStamp;

 private:
  std::unique_ptr<printer::Printer> printer_ = std::make_unique<printer::FilePrinter>(".");
};

}  // namespace zeva::app
