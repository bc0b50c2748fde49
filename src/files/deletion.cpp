// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/deletion.h"

#include <algorithm>
#include <ctime>

#include "app/draft.h"
#include "app/messages.h"
#include "app/pick_list.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/local_time.h"
#include "base/path_text.h"
#include "base/vault.h"
#include "core/deletion.h"
#include "files/exam_file.h"
#include "store/exam_file_format.h"
#include "store/gradebook_format.h"
#include "store/settings.h"
#include "ui/kit.h"

namespace zeva::files {

using ui::Cp;

namespace {

// The struct tm counts years from 1900 and months from 0, so 126 and 6 become July 2026. The clock
// is the one z supplies, read as local time.
Day Today(const Zeva& z) {
  const std::tm local = base::LocalTime(z.now());
  return Day{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Changes only the bytes a to z. Umlauts keep their case, so names that differ only in an umlaut's
// case stay different when compared through this.
std::string Upper(std::string_view text) {
  std::string k(text);
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return k;
}

// The test files of dir (plain or encrypted, rescues too), by name.
std::vector<std::filesystem::path> TestFilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, and an error on the way ends the walk with
  // what was found so far.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = Utf8OfPath(it->path().filename());
    // A separate error code: an entry whose type cannot be read is skipped, without ending the
    // loop that watches ec.
    std::error_code sec;
    if (name.empty() || name[0] == '.' || !HoldsPupilsData(it->path()) || !it->is_regular_file(sec)) continue;
    found.push_back(it->path());
  }
  // A directory is walked in no particular order. Sorting here gives the callers' lists their
  // order by name.
  std::sort(found.begin(), found.end());
  return found;
}

// Compares without regard to ASCII case and expects the plain name; the caller takes off the
// encryption suffix first.
bool IsRescueName(const std::filesystem::path& name) {
  for (int n = 1; n <= kRescueNames; ++n)
    if (Upper(Utf8OfPath(name)) == Upper(RescueName(n))) return true;
  return false;
}

std::string Trimmed(std::string_view text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return std::string(text.substr(from, text.find_last_not_of(' ') - from + 1));
}

// The class (CP437) and the end of the school year of a test file or a
// grade book (whose "2025/26" says it); nothing without a school year.
constexpr size_t kBookBytes = 16 << 20;  // a grade book's largest file
// The school year is held as the calendar year in which it ends: "2025/26" is 2026.
struct ClassAndYear {
  std::string className;
  int schoolYearEnd = 0;
  bool book = false;  // a grade book, not a test
};
// What the file is gets decided by its name without the encryption suffix, but the reading uses
// the path as it is on disk. Errors from reading or parsing go through to the callers, which catch
// RuntimeError for each file and go on with the next.
std::optional<ClassAndYear> ClassAndYearOf(const std::filesystem::path& path) {
  std::filesystem::path plain = path;
  if (Upper(Utf8OfPath(plain.filename())).ends_with(Upper(kAgeSuffix))) plain.replace_extension();
  if (Upper(Utf8OfPath(plain.filename())).ends_with(Upper(store::kGradeBookExtension))) {
    const GradeBook book = ParseGradeBook(ReadFileBytes(path, kBookBytes, ""));
    const std::string& y = book.SchoolYear;
    // The first four characters must be digits, which also keeps std::stoi from throwing. In
    // "2025/26" the first other character is at position 4, so it passes and gives 2025 + 1 =
    // 2026.
    if (y.size() < 4 || y.find_first_not_of("0123456789") < 4) return std::nullopt;
    // The book's class name is converted so that it can be compared with a test's, which is passed
    // on unchanged below.
    return ClassAndYear{Utf8ToCp437(book.ClassName), std::stoi(y.substr(0, 4)) + 1, true};
  }
  const Exam t = ParseExamFile(ReadFileBytes(path, kMaxExamFileBytes, ""));
  const std::optional<int> schoolYear = SchoolYearEnd(t.TestDate);
  if (!schoolYear) return std::nullopt;
  return ClassAndYear{t.ClassName, *schoolYear, false};
}

// The messages from writing the settings are collected inside the edit and shown only after
// EditDraft has returned.
void SavePeriod(Zeva& z, const DeletionPeriod& period) {
  std::vector<std::string> told;
  EditDraft(z.settings, [&](Settings& s) {
    s.Extras.Deletion = period;
    told = WriteSettings(s, z.dir);
    return true;
  });
  if (!told.empty()) Notice(z, told);
}

}  // namespace

void DeleteFiles(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& f : files) {
    std::error_code ec;
    // For a file that is not there, remove returns false and leaves ec clear. Only a set ec is a
    // failure, so both are checked.
    if (!std::filesystem::remove(f, ec) && ec) FailErrno(ec.value(), Cp("Nicht gelöscht"));
  }
}

std::vector<ExpiredFile> ExpiredFiles(Zeva& z) {
  std::vector<ExpiredFile> found;
  const DeletionPeriod& period = z.settings.Extras.Deletion;
  if (period.rule == DeletionRule::kNone) return found;
  // Taken once, so that every file is measured against the same day even if midnight passes during
  // the loop.
  const Day today = Today(z);
  for (const std::filesystem::path& path : TestFilesIn(z.dir)) {
    try {
      const std::optional<ClassAndYear> of = ClassAndYearOf(path);
      if (!of) continue;
      const std::optional<Day> until = KeptUntil(period, of->schoolYearEnd);
      // The last day itself still belongs to the period: with an end of 31 July, the file is first
      // listed on 1 August.
      if (until && today > *until) found.push_back({path, SchoolYearText(of->schoolYearEnd)});
    } catch (const RuntimeError&) {
      // Not a test, damaged, or its password not given: not named.
    }
  }
  std::sort(found.begin(), found.end(), [](const ExpiredFile& a, const ExpiredFile& b) { return a.path < b.path; });
  return found;
}

void DeletionNotice(Zeva& z) {
  const std::vector<ExpiredFile> expired = ExpiredFiles(z);
  if (expired.empty()) return;
  std::vector<std::string> lines{Cp("Frist: ") + PeriodText(z.settings.Extras.Deletion).substr(0, 44),
                                 Cp("Die Löschfrist ist abgelaufen für:")};
  // At most 14 names, so with the two lines above and the "weitere" line the notice has no more
  // than 17. With 20 expired files it shows 14 and says "und 6 weitere".
  for (size_t i = 0; i < expired.size() && i < 14; ++i)
    lines.push_back("  " + Utf8ToCp437(Utf8OfPath(expired[i].path.filename())) + " (Schuljahr " +
                    expired[i].schoolYear + ")");
  if (expired.size() > 14) lines.push_back("  ... und " + std::to_string(expired.size() - 14) + " weitere");
  Notice(z, lines);
  if (Ask(z, Cp("Diese ") + std::to_string(expired.size()) + Cp(" Datei(en) jetzt löschen ? (j/n)")) != Answer::Yes)
    return;
  // The list is built completely before anything is removed, because FilesWithTest looks on the
  // disk for the words beside a rescue.
  std::vector<std::filesystem::path> files;
  for (const ExpiredFile& f : expired)
    for (const std::filesystem::path& p : FilesWithTest(f.path)) files.push_back(p);
  DeleteFiles(files);
  Notice(z, std::to_string(expired.size()) + Cp(" Datei(en) gelöscht."), "");
}

// The given file is always the first element, and for anything but a rescue the only one.
std::vector<std::filesystem::path> FilesWithTest(const std::filesystem::path& test) {
  std::vector<std::filesystem::path> files{test};
  // A rescue's words: RETTUNG.seq(.age) has RETTUNG.txt or RETTUNG.txt.age.
  std::filesystem::path plain = test;
  if (Upper(Utf8OfPath(plain.filename())).ends_with(Upper(kAgeSuffix))) plain.replace_extension();
  // A grade book's rescue: RETTUNG.notenbuch has RETTUNG.notenbuch.txt.
  const std::string upper = Upper(Utf8OfPath(plain.filename()));
  const bool bookRescue = upper.starts_with("RETTUNG") && upper.ends_with(Upper(store::kGradeBookExtension));
  if (!bookRescue && !IsRescueName(plain.filename())) return files;
  // For a test the extension is replaced: RETTUNG2.seq gives RETTUNG2.txt. For a grade book ".txt"
  // is appended instead, since replacing would give RETTUNG.txt, the words of the test rescue.
  std::filesystem::path words = SetAsideFile(plain);
  if (bookRescue) (words = plain) += ".txt";
  std::error_code ec;
  // symlink_status does not follow links, so a link of that name is not added; a missing file is
  // not a regular file either and is left out.
  for (const std::filesystem::path& w : {words, AgePathOf(words)})
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(w, ec))) files.push_back(w);
  return files;
}

std::vector<ClassYear> ClassYears(Zeva& z) {
  std::vector<ClassYear> found;
  // Groups are matched by this folded form, so "7b" and "7B" of one school year become one entry,
  // which keeps the spelling of the first file.
  const auto key = [](std::string_view name) { return Upper(name); };
  for (const std::filesystem::path& path : TestFilesIn(z.dir)) {
    try {
      const std::optional<ClassAndYear> of = ClassAndYearOf(path);
      if (!of) continue;
      const std::optional<int> schoolYear = of->schoolYearEnd;
      const std::string name = Trimmed(of->className);
      auto it = std::find_if(found.begin(), found.end(), [&](const ClassYear& c) {
        return c.schoolYearEnd == *schoolYear && key(c.className) == key(name);
      });
      // insert may move the vector's elements, so the iterator it returns replaces the old one
      // before the path is added. Each group therefore holds at least one file.
      if (it == found.end()) it = found.insert(found.end(), ClassYear{name, *schoolYear, {}, {}});
      (of->book ? it->books : it->tests).push_back(path);
    } catch (const RuntimeError&) {
      // Not a test, damaged, or its password not given: not offered.
    }
  }
  // No two groups share both year and folded class, so this order has no ties.
  std::sort(found.begin(), found.end(), [&](const ClassYear& a, const ClassYear& b) {
    return a.schoolYearEnd != b.schoolYearEnd ? a.schoolYearEnd < b.schoolYearEnd : key(a.className) < key(b.className);
  });
  return found;
}

void DeleteClassYear(Zeva& z) {
  const std::vector<ClassYear> years = ClassYears(z);
  if (years.empty()) {
    Notice(z, Cp("Im Ordner ist kein Test mit Datum und kein Notenbuch"), Cp("mit Schuljahr. Nichts zu löschen."));
    return;
  }
  const auto named = [](const ClassYear& c) {
    return (c.className.empty() ? Cp("(ohne Klasse)") : c.className) + Cp(", Schuljahr ") +
           SchoolYearText(c.schoolYearEnd);
  };
  // "7b, Schuljahr 2025/26 (2 Tests, 1 Notenbuch)": each kind counted apart.
  const auto counted = [](const ClassYear& c) {
    std::vector<std::string> parts;
    if (!c.tests.empty()) parts.push_back(std::to_string(c.tests.size()) + (c.tests.size() == 1 ? " Test" : " Tests"));
    if (!c.books.empty())
      parts.push_back(std::to_string(c.books.size()) + (c.books.size() == 1 ? " Notenbuch" : Cp(" Notenbücher")));
    // parts[0] exists because ClassYears makes no group without a test or a book.
    return parts.size() == 2 ? parts[0] + ", " + parts[1] : parts[0];
  };
  std::vector<std::string> list;
  // One line for each element of years, in the same order; the number chosen below depends on it.
  for (const ClassYear& c : years) list.push_back((named(c) + " (" + counted(c) + ")").substr(0, 50));
  const int chosen = PickFromList(z, 5, 12, Cp("Klasse und Schuljahr löschen"), list, 50);
  if (chosen <= 0) return;
  // The list counts from 1, the vector from 0. c refers into years, which must stay unchanged
  // until the end of the function.
  const ClassYear& c = years[static_cast<size_t>(chosen - 1)];
  std::vector<std::filesystem::path> files;
  for (const std::filesystem::path& t : c.tests)
    for (const std::filesystem::path& p : FilesWithTest(t)) files.push_back(p);
  files.insert(files.end(), c.books.begin(), c.books.end());
  std::vector<std::string> lines{named(c).substr(0, 46) + ":"};
  constexpr size_t kShown = 15;
  // Names are converted before they are cut: CP437 has one byte per character, so the cut cannot
  // split an umlaut as it could in UTF-8.
  for (size_t i = 0; i < files.size() && i < kShown; ++i)
    lines.push_back("  " + Utf8ToCp437(Utf8OfPath(files[i].filename())).substr(0, 44));
  if (files.size() > kShown) lines.push_back("  ... und " + std::to_string(files.size() - kShown) + " weitere");
  Notice(z, lines);
  if (Ask(z, Cp("Diese ") + std::to_string(files.size()) + Cp(" Datei(en) jetzt löschen ? (j/n)")) != Answer::Yes)
    return;
  DeleteFiles(files);
  Notice(z, std::to_string(files.size()) + Cp(" Datei(en) gelöscht."), "");
}

void DeletionPeriods(Zeva& z) {
  constexpr uint16_t k0 = 0x0B30, k1 = 0x0231, k2 = 0x0332, k3 = 0x0433;
  ui::Kit& kit = z.kit;
  kit.WinOpen(5, 8, 9, 64, 0x4F, 2, 2);
  kit.WinCloseBox();
  kit.WinTitle(2, Cp(" Fristen zum Löschen der Schülerdaten "), 0x4F);
  kit.PrintAt(7, 11, Cp("Bisher: ") + PeriodText(z.settings.Extras.Deletion).substr(0, 50));
  kit.PrintAt(8, 11, Cp("1 = NRW (ein Jahr nach Ende des Kalenderjahres)"));
  kit.PrintAt(9, 11, Cp("2 = Hessen (ein Jahr nach Ende des Schuljahres)"));
  kit.PrintAt(10, 11, Cp("3 = eigene Frist in Monaten nach Schuljahresende"));
  kit.PrintAt(11, 11, Cp("0 = keine Frist      Esc = zurück"));
  uint16_t key = 0;
  // Other keys are ignored until one of the offered ones comes.
  for (;;) {
    key = kit.GetKey(-1);
    if (key == k0 || key == k1 || key == k2 || key == k3 || key == ui::kKeyEsc) break;
  }
  kit.WinClose();
  if (key == k0) SavePeriod(z, {});
  if (key == k1) SavePeriod(z, {DeletionRule::kNrw, 0});
  if (key == k2) SavePeriod(z, {DeletionRule::kHessen, 0});
  // Esc matches none of the choices above and leaves here with the setting unchanged; only "3"
  // goes on to ask for the months.
  if (key != k3) return;
  kit.Box(14, 14, 7, 50, 0x4F, 2, 2, -1);
  kit.PrintAt(15, 17, Cp("Wie viele Monate nach dem Schuljahresende ?"));
  kit.PrintAt(16, 17, Cp("(1 bis 120)"));
  kit.screen().Locate(17, 17);
  const std::string typed = kit.LineInput("? ", 22);
  // The order matters: std::stoi runs only on one to three digits, so it can neither throw nor
  // overflow. "012" is taken as 12, while "0" and "121" are refused with a beep and the old period
  // stays.
  if (typed.empty() || typed.size() > 3 || typed.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(typed) < 1 || std::stoi(typed) > 120) {
    kit.Beep();
    return;
  }
  SavePeriod(z, {DeletionRule::kMonths, std::stoi(typed)});
}

}  // namespace zeva::files
