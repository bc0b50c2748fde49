// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/cover_sheet.h"

#include <algorithm>
#include <string>

#include "base/numtext.h"
#include "app/draft.h"
#include "app/run_form.h"
#include "printing/evaluation_printout.h"
#include "printing/scale_printout.h"
#include "ui/keys.h"
#include "ui/kit.h"

namespace zeva::printing {

using ui::Cp;
using printer::Printable;

namespace {

constexpr int kDateField = 68;
constexpr int kNumberField = 78;

}  // namespace

void CoverForm(Zeva& z) {
  ui::Kit& kit = z.kit;
  kit.screen().Clear();
  kit.Desktop(6);
  if (z.cover.row == 0) z.cover.row = 4;
  // The form works on a copy of the sheet's fields and the school's lines
  // (the school's lines only for this sheet, not for the settings file) and
  // hands it back when it ends; F1 or an error leave both as they were.
  // The subject is the test's, kept in its file.
  struct Fields {
    CoverSheet sheet;
    Settings school;
    std::string subject;
  };
  Fields fields{z.cover, z.settings, z.exam.Subject};
  EditDraft(fields, [&](Fields& f) {
    kit.FieldViewMax = 30;
    kit.DlgBegin(z.cover.row, z.WinCol, 17, 68, "Unterprogramm >Deckblatt", -1);
    kit.DlgText(2, 2, "Welches Fach", 2, 27, static_cast<int>(kSubjectLength), f.subject);
    kit.DlgMask(4, 2, Cp("Rückgabedatum der Arbeit"), 4, 27, kDateField, 8, 0, f.sheet.ReturnDate);
    kit.DlgMask(6, 2, "Zeitumfang in min", 6, 27, kNumberField, 3, 0, f.sheet.Duration);
    kit.DlgMask(8, 2, "Datum des Deckblattes", 8, 27, kDateField, 8, 0, f.sheet.SheetDate);
    kit.DlgText(10, 2, "Name der Schule", 10, 27, 30, f.school.SchoolName);
    kit.DlgText(12, 2, Cp("Straße der Schule"), 12, 27, 30, f.school.SchoolStreet);
    kit.DlgText(14, 2, "PLZ und Ort", 14, 27, 30, f.school.SchoolCity);
    RunForm(z, ui::kEditorDone);
    return true;
  });
  const int row = z.cover.row;  // where the form was left, kept by the kit
  z.cover = fields.sheet;
  z.cover.row = row;
  z.settings = fields.school;
  z.exam.Subject = fields.subject;
}

printer::PrintJob CoverJob(const Zeva& z, const Results& r) {
  const Exam& test = z.exam;
  const Settings& school = z.settings;
  const std::string rule(49, '-');
  printer::PrintJob job({"Deckblatt", test.TestName});
  job.Line("     " + Printable(school.SchoolName));
  job.Line("     " + Printable(school.SchoolStreet));
  job.Line("     " + Printable(school.SchoolCity));
  job.Line();
  job.Line();
  job.Line("     Klasse/Kurs : " + Printable(test.ClassName));
  job.Line();
  job.Line("     Fach : " + Printable(z.exam.Subject));
  job.Line();
  job.Line("     Termin der Arbeit : " + Printable(test.TestDate) + Cp("    Rückgabe der Arbeit : ") +
           Printable(z.cover.ReturnDate));
  job.Line();
  job.Line("     Zeitumfang : " + Printable(z.cover.Duration));
  job.Line();
  job.Line(Cp("     Zensurenübersicht :  ") + rule);
  if (r.System() == GradingSystem::Whole) {
    std::string digits(30, ' ');
    for (int g = 1; g <= 6; ++g) digits += std::to_string(g) + "       ";
    job.Line(digits.substr(0, 75));
    job.Line(std::string(26, ' ') + rule);
    std::string counts(29, ' ');
    for (int g = 1; g <= 6; ++g) {
      if (g > 1) counts += std::string(5, ' ');
      counts += PrintText(r.GradeCount(g));
    }
    job.Line(counts);
  } else {
    // 16 columns (Notenpunkte 15..0, or 1+ .. 6) of three characters under
    // the same rule.
    std::string labels(26, ' '), counts(26, ' ');
    for (const auto& [label, count] : GradeMirror(r)) {
      labels += std::string(3 - label.size(), ' ') + label;
      const std::string number = std::to_string(count);
      counts += std::string(3 - std::min<size_t>(3, number.size()), ' ') + number;
    }
    job.Line(labels);
    job.Line(std::string(26, ' ') + rule);
    job.Line(counts);
  }
  job.Line(std::string(26, ' ') + rule);
  // Who did not write is counted out and named; a class where everybody
  // wrote has the sheet as ever.
  if (const std::vector<std::string> lines = WhoDidNotWriteLines(test, r); !lines.empty()) {
    job.Line();
    for (const std::string& line : lines) job.Line(line);
  }
  job.Line();
  job.Line(Cp("     verwendeter Maßstab : "));
  job.Line();
  for (const std::string& line : ScaleLimitLines(test, r)) job.Line(line);
  job.Line();
  job.Line();
  job.Line("     Datum : " + Printable(z.cover.SheetDate) + "       Unterschrift des Fachlehrers : ");
  job.Append("\f");
  return job;
}

void PrintCoverSheet(Zeva& z, const Results& results) {
  CoverForm(z);
  z.printer().Print(CoverJob(z, results));
  ProgressBar(z);
}

}  // namespace zeva::printing
