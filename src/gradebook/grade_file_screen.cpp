// SPDX-License-Identifier: GPL-3.0-or-later
#include "gradebook/grade_file_screen.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <map>
#include <optional>

#include "app/messages.h"
#include "app/pick_list.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/local_time.h"
#include "base/path_text.h"
#include "base/text_fit.h"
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

std::tm LocalNow() { return base::LocalTime(std::time(nullptr)); }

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
    // A rescue holds its book's group too: the file goes into the book.
    if (IsFolderEntry(e) || IsBookRescueName(e)) continue;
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

using FolderBooks = std::vector<std::pair<std::filesystem::path, GradeBook>>;

// How many of the book's students the group has (by the file's id).
int SharedStudents(const store::GradeFile& f, const store::GradeFileGroup& g, const GradeBook& b) {
  int n = 0;
  for (const store::GradeFileStudent* s : StudentsOf(f, g.Id))
    n += static_cast<int>(std::ranges::count(b.Students, std::to_string(s->Id), &BookStudent::ExternalId));
  return n;
}

// For each of the groups, the index of its book among books, -1 where it has
// none; each book is one group's. A book made from a group is found by the
// group's id together with the class's or course's and the subject's id at
// the school (a group that got another's id in a later file is not taken
// for it), then, where the group's id changed, by those two alone where they
// name one group of the file. A book made before books kept their group is
// found by its name, as the group's book is named, once: by the group of
// that name that shares most students with it. A book from another school's
// file is matched only with anySchool (writing, where it is said).
std::vector<int> MatchBooks(const store::GradeFile& f, const std::vector<const store::GradeFileGroup*>& groups,
                            const FolderBooks& books, bool anySchool) {
  std::vector<int> match(groups.size(), -1);
  std::vector<bool> taken(books.size(), false);
  const std::string year = YearText(f.SchoolYear);
  const auto school = [&](const BookGroup& bg, bool exact) {
    if (bg.SchoolNumber == f.SchoolNumber) return true;
    return !exact && (anySchool || bg.SchoolNumber == 0 || f.SchoolNumber == 0);
  };
  const auto pass = [&](const auto& fits) {
    for (size_t i = 0; i < groups.size(); ++i)
      for (size_t k = 0; k < books.size() && match[i] < 0; ++k)
        if (!taken[k] && books[k].second.FileGroup && books[k].second.SchoolYear == year &&
            fits(*groups[i], *books[k].second.FileGroup))
          match[i] = static_cast<int>(k), taken[k] = true;
  };
  for (const bool exact : {true, false}) {
    pass([&](const store::GradeFileGroup& g, const BookGroup& bg) {
      return school(bg, exact) && bg.Id == g.Id && bg.SchoolId == g.SchoolId && bg.SubjectId == g.SubjectId;
    });
  }
  pass([&](const store::GradeFileGroup& g, const BookGroup& bg) {
    const auto sameLessons = [&](const store::GradeFileGroup& o) {
      return o.SchoolId == g.SchoolId && o.SubjectId == g.SubjectId && o.CourseKindId.has_value() == g.CourseKindId.has_value();
    };
    return school(bg, false) && bg.SchoolId == g.SchoolId && bg.SubjectId == g.SubjectId &&
           std::ranges::count_if(f.Groups, sameLessons) == 1;
  });
  for (size_t k = 0; k < books.size(); ++k) {
    const GradeBook& b = books[k].second;
    if (taken[k] || b.FileGroup) continue;
    int best = -1, shared = -1;
    for (size_t i = 0; i < groups.size(); ++i) {
      if (match[i] >= 0 || !SameBook(b, BookOfGroup(f, *groups[i]))) continue;
      const int n = SharedStudents(f, *groups[i], b);
      if (n > shared) best = static_cast<int>(i), shared = n;
    }
    if (best >= 0) match[static_cast<size_t>(best)] = static_cast<int>(k), taken[k] = true;
  }
  return match;
}

// A group's book named by what tells it from another of the same class or
// course and subject: a course by its students' year group ("Q1 M-GK1"), a
// class's lessons by the group's name ("Deutsch (D-Förder)"), else by the
// group's id.
void NameByGroup(const store::GradeFile& f, const store::GradeFileGroup& g, GradeBook& b) {
  if (g.CourseKindId) {
    std::optional<int64_t> year;
    bool one = true;
    for (const store::GradeFileStudent* s : StudentsOf(f, g.Id)) {
      if (year && *year != s->YearGroupId) one = false;
      year = s->YearGroupId;
    }
    const store::GradeFileYearGroup* y = one && year ? f.FindYearGroup(*year) : nullptr;
    if (y != nullptr && !y->Short.empty()) {
      b.ClassName = y->Short + " " + b.ClassName;
      return;
    }
  } else if (!g.Name.empty() && Lower(g.Name) != Lower(b.Subject)) {
    b.Subject += " (" + g.Name + ")";
    return;
  }
  b.Subject += " (Lerngruppe " + std::to_string(g.Id) + ")";
}

// The books the groups without one become, each named apart from the
// folder's books and from the others of the file; none for a group that
// has its book.
std::vector<std::optional<GradeBook>> NewBooks(const store::GradeFile& f,
                                               const std::vector<const store::GradeFileGroup*>& groups,
                                               const std::vector<int>& match, const FolderBooks& books) {
  std::vector<std::string> used;
  for (const auto& [path, b] : books) used.push_back(Lower(BookTitle(b)));
  std::vector<GradeBook> plain;
  for (const store::GradeFileGroup* g : groups) plain.push_back(BookOfGroup(f, *g));
  const auto inUse = [&](const GradeBook& b) { return std::ranges::find(used, Lower(BookTitle(b))) != used.end(); };
  std::vector<std::optional<GradeBook>> fresh(groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    if (match[i] >= 0) continue;
    GradeBook b = plain[i];
    bool shared = inUse(b);
    for (size_t j = 0; j < groups.size() && !shared; ++j) shared = j != i && Lower(BookTitle(plain[j])) == Lower(BookTitle(b));
    if (shared) {
      NameByGroup(f, *groups[i], b);
      if (inUse(b)) b.Subject += " (Lerngruppe " + std::to_string(groups[i]->Id) + ")";
    }
    used.push_back(Lower(BookTitle(b)));
    fresh[i] = std::move(b);
  }
  return fresh;
}

// A file for a new book: its name (UTF-8 as the book's texts), or with a
// number where a book of the folder has it already, plain or encrypted.
std::filesystem::path NewBookPath(Zeva& z, const GradeBook& b) {
  const std::string name = BookFileName(b);
  const std::string ext = store::kGradeBookExtension;
  const std::string stem = name.substr(0, name.size() - ext.size());
  for (int n = 1;; ++n) {
    const std::filesystem::path p = z.dir / PathOfUtf8(n == 1 ? name : stem + "_" + std::to_string(n) + ext);
    if (!DataFileExists(p)) return p;
  }
}

// Who a file is for, in words (UTF-8): the teacher's name where the file
// names her.
std::string TeacherWords(const store::GradeFile& f, const std::optional<int64_t>& id) {
  if (!id) return "die ganze Schule";
  if (const store::GradeFileTeacher* t = f.FindTeacher(*id))
    return (t->FirstName.empty() ? "" : t->FirstName + " ") + t->LastName + " (ID " + std::to_string(*id) + ")";
  return "die Lehrkraft mit der ID " + std::to_string(*id);
}

// Where a book came from another school's file or another teacher's than
// the file to be written, one line each (CP437).
std::vector<std::string> OtherOrigin(const store::GradeFile& f, const GradeBook& b) {
  std::vector<std::string> lines;
  if (!b.FileGroup) return lines;
  const BookGroup& bg = *b.FileGroup;
  const std::string book = GroupWords(b);
  if (bg.SchoolNumber != f.SchoolNumber)
    lines.push_back(Utf8ToCp437("Die Notendatei ist von der Schule " + std::to_string(f.SchoolNumber) + ", das Notenbuch " +
                                book + " aus einer Datei der Schule " + std::to_string(bg.SchoolNumber) + "."));
  if (bg.TeacherId != f.TeacherId)
    lines.push_back(Utf8ToCp437("Die Notendatei ist für " + TeacherWords(f, f.TeacherId) + ", das Notenbuch " + book +
                                " aus einer Datei für " + TeacherWords(f, bg.TeacherId) + "."));
  return lines;
}

// "1 Note", "3 Noten"; where absences or partial grades are among them
// "1 Eintrag", "3 Einträge" (CP437).
std::string CountWords(int n, bool onlyGrades) {
  if (onlyGrades) return std::to_string(n) + (n == 1 ? " Note" : " Noten");
  return std::to_string(n) + (n == 1 ? " Eintrag" : Cp(" Einträge"));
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
  b.FileGroup = BookGroup{g.Id, g.SchoolId, g.SubjectId, f.SchoolNumber, f.TeacherId, {}};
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
  // The group of the file it now came from; what ZEVA does not know of it stays.
  const std::string kept = book.FileGroup ? book.FileGroup->Extra : std::string();
  book.FileGroup = fromFile.FileGroup;
  if (book.FileGroup) book.FileGroup->Extra = kept;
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

std::vector<store::GradeChange> ChangesOfBook(const store::GradeFile& f, const store::GradeFileGroup& g, const GradeBook& b,
                                              std::vector<std::string>* notWritten) {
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
    const FileEntries& given = st.FromFile[slot];
    const bool entries = given.Absences || given.Unexcused ||
                         std::ranges::any_of(given.Parts, [](const BookPart& p) { return !p.Grade.empty(); });
    if (st.ReportGrade[slot].empty() && !entries) continue;
    // Only a student whom the file has in the group gets her values there;
    // any other is named, never written elsewhere.
    const store::GradeFileStudent* fs = nullptr;
    if (!st.ExternalId.empty() && std::ranges::all_of(st.ExternalId, [](char ch) { return ch >= '0' && ch <= '9'; }) &&
        st.ExternalId.size() < 19)
      fs = f.FindStudent(std::stoll(st.ExternalId));
    const char* why = st.Left              ? "abgegangen"
                      : fs == nullptr      ? "steht nicht in der Notendatei"
                      : !ResultOf(*fs, g.Id) ? "steht in der Notendatei nicht in dieser Lerngruppe"
                                             : nullptr;
    if (why != nullptr) {
      const std::string what = st.ReportGrade[slot].empty()
                                   ? "die Fehlstunden und Teilnoten werden nicht geschrieben"
                                   : "die Note " + st.ReportGrade[slot] + " wird nicht geschrieben" +
                                         (entries ? " (die Fehlstunden und Teilnoten auch nicht)" : "");
      if (notWritten != nullptr)
        notWritten->push_back(Utf8ToCp437(StudentName(st) + " (" + GroupWords(b) + "): " + why + ", " + what));
      continue;
    }
    store::GradeChange c;
    c.StudentId = fs->Id;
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

std::string GroupWords(const GradeBook& b) {
  if (b.ClassName.empty() || b.Subject.empty()) return b.ClassName + b.Subject;
  return b.ClassName + " " + b.Subject;
}

std::vector<std::string> DifferingGrades(const GradeBook& b) {
  std::vector<std::string> lines;
  const BookResults r(b);
  const Period p = ReportPeriod(b);
  for (int s = 0; s < r.StudentCount(); ++s)
    if (r.Differs(s, p))
      lines.push_back(Utf8ToCp437(StudentName(b.Students[static_cast<size_t>(s)]) + " (" + GroupWords(b) + "): " +
                                  r.TeacherGrade(s, p)) +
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
  const std::vector<const store::GradeFileGroup*> groups = file.TeachersGroups();
  const std::vector<int> match = MatchBooks(file, groups, books, false);
  const std::vector<std::optional<GradeBook>> fresh = NewBooks(file, groups, match, books);
  std::vector<std::string> lines{Cp("Notendatei ") + Utf8ToCp437(path.filename().string()) + " (" +
                                 YearText(file.SchoolYear) + ", " + std::to_string(HalfOf(file)) + ". Halbjahr):"};
  for (size_t i = 0; i < groups.size(); ++i) {
    std::string line;
    if (match[i] < 0) {
      const GradeBook& book = *fresh[i];
      WriteDataFile(NewBookPath(z, book), store::GradeBookBytes(book));  // encrypted while encryption is on
      line = Utf8ToCp437(BookTitle(book)) + Cp(": neu, ") + std::to_string(book.Students.size()) + Cp(" Schüler");
    } else {
      auto& [bookPath, book] = books[static_cast<size_t>(match[i])];
      const BookMerge m = MergeGroup(book, BookOfGroup(file, *groups[i]), date);
      if (!z.BookFile.empty() && bookPath == z.BookFile) {
        z.book = book;
        WriteBook(z);
      } else {
        WriteDataFile(bookPath, store::GradeBookBytes(book));
      }
      line = Utf8ToCp437(BookTitle(book)) + ": vorhanden";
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
  const std::vector<const store::GradeFileGroup*> groups = file.TeachersGroups();
  const std::vector<int> match = MatchBooks(file, groups, books, true);
  const std::vector<std::optional<GradeBook>> fresh = NewBooks(file, groups, match, books);
  std::vector<store::GradeChange> changes;
  std::vector<std::string> origin, notWritten, differ;
  std::map<int64_t, std::string> names;
  int booksFound = 0;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (match[i] < 0) {
      names[groups[i]->Id] = GroupWords(*fresh[i]);
      continue;
    }
    const GradeBook& book = books[static_cast<size_t>(match[i])].second;
    names[groups[i]->Id] = GroupWords(book);
    ++booksFound;
    for (std::string& o : OtherOrigin(file, book)) origin.push_back(std::move(o));
    for (store::GradeChange& c : ChangesOfBook(file, *groups[i], book, &notWritten)) changes.push_back(std::move(c));
    for (std::string& d : DifferingGrades(book)) differ.push_back(std::move(d));
  }
  if (booksFound == 0) Refuse(z, Cp("Zu den Lerngruppen der Notendatei gibt es kein Notenbuch:"), Cp("erst einlesen."));
  const SchoolTime now = SchoolTimeNow();
  // Another school's or teacher's file and what will not be written first.
  std::vector<std::string> checks = origin;
  checks.insert(checks.end(), notWritten.begin(), notWritten.end());
  for (std::string& c : store::GradeFileChecks(file, changes, now.Year, now.Half, names)) checks.push_back(std::move(c));
  checks.insert(checks.end(), differ.begin(), differ.end());
  const store::GradeFileWrite w = store::WriteGradeFile(file, changes, store::GradeFileStamp(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count()));
  if (!w.Refused.empty()) {
    std::vector<std::string> lines{Cp("Nicht geschrieben, nichts geändert:")};
    lines.insert(lines.end(), w.Refused.begin(), w.Refused.end());
    Notice(z, lines);
    return;
  }
  // Everything still open in one list (scrolled where it is long), a long
  // line going on in the next.
  constexpr size_t kListWidth = 64;
  std::vector<std::string> list;
  for (const std::string& c : checks) {
    std::vector<std::string> parts = WrapAfterLabel("  ", c, kListWidth);
    parts.front().erase(0, 2);  // the lines it goes on in stand indented
    list.insert(list.end(), parts.begin(), parts.end());
  }
  if (!list.empty()) PickFromList(z, 3, 3, Cp(" Vor dem Schreiben der Notendatei "), list, static_cast<int>(kListWidth));
  // Absences and partial grades are values of the file too, but no grades.
  const bool onlyGrades = std::ranges::all_of(changes, [](const store::GradeChange& c) {
    return !c.Absences && !c.UnexcusedAbsences && c.Parts.empty();
  });
  const std::string count = CountWords(w.Changed, onlyGrades);
  const std::string name = Utf8ToCp437(path.filename().string());
  if (Ask(z, count + " in " + name + Cp(" schreiben ? (j/n)")) != Answer::Yes) return;
  store::SaveGradeFile(path, w.Bytes);
  std::vector<std::string> lines;
  if (!TheVault().On()) {
    lines = {Cp("Notendatei geschrieben: ") + name};
  } else {
    // The school's program reads the file plain; ZEVA's copy stays encrypted
    // and now holds what was written.
    WriteFileAtomic(CopyOf(path), TheVault().Seal(w.Bytes));
    lines.push_back(Cp("Notendatei geschrieben, unverschlüsselt für die Schule:"));
    for (std::string& l : PathLines(path)) lines.push_back(std::move(l));
    lines.push_back(Cp("Verschlüsselte Kopie:"));
    for (std::string& l : PathLines(CopyOf(path))) lines.push_back(std::move(l));
  }
  lines.push_back(count + " geschrieben.");
  if (!notWritten.empty()) {
    lines.push_back(Cp("Nicht geschrieben:"));
    for (const std::string& n : notWritten) lines.push_back("  " + n);
  }
  if (TheVault().On()) {
    lines.push_back(Cp("Nach der Abgabe bei der Schule löschen: jetzt oder"));
    lines.push_back(Cp("später (F2, \"Unverschlüsselte Notendatei löschen\")."));
  }
  Notice(z, lines);
  if (TheVault().On()) OfferToDelete(z, path);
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
