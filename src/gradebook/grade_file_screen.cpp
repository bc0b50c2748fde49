// SPDX-License-Identifier: GPL-3.0-or-later
#include "gradebook/grade_file_screen.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <optional>

#include "app/messages.h"
#include "app/pick_list.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/vault.h"
#include "base/path_text.h"
#include "files/deletion.h"
#include "files/file_chooser.h"
#include "gradebook/book_file.h"
#include "gradebook/conference_list.h"
#include "store/gradebook_format.h"

namespace zeva::gradebook {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::tm LocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

std::string Today() {
  const std::tm tm = LocalNow();
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return two(tm.tm_mday) + "." + two(tm.tm_mon + 1) + "." + std::to_string(tm.tm_year + 1900);
}

// "2026/27" for 2026.
std::string YearText(int year) {
  const int next = (year + 1) % 100;
  return std::to_string(year) + "/" + (next < 10 ? "0" : "") + std::to_string(next);
}

// The half-year of the file's current section (a file in quarters counts
// quarters 1 and 2 as the first half).
int HalfOf(const store::GradeFile& f) { return f.Sections == 4 ? (f.CurrentSection + 1) / 2 : std::clamp(f.CurrentSection, 1, 2); }

bool QuarterAsked(const store::GradeFile& f) { return f.Sections == 4 && f.CurrentSection % 2 == 1; }

// Courses of the upper school are given in Notenpunkte.
bool UpperSchoolCourse(const store::GradeFileGroup& g) {
  if (!g.CourseKindId) return false;
  const std::string k = g.CourseKind;
  return k.starts_with("GK") || k.starts_with("LK") || k == "ZK" || k == "PJK" || k == "VTF";
}

// The group's students in the file's order.
std::vector<const store::GradeFileStudent*> StudentsOf(const store::GradeFile& f, int64_t group) {
  std::vector<const store::GradeFileStudent*> list;
  for (const store::GradeFileStudent& s : f.Students)
    for (const store::GradeFileResult& r : s.Results)
      if (r.GroupId == group) {
        list.push_back(&s);
        break;
      }
  return list;
}

const store::GradeFileResult* ResultOf(const store::GradeFileStudent& s, int64_t group) {
  for (const store::GradeFileResult& r : s.Results)
    if (r.GroupId == group) return &r;
  return nullptr;
}

// A grade of the file as the book shows it: a Notenpunkte book its points.
std::string BookGrade(const store::GradeFile& f, const GradeBook& b, const std::string& note) {
  if (note.empty() || b.Rule.Scale != BookScale::Notenpunkte) return note;
  const store::GradeFileNote* n = f.FindNote(note);
  return n != nullptr && n->Points ? std::to_string(*n->Points) : note;
}

bool SameBook(const GradeBook& a, const GradeBook& b) {
  return Lower(a.ClassName) == Lower(b.ClassName) && Lower(a.Subject) == Lower(b.Subject) && a.SchoolYear == b.SchoolYear;
}

// The books of the folder, by file.
std::vector<std::pair<std::filesystem::path, GradeBook>> BooksIn(Zeva& z) {
  std::vector<std::pair<std::filesystem::path, GradeBook>> books;
  const std::string_view ext[] = {store::kGradeBookExtension};
  for (const std::string& e : GatherFiles(z.dir, ext)) {
    if (IsFolderEntry(e)) continue;
    const std::filesystem::path p = EntryPath(z.dir, e);
    if (!z.BookFile.empty() && p == z.BookFile) {
      books.emplace_back(p, z.book);
      continue;
    }
    try {
      books.emplace_back(p, ReadBook(p));
    } catch (const RuntimeError&) {
      // A damaged book is not matched; it stays as it is.
    }
  }
  return books;
}

// Words broken into lines of at most width characters, for a notice.
std::vector<std::string> Wrapped(const std::string& text, size_t width = 54) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(line), line.clear();
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A refusal of the file in a notice: what was wrong, and that nothing changed.
void RefuseFile(Zeva& z, const std::string& text) {
  z.kit.Beep();
  std::vector<std::string> lines = Wrapped(text);
  lines.push_back(Cp("Nichts geändert."));
  Notice(z, lines);
}

// The grade files a chooser lists: the plain ones of the folder and, while
// encryption is on, the encrypted copies kept of them, each by the plain
// name, once.
std::vector<std::string> GradeFileEntries(Zeva& z) {
  const std::string_view plain[] = {".json.gz", ".json"};
  std::vector<std::string> entries;
  for (const std::string& e : GatherFiles(z.dir, plain))
    if (!IsFolderEntry(e)) entries.push_back(e);
  if (TheVault().On()) {
    const std::string_view copies[] = {".json.gz.age", ".json.age"};
    for (const std::string& e : GatherFiles(z.dir, copies))
      if (!IsFolderEntry(e)) entries.push_back(e.substr(0, e.size() - kAgeSuffix.size()));
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  }
  return entries;
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// The encrypted copy of a grade file of the folder.
std::filesystem::path CopyOf(const std::filesystem::path& plain) { return AgePathOf(plain); }

// A path for a notice: its pieces at most width characters long (CP437).
std::vector<std::string> PathLines(const std::filesystem::path& p, size_t width = 54) {
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(p, ec);
  const std::string text = Utf8ToCp437(Utf8OfPath((ec ? p : whole).lexically_normal()));
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size(); at += width) lines.push_back("  " + text.substr(at, width));
  return lines;
}

// A grade file chosen and read: where the plain file is (or would be), the
// file, its bytes, and whether it came from the encrypted copy (the plain
// one being gone).
struct ChosenFile {
  std::filesystem::path Path;
  store::GradeFile File;
  std::string Bytes;
  bool FromCopy = false;
};

// Chooses a grade file and reads it: the plain file where it is, else the
// encrypted copy; the screen's refusal when it is none.
std::optional<ChosenFile> ChooseGradeFile(Zeva& z, std::string_view title) {
  const std::vector<std::string> entries = GradeFileEntries(z);
  const int picked = PickFromList(z, 5, 20, title, entries, 0);
  if (picked < 1) return std::nullopt;
  const std::string entry = entries[static_cast<size_t>(picked - 1)];
  ChosenFile chosen;
  chosen.Path = EntryPath(z.dir, entry);
  store::GradeFileRead read;
  if (!Exists(chosen.Path) && TheVault().On() && Exists(CopyOf(chosen.Path))) {
    // Decrypted in memory; a wrong password, a cut or a damaged copy is its
    // run-time error.
    std::string bytes = ReadFileBytes(CopyOf(chosen.Path), store::kMaxGradeFileBytes + (1 << 20),
                                      Cp("Die Notendatei ist größer als 64 MB und wird nicht gelesen."));
    read = store::ReadGradeFile(bytes);
    if (read.File) read.Bytes = std::move(bytes);
    chosen.FromCopy = true;
  } else {
    read = store::LoadGradeFile(chosen.Path);
  }
  if (!read.File) {
    RefuseFile(z, Cp("Notendatei ") + entry + Cp(" nicht lesbar: ") + read.Error);
    return std::nullopt;
  }
  const SchoolTime now = SchoolTimeNow();
  if (read.File->SchoolYear != now.Year) {
    RefuseFile(z, Cp("Die Notendatei ") + entry + " ist vom Schuljahr " + YearText(read.File->SchoolYear) +
                      ", nicht von diesem (" + YearText(now.Year) + ").");
    return std::nullopt;
  }
  if (read.File->TeachersGroups().empty()) {
    RefuseFile(z, Cp("Die Notendatei nennt keine Lerngruppe der Lehrkraft."));
    return std::nullopt;
  }
  chosen.File = std::move(*read.File);
  chosen.Bytes = std::move(read.Bytes);
  return chosen;
}

// Offers to delete the plain grade file, whose content the encrypted copy
// keeps; the default keeps it.
void OfferToDelete(Zeva& z, const std::filesystem::path& plain) {
  const std::string name = Utf8ToCp437(Utf8OfPath(plain.filename()));
  if (Ask(z, Cp("Unverschlüsselte ") + name.substr(0, 30) + Cp(" jetzt löschen ? (j/n)")) != Answer::Yes) return;
  files::DeleteFiles({plain});
  Notice(z, Cp("Gelöscht: ") + name.substr(0, 44), Cp("Die verschlüsselte Kopie bleibt."));
}

}  // namespace

SchoolTime SchoolTimeOf(int year, int month) {
  SchoolTime t;
  t.Year = month >= 8 ? year : year - 1;
  t.Half = month >= 2 && month <= 7 ? 2 : 1;
  return t;
}

SchoolTime SchoolTimeNow() {
  const std::tm tm = LocalNow();
  return SchoolTimeOf(tm.tm_year + 1900, tm.tm_mon + 1);
}

GradeBook BookOfGroup(const store::GradeFile& f, const store::GradeFileGroup& g) {
  GradeBook b;
  const bool course = g.CourseKindId.has_value();
  const store::GradeFileClass* cls = course ? nullptr : f.FindClass(g.SchoolId);
  b.ClassName = cls != nullptr ? cls->Short : g.Name;
  const store::GradeFileSubject* subject = f.FindSubject(g.SubjectId);
  b.Subject = subject == nullptr ? g.Name : subject->Name.empty() ? subject->Short : subject->Name;
  b.SchoolYear = YearText(f.SchoolYear);
  for (const int64_t id : g.TeacherIds)
    if (const store::GradeFileTeacher* t = f.FindTeacher(id)) {
      b.Teacher = (t->FirstName.empty() ? "" : t->FirstName + " ") + t->LastName;
      break;
    }
  b.CurrentHalf = HalfOf(f);
  const bool points = UpperSchoolCourse(g) && f.NoteWithPoints(0) != nullptr;
  const CategoryPreset& preset = CategoryPresets()[points ? 2 : 0];
  b.Categories = preset.Categories;
  b.Rule.Scale = points ? BookScale::Notenpunkte : BookScale::Grades;
  for (const store::GradeFileNote& n : f.Notes) {
    if (n.Short.empty()) continue;
    const std::string grade = points && n.Points ? std::to_string(*n.Points) : n.Short;
    if (std::ranges::find(b.Allowed, grade) == b.Allowed.end()) b.Allowed.push_back(grade);
  }
  const size_t slot = static_cast<size_t>(b.CurrentHalf - 1);
  for (const store::GradeFileStudent* s : StudentsOf(f, g.Id)) {
    BookStudent st;
    st.Id = NewStudentId(b);
    st.ExternalId = std::to_string(s->Id);
    st.LastName = s->LastName;
    st.FirstName = s->FirstName;
    if (const store::GradeFileResult* r = ResultOf(*s, g.Id)) {
      st.ReportGrade[slot] = BookGrade(f, b, QuarterAsked(f) ? r->QuarterNote : r->Note);
      FileEntries& e = st.FromFile[slot];
      e.FileAbsences = r->Absences;
      e.FileUnexcused = r->UnexcusedAbsences;
      for (const store::GradeFilePart& p : r->Parts) {
        BookPart part;
        part.Id = p.Id;
        const store::GradeFilePartKind* kind = f.FindPartKind(p.KindId);
        part.Kind = kind != nullptr && !kind->Name.empty() ? kind->Name : "Art " + std::to_string(p.KindId);
        part.Date = p.Date;
        part.FileGrade = BookGrade(f, b, p.Note);
        e.Parts.push_back(part);
      }
    }
    b.Students.push_back(st);
  }
  return b;
}

BookMerge MergeGroup(GradeBook& book, const GradeBook& fromFile, const std::string& date) {
  BookMerge m;
  book.Allowed = fromFile.Allowed;
  book.CurrentHalf = fromFile.CurrentHalf;
  if (book.Teacher.empty()) book.Teacher = fromFile.Teacher;
  const size_t slot = static_cast<size_t>(fromFile.CurrentHalf - 1);
  std::vector<bool> seen(book.Students.size(), false);
  for (const BookStudent& fs : fromFile.Students) {
    int found = -1;
    for (size_t i = 0; i < book.Students.size() && found < 0; ++i)
      if (!seen[i] && book.Students[i].ExternalId == fs.ExternalId) found = static_cast<int>(i);
    for (size_t i = 0; i < book.Students.size() && found < 0; ++i)
      if (!seen[i] && book.Students[i].ExternalId.empty() && Lower(book.Students[i].LastName) == Lower(fs.LastName) &&
          Lower(book.Students[i].FirstName) == Lower(fs.FirstName))
        found = static_cast<int>(i);
    if (found < 0) {
      BookStudent st = fs;
      st.Id = NewStudentId(book);
      st.JoinedOn = Cp437ToUtf8(date);
      book.Students.push_back(st);
      seen.push_back(true);
      ++m.Joined;
      continue;
    }
    BookStudent& st = book.Students[static_cast<size_t>(found)];
    seen[static_cast<size_t>(found)] = true;
    st.ExternalId = fs.ExternalId;
    if (st.Left) st.Left = false, st.LeftOn.clear();
    // The teacher's own grade in the book stands over the file's.
    if (st.ReportGrade[slot].empty()) st.ReportGrade[slot] = fs.ReportGrade[slot];
    // The file's absences and partial grades as the file has them now; the
    // teacher's entries stay, for the partial grades the file still has.
    FileEntries& e = st.FromFile[slot];
    const FileEntries& fe = fs.FromFile[slot];
    e.FileAbsences = fe.FileAbsences;
    e.FileUnexcused = fe.FileUnexcused;
    std::vector<BookPart> parts = fe.Parts;
    for (BookPart& p : parts)
      for (const BookPart& old : e.Parts)
        if (old.Id == p.Id) p.Grade = old.Grade, p.Extra = old.Extra;
    e.Parts = std::move(parts);
  }
  for (size_t i = 0; i < book.Students.size(); ++i) {
    BookStudent& st = book.Students[i];
    if (seen[i] || st.Left || st.ExternalId.empty()) continue;
    st.Left = true;
    st.LeftOn = Cp437ToUtf8(date);
    ++m.Left;
  }
  return m;
}

std::vector<store::GradeChange> ChangesOfBook(const store::GradeFile& f, const store::GradeFileGroup& g, const GradeBook& b) {
  std::vector<store::GradeChange> changes;
  const size_t slot = static_cast<size_t>(HalfOf(f) - 1);
  // A Notenpunkte book's points go back as the catalogue's grade.
  const auto fileGrade = [&](std::string grade) {
    if (b.Rule.Scale == BookScale::Notenpunkte && !grade.empty() && grade.size() <= 2 &&
        std::ranges::all_of(grade, [](char ch) { return ch >= '0' && ch <= '9'; }))
      if (const store::GradeFileNote* n = f.NoteWithPoints(std::stoi(grade))) grade = n->Short;
    return grade;
  };
  for (const BookStudent& st : b.Students) {
    // A student who left is no longer in the file: nothing of hers is given.
    if (st.Left || st.ExternalId.empty()) continue;
    store::GradeChange c;
    try {
      c.StudentId = std::stoll(st.ExternalId);
    } catch (const std::exception&) {
      continue;
    }
    c.GroupId = g.Id;
    bool any = false;
    if (!st.ReportGrade[slot].empty()) {
      if (QuarterAsked(f)) c.QuarterNote = fileGrade(st.ReportGrade[slot]);
      else c.Note = fileGrade(st.ReportGrade[slot]);
      any = true;
    }
    // Absences and partial grades only where the teacher gave them.
    const FileEntries& e = st.FromFile[slot];
    if (e.Absences) c.Absences = e.Absences, any = true;
    if (e.Unexcused) c.UnexcusedAbsences = e.Unexcused, any = true;
    for (const BookPart& p : e.Parts)
      if (!p.Grade.empty()) c.Parts.push_back({p.Id, fileGrade(p.Grade)}), any = true;
    if (any) changes.push_back(c);
  }
  return changes;
}

std::vector<std::string> DifferingGrades(const GradeBook& b) {
  std::vector<std::string> lines;
  const BookResults r(b);
  const Period p = ReportPeriod(b);
  for (int s = 0; s < r.StudentCount(); ++s)
    if (r.Differs(s, p))
      lines.push_back(Utf8ToCp437(StudentName(b.Students[static_cast<size_t>(s)]) + " (" + b.ClassName + " " + b.Subject +
                                  "): " + r.TeacherGrade(s, p)) +
                      " weicht vom Vorschlag " + r.ProposalOf(s, p).Text + " ab");
  return lines;
}

void ReadGradeFileScreen(Zeva& z) {
  auto chosen = ChooseGradeFile(z, Cp(" Notendatei einlesen "));
  if (!chosen) return;
  const std::filesystem::path path = chosen->Path;
  const store::GradeFile& file = chosen->File;
  // While encryption is on the file is pupils' data: ZEVA keeps it encrypted
  // beside the books, so that the plain file the school handed out can go.
  const bool keepCopy = TheVault().On() && !chosen->FromCopy;
  if (keepCopy) WriteFileAtomic(CopyOf(path), TheVault().Seal(chosen->Bytes));
  const std::string date = Today();
  auto books = BooksIn(z);
  std::vector<std::string> lines{Cp("Notendatei ") + Utf8ToCp437(path.filename().string()) + " (" +
                                 YearText(file.SchoolYear) + ", " + std::to_string(HalfOf(file)) + ". Halbjahr):"};
  for (const store::GradeFileGroup* g : file.TeachersGroups()) {
    const GradeBook fromFile = BookOfGroup(file, *g);
    auto it = std::ranges::find_if(books, [&](const auto& pb) { return SameBook(pb.second, fromFile); });
    std::string line = Utf8ToCp437(BookTitle(fromFile)) + ": ";
    if (it == books.end()) {
      const std::filesystem::path p = EntryPath(z.dir, BookFileName(fromFile));
      WriteDataFile(p, store::GradeBookBytes(fromFile));  // encrypted while encryption is on
      books.emplace_back(p, fromFile);
      line += Cp("neu, ") + std::to_string(fromFile.Students.size()) + Cp(" Schüler");
    } else {
      GradeBook& book = it->second;
      const BookMerge m = MergeGroup(book, fromFile, date);
      if (!z.BookFile.empty() && it->first == z.BookFile) {
        z.book = book;
        WriteBook(z);
      } else {
        WriteDataFile(it->first, store::GradeBookBytes(book));
      }
      line += Cp("vorhanden");
      if (m.Joined > 0) line += ", " + std::to_string(m.Joined) + Cp(" neu dazu");
      if (m.Left > 0) line += ", " + std::to_string(m.Left) + Cp(" abgegangen");
    }
    lines.push_back(line);
  }
  if (TheVault().On()) {
    lines.push_back(chosen->FromCopy ? Cp("Gelesen aus der verschlüsselten Kopie:") : Cp("Verschlüsselte Kopie der Notendatei:"));
    for (std::string& l : PathLines(CopyOf(path))) lines.push_back(std::move(l));
  }
  Notice(z, lines);
  if (keepCopy) OfferToDelete(z, path);
}

void WriteGradeFileScreen(Zeva& z) {
  auto chosen = ChooseGradeFile(z, Cp(" Notendatei schreiben "));
  if (!chosen) return;
  const std::filesystem::path path = chosen->Path;
  const store::GradeFile& file = chosen->File;
  const auto books = BooksIn(z);
  std::vector<store::GradeChange> changes;
  std::vector<std::string> differ;
  int booksFound = 0;
  for (const store::GradeFileGroup* g : file.TeachersGroups()) {
    const GradeBook fromFile = BookOfGroup(file, *g);
    const auto it = std::ranges::find_if(books, [&](const auto& pb) { return SameBook(pb.second, fromFile); });
    if (it == books.end()) continue;
    ++booksFound;
    for (store::GradeChange& c : ChangesOfBook(file, *g, it->second)) changes.push_back(std::move(c));
    for (std::string& d : DifferingGrades(it->second)) differ.push_back(std::move(d));
  }
  if (booksFound == 0) Refuse(z, Cp("Zu den Lerngruppen der Notendatei gibt es kein Notenbuch:"), Cp("erst einlesen."));
  const SchoolTime now = SchoolTimeNow();
  std::vector<std::string> checks = store::GradeFileChecks(file, changes, now.Year, now.Half);
  checks.insert(checks.end(), differ.begin(), differ.end());
  const store::GradeFileWrite w = store::WriteGradeFile(file, changes, store::GradeFileStamp(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count()));
  if (!w.Refused.empty()) {
    std::vector<std::string> lines{Cp("Nicht geschrieben, nichts geändert:")};
    lines.insert(lines.end(), w.Refused.begin(), w.Refused.end());
    Notice(z, lines);
    return;
  }
  // Everything still open in one list (scrolled where it is long).
  if (!checks.empty()) PickFromList(z, 3, 3, Cp(" Vor dem Schreiben der Notendatei "), checks, 64);
  // Absences and partial grades are values of the file too, but no grades.
  const bool onlyGrades = std::ranges::all_of(changes, [](const store::GradeChange& c) {
    return !c.Absences && !c.UnexcusedAbsences && c.Parts.empty();
  });
  if (Ask(z, std::to_string(w.Changed) + (onlyGrades ? Cp(" Noten in ") : Cp(" Einträge in ")) +
                 Utf8ToCp437(path.filename().string()) +
                 Cp(" schreiben ? (j/n)")) != Answer::Yes)
    return;
  store::SaveGradeFile(path, w.Bytes);
  if (!TheVault().On()) {
    Notice(z, Cp("Notendatei geschrieben:"), Utf8ToCp437(path.filename().string()));
    return;
  }
  // The school's program reads the file plain; ZEVA's copy stays encrypted
  // and now holds what was written.
  WriteFileAtomic(CopyOf(path), TheVault().Seal(w.Bytes));
  std::vector<std::string> lines{Cp("Notendatei geschrieben, unverschlüsselt für die Schule:")};
  for (std::string& l : PathLines(path)) lines.push_back(std::move(l));
  lines.push_back(Cp("Verschlüsselte Kopie:"));
  for (std::string& l : PathLines(CopyOf(path))) lines.push_back(std::move(l));
  lines.push_back(Cp("Nach der Abgabe bei der Schule löschen: jetzt oder"));
  lines.push_back(Cp("später (F2, \"Unverschlüsselte Notendatei löschen\")."));
  Notice(z, lines);
  OfferToDelete(z, path);
}

std::vector<std::filesystem::path> PlainGradeFilesWithCopy(Zeva& z) {
  std::vector<std::filesystem::path> found;
  const std::string_view plain[] = {".json.gz", ".json"};
  for (const std::string& e : GatherFiles(z.dir, plain)) {
    if (IsFolderEntry(e)) continue;
    const std::filesystem::path p = EntryPath(z.dir, e);
    if (Exists(CopyOf(p))) found.push_back(p);
  }
  return found;
}

void DeletePlainGradeFileScreen(Zeva& z) {
  const std::vector<std::filesystem::path> files = PlainGradeFilesWithCopy(z);
  if (files.empty()) {
    Notice(z, Cp("Keine unverschlüsselte Notendatei mit"), Cp("verschlüsselter Kopie im Ordner."));
    return;
  }
  std::vector<std::string> list;
  for (const std::filesystem::path& p : files) list.push_back(Utf8ToCp437(Utf8OfPath(p.filename())).substr(0, 40));
  const int chosen = PickFromList(z, 5, 20, Cp(" Unverschlüsselte Notendatei löschen "), list, 40);
  if (chosen < 1) return;
  OfferToDelete(z, files[static_cast<size_t>(chosen - 1)]);
}

}  // namespace zeva::gradebook
