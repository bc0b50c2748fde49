#include "printing/cover_sheet.h"

#include <string>

#include "base/numtext.h"
#include "printing/evaluation_printout.h"
#include "ui/keys.h"
#include "ui/kit.h"

namespace zeva {

using ui::Cp;

namespace {

constexpr int kDateField = 68;
constexpr int kNumberField = 78;

}  // namespace

void CoverForm(Zeva& z) {
  ui::Kit& kit = z.kit;
  Settings& school = z.settings;
  kit.screen().Clear();
  kit.Desktop(6);
  if (z.CoverRow == 0) z.CoverRow = 4;
  kit.FieldViewMax = 30;
  kit.DlgBegin(z.CoverRow, z.WinCol, 17, 68, "Unterprogramm >Deckblatt", -1);
  kit.DlgText(2, 2, "Welches Fach", 2, 27, 20, z.Subject);
  kit.DlgMask(4, 2, Cp("Rückgabedatum der Arbeit"), 4, 27, kDateField, 8, 0, z.ReturnDate);
  kit.DlgMask(6, 2, "Zeitumfang in min", 6, 27, kNumberField, 3, 0, z.Duration);
  kit.DlgMask(8, 2, "Datum des Deckblattes", 8, 27, kDateField, 8, 0, z.SheetDate);
  kit.DlgText(10, 2, "Name der Schule", 10, 27, 30, school.SchoolName);
  kit.DlgText(12, 2, Cp("Straße der Schule"), 12, 27, 30, school.SchoolStreet);
  kit.DlgText(14, 2, "PLZ und Ort", 14, 27, 30, school.SchoolCity);
  kit.DlgDone = ui::kEditorDone;
  for (;;) {
    const int position = kit.DlgRun();
    const uint16_t key = kit.LastKey();
    if (key == ui::kKeyEsc) break;
    if (key == ui::kKeyEnter && position == ui::kEditorDone) break;
  }
  kit.DlgEnd();
}

ui::PrintJob CoverJob(const Zeva& z, const Results& r) {
  const Exam& test = z.exam;
  const Settings& school = z.settings;
  const std::string rule(49, '-');
  ui::PrintJob job({"Deckblatt", test.TestName});
  job.Line("     " + school.SchoolName);
  job.Line("     " + school.SchoolStreet);
  job.Line("     " + school.SchoolCity);
  job.Line();
  job.Line();
  job.Line("     Klasse/Kurs : " + test.ClassName);
  job.Line();
  job.Line("     Fach : " + z.Subject);
  job.Line();
  job.Line("     Termin der Arbeit : " + test.TestDate + Cp("    Rückgabe der Arbeit : ") + z.ReturnDate);
  job.Line();
  job.Line("     Zeitumfang : " + z.Duration);
  job.Line();
  job.Line(Cp("     Zensurenübersicht :  ") + rule);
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
  job.Line(std::string(26, ' ') + rule);
  job.Line();
  job.Line(Cp("     verwendeter Maßstab : "));
  job.Line();
  for (int g = 1; g <= 5; ++g) job.Line("     Note " + std::to_string(g) + " ab " + PrintText(r.PointLimit(g)) + "P.");
  job.Line();
  job.Line();
  job.Line("     Datum : " + z.SheetDate + "       Unterschrift des Fachlehrers : ");
  job.Append("\f");
  return job;
}

void PrintCoverSheet(Zeva& z, const Results& results) {
  CoverForm(z);
  z.kit.printer().Print(CoverJob(z, results));
  ProgressBar(z);
}

}  // namespace zeva
