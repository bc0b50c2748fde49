// SPDX-License-Identifier: GPL-3.0-or-later
#include "gradebook/conference_list.h"

#include "base/cp437.h"
#include "base/text_fit.h"
#include "printer/pdf_page.h"
#include "store/csv_export.h"
#include "ui/kit.h"

namespace zeva::gradebook {

using ui::Cp;

namespace {

// Turns a grade book and its computed results into two print jobs, a class list and a single
// student's sheet, and into a CSV text of the class list. All three take the period from
// ReportPeriod and read means, proposals and differences from BookResults; nothing is recalculated
// here. Results are looked up by a student's position in book.Students, so they must have been
// computed from the same book in its present order. Book texts are UTF-8: the print jobs convert
// them to CP437, while the CSV stays UTF-8.
constexpr size_t kPaper = printer::kColumns;

std::string MeanText(const std::optional<Fraction>& mean) { return mean ? mean->Decimal(2) : "-"; }

std::string PeriodWords(Period p) {
  switch (p) {
    case Period::FirstHalf: return "1. Halbjahr";
    case Period::SecondHalf: return "2. Halbjahr";
    default: return "Schuljahr";
  }
}

// A grade as a text field: a spreadsheet reads a plain "3" as a number and,
// in some languages, "2/3" as a date, so a grade is written as a formula of
// its text (="3"), which LibreOffice and other spreadsheets show as the text.
// A quote in it is doubled for the formula and again for the field.
std::string GradeField(const std::string& utf8) {
  // An ungraded student gets a truly empty field, not a formula that yields an empty text.
  // Otherwise a"b becomes ="a""b" and then the field "=""a""""b""". The result is already quoted,
  // so it must not go through CsvText as well.
  if (utf8.empty()) return {};
  std::string formula = "=\"";
  for (char c : utf8) formula += c == '"' ? std::string("\"\"") : std::string(1, c);
  formula += "\"";
  std::string field = "\"";
  for (char c : formula) field += c == '"' ? std::string("\"\"") : std::string(1, c);
  return field + "\"";
}

}  // namespace

// Only a CurrentHalf of 2 reports the whole year; every other value falls back to the first half.
// SecondHalf is never returned, so callers can test for Year to learn whether the second half
// belongs in the report.
Period ReportPeriod(const GradeBook& book) { return book.CurrentHalf == 2 ? Period::Year : Period::FirstHalf; }

std::string StudentName(const BookStudent& s) {
  if (s.FirstName.empty()) return s.LastName;
  return s.LastName + ", " + s.FirstName;
}

printer::PrintJob ConferenceListJob(const GradeBook& book, const BookResults& r) {
  const Period period = ReportPeriod(book);
  printer::PrintJob job({"Notenliste", Utf8ToCp437(BookTitle(book))});
  job.Line("Notenliste  " + Utf8ToCp437(BookTitle(book)) + "  " + PeriodWords(period));
  if (!book.Teacher.empty()) job.Line("Lehrkraft: " + Utf8ToCp437(book.Teacher));
  for (const std::string& line : RuleInWords(book, 78)) job.Line(line);
  job.Line();
  // The paper has room for a few category columns only, so those after the fourth are not printed;
  // their marks still count in the mean taken from the results. Head and rows must use the same
  // limit to stay aligned.
  const size_t cats = std::min<size_t>(book.Categories.size(), 4);
  std::string head = "Nr  " + Fit("Name", 26);
  for (size_t c = 0; c < cats; ++c) head += Right(Fit(Utf8ToCp437(book.Categories[c].Name), 7), 8);
  head += Right("Mittel", 8) + "  " + Fit("Vorschlag", 10) + "Note";
  job.Line(head);
  // The rule follows the width of the head: two categories give 4 + 26 + 16 + 8 + 12 + 4 = 70
  // columns and so 72 dashes. It stops at 80.
  job.Line(std::string(std::min<size_t>(head.size() + 2, 80), '-'));
  bool anyDiffers = false;
  for (int s = 0; s < r.StudentCount(); ++s) {
    const BookStudent& st = book.Students[static_cast<size_t>(s)];
    const StudentPeriod& sp = r.Of(s, period);
    // The name is converted before Fit, because an umlaut takes two bytes in UTF-8 but one in
    // CP437, and the column width has to count printed characters.
    std::string line = Right(std::to_string(s + 1), 2) + "  " + Fit(Utf8ToCp437(StudentName(st)) + (st.Left ? " (abg.)" : ""), 26);
    for (size_t c = 0; c < cats; ++c) line += Right(MeanText(sp.CategoryMean[c]), 8);
    line += Right(sp.Result.Any ? sp.Result.Mean.Decimal(2) : "-", 8) + "  " + Fit(sp.Result.Text, 10);
    line += Utf8ToCp437(r.TeacherGrade(s, period));
    // The star and the flag are set together, so the explanation below the table appears exactly
    // when a row carries a star.
    if (r.Differs(s, period)) {
      line += "  *";
      anyDiffers = true;
    }
    job.Line(line);
  }
  job.Line();
  if (anyDiffers) job.Line(Cp("* Die Note der Lehrkraft weicht vom Vorschlag ab."));
  // What the proposals leave out, named.
  for (int s = 0; s < r.StudentCount(); ++s) {
    const StudentPeriod& sp = r.Of(s, period);
    std::string missed;
    for (int m : sp.AbsentMarks) missed += (missed.empty() ? "" : ", ") + Utf8ToCp437(book.Marks[static_cast<size_t>(m)].Title);
    std::string without;
    for (int c : sp.LeftOutCategories)
      without += (without.empty() ? "" : ", ") + Utf8ToCp437(book.Categories[static_cast<size_t>(c)].Name);
    // Students with nothing left out get no line here.
    if (missed.empty() && without.empty()) continue;
    std::string words;
    if (!missed.empty()) words += "fehlte bei " + missed + ";";
    if (!without.empty()) words += (words.empty() ? "" : " ") + ("ohne Noten in " + without);
    // A long line goes on under its words, broken at a blank: nothing is cut.
    for (const std::string& line : WrapAfterLabel(Utf8ToCp437(StudentName(book.Students[static_cast<size_t>(s)])) + ": ",
                                                  words, kPaper))
      job.Line(line);
  }
  job.Append("\f");
  return job;
}

// The student argument is a position in book.Students, not an Id, and is used unchecked for both
// the book and the results. It must lie within range.
printer::PrintJob StudentSheetJob(const GradeBook& book, const BookResults& r, int student) {
  const BookStudent& st = book.Students[static_cast<size_t>(student)];
  const std::string name = Utf8ToCp437(StudentName(st));
  printer::PrintJob job({Cp("Schülerblatt"), name});
  job.Line(Cp("Schülerblatt  ") + name + "  " + Utf8ToCp437(BookTitle(book)));
  if (!book.Teacher.empty()) job.Line("Lehrkraft: " + Utf8ToCp437(book.Teacher));
  if (!st.JoinedOn.empty()) job.Line("In der Klasse seit " + Utf8ToCp437(st.JoinedOn));
  if (st.Left) job.Line("Hat die Klasse verlassen" + (st.LeftOn.empty() ? std::string() : " am " + Utf8ToCp437(st.LeftOn)));
  for (const std::string& line : RuleInWords(book, 78)) job.Line(line);
  const Period last = ReportPeriod(book);
  for (int half = 1; half <= 2; ++half) {
    const Period period = half == 1 ? Period::FirstHalf : Period::SecondHalf;
    // In a first-half report the sheet ends here, even if marks for the second half are already
    // entered.
    if (half == 2 && last != Period::Year) break;
    const StudentPeriod& sp = r.Of(student, period);
    job.Line();
    job.Line(PeriodWords(period));
    job.Line(std::string(11, '-'));
    for (size_t c = 0; c < book.Categories.size(); ++c) {
      job.Line(Utf8ToCp437(book.Categories[c].Name) + " (Gewicht " + std::to_string(book.Categories[c].Weight) +
               "): Mittel " + MeanText(sp.CategoryMean[c]));
      for (size_t m = 0; m < book.Marks.size(); ++m) {
        const Mark& mk = book.Marks[m];
        // Each category scans the whole list of marks, so marks keep the book's order within their
        // category.
        if (mk.Half != half || mk.CategoryIndex != static_cast<int>(c)) continue;
        // Entries are keyed by the student's Id, unlike the results, which go by position. A
        // student without an entry for this mark still gets a line, with "-" as value.
        const auto it = mk.Entries.find(st.Id);
        std::string value("-");
        // Absence is tested first: an entry flagged absent prints "fehlt" even if it also holds a
        // value.
        if (it != mk.Entries.end() && it->second.Absent) value.assign("fehlt");
        else if (it != mk.Entries.end() && !it->second.Value.empty()) value.assign(Utf8ToCp437(it->second.Value));
        std::string weight;
        // Only a weight other than 1 is shown, so a mark of weight 2 reads "x2" and an ordinary
        // one leaves the column blank.
        if (mk.Weight != 1) weight.append("x").append(std::to_string(mk.Weight));
        std::string line("  ");
        line.append(Fit(Utf8ToCp437(mk.Date), 11)).append(Fit(Utf8ToCp437(mk.Title), 22)).append(Fit(weight, 5));
        line.append(Fit(value, 10));
        const std::string note = it != mk.Entries.end() ? Utf8ToCp437(it->second.Note) : std::string();
        // Without a note the padding of the last columns is dropped. With one it has to stay,
        // since the line then serves as the label that the note is set after.
        if (note.empty()) {
          while (line.back() == ' ') line.pop_back();
          job.Line(line);
          continue;
        }
        // The teacher's note goes on under itself where it is long.
        for (const std::string& part : WrapAfterLabel(line, note, kPaper)) job.Line(part);
      }
    }
    job.Line(Fit("Mittel " + PeriodWords(period) + ":", 28) + (sp.Result.Any ? sp.Result.Mean.Decimal(2) : "-") +
             "   Vorschlag: " + sp.Result.Text);
  }
  const StudentPeriod& end = r.Of(student, last);
  job.Line();
  // The year has its own result, not derived here from the two halves. In a first-half report the
  // block above has already printed the same mean and proposal.
  if (last == Period::Year)
    job.Line(Fit("Mittel Schuljahr:", 28) + (end.Result.Any ? end.Result.Mean.Decimal(2) : "-") +
             "   Vorschlag: " + end.Result.Text);
  const std::string teacher = Utf8ToCp437(r.TeacherGrade(student, last));
  job.Line("Zeugnisnote " + PeriodWords(last) + ": " + (teacher.empty() ? std::string("noch keine") : teacher) +
           (r.Differs(student, last) ? Cp("  * weicht vom Vorschlag ab") : std::string()));
  job.Append("\f");
  return job;
}

// Unlike the printed list, this holds every category and leaves missing means empty instead of
// writing "-".
std::string ConferenceListCsv(const GradeBook& book, const BookResults& r) {
  const Period period = ReportPeriod(book);
  // The UTF-8 byte order mark must come first in the text; spreadsheets use it to recognise the
  // encoding, without which umlauts may be garbled.
  std::string out = "\xEF\xBB\xBF";
  // Fields are joined exactly as given, so any text that may contain a semicolon, quote or line
  // break must be quoted before it is passed in.
  auto row = [&](const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? ";" : "") + fields[i];
    out += "\r\n";
  };
  row({"Klasse", store::CsvText(book.ClassName)});
  row({"Fach", store::CsvText(book.Subject)});
  row({"Schuljahr", store::CsvText(book.SchoolYear)});
  row({"Lehrkraft", store::CsvText(book.Teacher)});
  row({"Zeitraum", PeriodWords(period)});
  std::string words;
  // The large width keeps the rule from being wrapped as it is for paper, as it has to fit one
  // field. The words come in CP437 and are converted back to UTF-8 below.
  for (const std::string& line : RuleInWords(book, 1000)) words += line;
  row({"Regel", store::CsvText(Cp437ToUtf8(words))});
  out += "\r\n";
  std::vector<std::string> head = {"Nr", "Nachname", "Vorname"};
  for (const Category& c : book.Categories) head.push_back(store::CsvText(c.Name));
  for (const char* h : {"Mittel", "Vorschlag", "Note der Lehrkraft", "weicht ab", "abgegangen"}) head.push_back(h);
  row(head);
  for (int s = 0; s < r.StudentCount(); ++s) {
    const BookStudent& st = book.Students[static_cast<size_t>(s)];
    const StudentPeriod& sp = r.Of(s, period);
    // The order of the pushes below must match the head: three fixed columns, one for each
    // category, then five more.
    std::vector<std::string> f = {std::to_string(s + 1), store::CsvText(st.LastName), store::CsvText(st.FirstName)};
    for (size_t c = 0; c < book.Categories.size(); ++c) f.push_back(sp.CategoryMean[c] ? sp.CategoryMean[c]->Decimal(2) : "");
    f.push_back(sp.Result.Any ? sp.Result.Mean.Decimal(2) : "");
    // Without a mean the proposal stays empty, whatever its text says; the printed list shows that
    // text.
    f.push_back(GradeField(sp.Result.Any ? sp.Result.Text : ""));
    f.push_back(GradeField(r.TeacherGrade(s, period)));
    f.push_back(r.Differs(s, period) ? "ja" : "");
    f.push_back(st.Left ? "ja" : "");
    row(f);
  }
  return out;
}

}  // namespace zeva::gradebook
