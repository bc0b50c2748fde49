// SPDX-License-Identifier: GPL-3.0-or-later
// The grade book (Notenbuch) of one class, subject and school year: its
// students, the marks of two half-years in categories with weights, the rule
// that makes a proposal for each report grade, and the teacher's own grades.
// Pure values; every mean is an exact fraction. Its texts are UTF-8, as in
// its file, so that no name is lost to the screen's character set; the
// functions that give words for a screen or a printout give CP437.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/layer.h"
#include "core/fraction.h"

namespace zeva::core {

// How the grade book averages: grades 1..6 (tendencies counted as the rule
// says) or Notenpunkte 0..15 (the upper school: points are averaged).
enum class BookScale : uint8_t { Grades, Notenpunkte };

// What a "+" takes off and a "-" adds to a grade in a mean.
enum class TendencyCount : uint8_t { Off, Quarter, ThreeTenths, Third };

// How a mean exactly between two grades is rounded: to the better grade, to
// the worse, or left to the teacher (the proposal names both).
enum class HalfRounding : uint8_t { Better, Worse, Teacher };

// The year's proposal: from the two half-years' means by their weights, or
// from every mark of the year as one period.
enum class YearRule : uint8_t { Halves, AllMarks };

// What a proposal is made for.
enum class Period : uint8_t { FirstHalf, SecondHalf, Year };

struct BookRule {
  BookScale Scale = BookScale::Grades;
  TendencyCount Tendency = TendencyCount::Third;
  HalfRounding Rounding = HalfRounding::Teacher;
  YearRule Year = YearRule::Halves;
  // With Halves: the weights of the first and the second half-year.
  std::array<int, 2> HalfWeight{1, 1};
  bool operator==(const BookRule&) const = default;
};

// A category of marks (Klassenarbeiten, Sonstige Mitarbeit, ...) and its
// weight among the categories. With FewUpTo > 0, a student with at most that
// many marks in it counts the category with FewWeight instead (Bavaria's
// large proofs: 2:1 against the small ones, 1:1 with at most two).
struct Category {
  std::string Name;
  int Weight = 1;
  int FewWeight = 0;
  int FewUpTo = 0;
  std::string Extra;  // fields of the file this program does not know (JSON text)
  bool operator==(const Category&) const = default;
};

// A partial grade that the school's grade file brought for a student (its
// "teilleistungen"): what the file says of it, and the teacher's grade for it,
// which alone is written back.
struct BookPart {
  int64_t Id = 0;         // the file's id of the partial grade
  std::string Kind;       // its kind in words ("Klassenarbeit")
  std::string Date;       // as the file has it ("2026-10-12")
  std::string FileGrade;  // the file's grade on the book's scale, "" for none
  std::string Grade;      // the teacher's grade, "" while she gives none
  std::string Extra;
  bool operator==(const BookPart&) const = default;
};

// What the school's grade file holds for a student and half-year besides the
// report grade: the subject's absences (hours, of which unexcused) and the
// partial grades. The file's values are shown; the teacher's are the ones
// written back, each only where she gave one.
struct FileEntries {
  std::optional<int> FileAbsences, FileUnexcused;  // as the file had them
  std::optional<int> Absences, Unexcused;          // the teacher's
  std::vector<BookPart> Parts;
  std::string Extra;
  bool Empty() const {
    return !FileAbsences && !FileUnexcused && !Absences && !Unexcused && Parts.empty() && Extra.empty();
  }
  bool operator==(const FileEntries&) const = default;
};

struct BookStudent {
  std::string Id;          // this grade book's identity of the student
  std::string ExternalId;  // the school administration's id, when known
  std::string LastName;
  std::string FirstName;
  bool Left = false;       // left the class: her marks stay, shown as left
  std::string LeftOn;      // the date she left, as typed
  std::string JoinedOn;    // the date she joined later, as typed
  // The identities her tests gave her ("kennung" of a test file, 16 hex
  // digits): a test's student is found again by these before the name.
  std::vector<std::string> TestIds;
  // The teacher's report grade of the first half-year and of the year (the
  // second half-year's report), "" while none is given.
  std::array<std::string, 2> ReportGrade;
  // The grade file's absences and partial grades of each half-year.
  std::array<FileEntries, 2> FromFile;
  std::string Extra;
  bool operator==(const BookStudent&) const = default;
};

// A student's entry in a mark: the mark as typed ("2-", "1,5", "12 P."),
// or absent/excused (left out of every mean and named), and a note.
struct MarkEntry {
  std::string Value;
  bool Absent = false;
  std::string Note;
  std::string Extra;
  bool operator==(const MarkEntry&) const = default;
};

// Where a mark taken from a test came from: the file and the test's name,
// so that a test changed later is noticed and offered again.
struct MarkSource {
  std::string File;      // the file name of the test
  std::string TestName;  // the test's name as it stood in it
  // What the test gave when its grades were taken, one text per student
  // ("Müller, Anna: 2-", "Weiß, Jörg: fehlt"): the test read again gives
  // other texts when it was changed since.
  std::vector<std::string> Taken;
  bool operator==(const MarkSource&) const = default;
};

struct Mark {
  std::string Id;
  std::string Title;  // "KA 1", "mündlich"
  std::string Date;   // "12.10.2026"
  int CategoryIndex = 0;  // into GradeBook::Categories
  int Half = 1;           // 1 or 2
  int Weight = 1;         // within its category (a test counting double: 2)
  MarkSource Source;      // empty for a single mark
  std::map<std::string, MarkEntry> Entries;  // by student id
  std::string Extra;
  bool operator==(const Mark&) const = default;
};

// The learning group of the school's grade file a book was made from: the
// group's id in the file, the class's or course's id and the subject's id
// at the school, and the file's school and teacher. A book is matched with
// its group by these, so that two groups of one name stay two books.
struct BookGroup {
  int64_t Id = 0;
  int64_t SchoolId = 0;
  int64_t SubjectId = 0;
  int64_t SchoolNumber = 0;
  std::optional<int64_t> TeacherId;
  std::string Extra;
  bool operator==(const BookGroup&) const = default;
};

struct GradeBook {
  std::string ClassName;   // "7b"
  std::string Subject;     // "Mathematik"
  std::string SchoolYear;  // "2026/27"
  std::string Teacher;
  int CurrentHalf = 1;
  std::optional<BookGroup> FileGroup;  // none for a book typed in by hand
  BookRule Rule;
  std::string RuleExtra;  // fields of the rule this program does not know
  // The grades allowed for a report grade (the school's catalogue); empty:
  // the grades of the scale ("1".."6", or "0".."15").
  std::vector<std::string> Allowed;
  std::vector<Category> Categories;
  std::vector<BookStudent> Students;
  std::vector<Mark> Marks;
  std::string Extra;
  bool operator==(const GradeBook&) const = default;
};

// "7b Mathematik 2026/27".
std::string BookTitle(const GradeBook& book);

// A new identity for a student or a mark of the book: "s1", "s2", ... or
// "m1", ..., the first not yet taken.
std::string NewStudentId(const GradeBook& book);
std::string NewMarkId(const GradeBook& book);

// The student with id, nullptr when there is none.
const BookStudent* FindStudent(const GradeBook& book, const std::string& id);

// A mark's value on the book's scale: a grade (1..6, tendencies counted by
// the rule) or Notenpunkte (0..15).
struct MarkValue {
  Fraction Value;
};

// Reads a mark as typed: "2", "2-", "3+", "1,5", "2.25", "12 P." (also "12P",
// "12 Pkt."); in a Notenpunkte book a plain whole number is points. Nothing
// when it is not a mark of the scale; then why holds the message (CP437).
std::optional<MarkValue> ReadMark(const std::string& text, const BookRule& rule, std::string* why = nullptr);

// The normal form a typed mark is stored in ("2-", "1,5", "12 P.").
std::string MarkText(const std::string& typed);

// The value a tendency counts, as a fraction: 1/4, 3/10, 1/3 or 0.
Fraction TendencyFraction(TendencyCount t);

// The proposal for one student and period.
struct Proposal {
  bool Any = false;        // false: no mark to make one from
  Fraction Mean;           // the weighted mean on the book's scale
  int Grade = 0;           // grades: 1..6; Notenpunkte: 0..15
  bool Open = false;       // exactly between two: the teacher decides
  int Other = 0;           // with Open: the other grade (the worse one)
  // "2", "2/3" (open), "11 P. (2)", "-" without marks.
  std::string Text;
};

// Per student and period: the mean of each category (nothing for a category
// without a mark of hers), the categories left out, the marks she missed.
struct StudentPeriod {
  std::vector<std::optional<Fraction>> CategoryMean;
  std::vector<int> CategoryCount;       // her marks counted in each category
  std::vector<int> LeftOutCategories;   // indices of categories without a mark
  std::vector<int> AbsentMarks;         // indices into GradeBook::Marks
  Proposal Result;
};

// Everything derived from a grade book: every mean and proposal, read by
// every screen, printout and export.
class BookResults {
 public:
  explicit BookResults(const GradeBook& book);

  int StudentCount() const { return static_cast<int>(periods_.size()); }
  const StudentPeriod& Of(int student, Period p) const;
  const Proposal& ProposalOf(int student, Period p) const { return Of(student, p).Result; }
  // The teacher's grade for the period ("" when none is given or for the
  // second half alone) and whether it differs from the proposal.
  std::string TeacherGrade(int student, Period p) const;
  bool Differs(int student, Period p) const;
  // A mark's value of the student, nothing when absent, empty or unreadable.
  std::optional<Fraction> ValueOf(int mark, int student) const;
  // Marks whose texts are no mark of the scale (kept, never counted).
  const std::vector<std::pair<int, int>>& Unreadable() const { return unreadable_; }

 private:
  const GradeBook* book_;
  std::vector<std::array<StudentPeriod, 3>> periods_;
  std::vector<std::vector<std::optional<Fraction>>> values_;  // [mark][student]
  std::vector<std::pair<int, int>> unreadable_;               // (mark, student)
};

// The rounding of a mean to a proposal under the rule.
Proposal ProposalFor(Fraction mean, const BookRule& rule);

// The grade a number of Notenpunkte belongs to.
int GradeOfPoints(int points);

// Whether a report grade may be given: in the book's catalogue, or a grade of
// the scale when it has none.
bool AllowedGrade(const GradeBook& book, const std::string& grade);

// The rule in words (CP437), e.g. "Klassenarbeiten 50 %, Sonstige Mitarbeit
// 50 %; Tendenz +/-0,25; Mittel bei x,5: Lehrkraft entscheidet; Jahr:
// Halbjahre 1:2". Lines of at most width characters.
std::vector<std::string> RuleInWords(const GradeBook& book, int width = 76);
std::string TendencyWords(TendencyCount t);
std::string RoundingWords(HalfRounding r);
std::string YearWords(const BookRule& rule);
std::string CategoryWords(const GradeBook& book);

// The presets for the categories and weights, each with its words.
struct CategoryPreset {
  std::string Name;   // CP437
  std::string Words;  // CP437
  BookScale Scale;
  std::vector<Category> Categories;
};
const std::vector<CategoryPreset>& CategoryPresets();

}  // namespace zeva::core
