// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/gradebook.h"

#include <algorithm>
#include <cctype>

#include "base/cp437.h"

namespace zeva::core {

namespace {

// Turns typed marks into exact fractions and weighs them into a proposed grade for each student
// and period. ReadMark interprets a text under the book's rule, the BookResults constructor
// averages the values by category and ProposalFor rounds the outcome. All results are computed
// once in that constructor, and the accessors look them up. BookResults keeps a pointer to the
// book, so the book must outlive it, and a changed book needs a new BookResults. The remaining
// functions put rules and grades into words, in CP437 for display.
std::string Trim(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return text.substr(a, b - a);
}

// Empty text is no number, so std::stoi after this test has at least one digit; callers bound the
// length themselves.
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The points of "12 P.", "12P", "12 Pkt.", "12 Punkte"; -1 when text is none.
int PointsOf(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // At most two digits are taken, which still lets 99 through; ReadMark holds the limit of 15.
  if (i == 0 || i > 2) return -1;
  std::string rest = Trim(text.substr(i));
  std::string folded;
  for (char c : rest) folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A unit is required: a bare "12" gives -1 here and is left to the later readings in ReadMark.
  if (folded != "p" && folded != "p." && folded != "pkt" && folded != "pkt." && folded != "punkte") return -1;
  return std::stoi(text.substr(0, i));
}

// The sign follows the number, not the quality: 2+ is better than 2 and therefore smaller, so its
// sign is -1.
struct GradeWithSign {
  int grade = 0;
  int sign = 0;  // -1 for "+", +1 for "-"
};

// "2", "2+", "2-": the grade and its tendency; grade 0 when text is none.
GradeWithSign SignedGrade(const std::string& text) {
  // Each early return hands back grade 0, which ReadMark takes as refused.
  GradeWithSign g;
  if (text.empty() || text.size() > 2 || text[0] < '1' || text[0] > '6') return g;
  if (text.size() == 2 && text[1] != '+' && text[1] != '-') return g;
  const int grade = text[0] - '0';
  const int sign = text.size() == 1 ? 0 : text[1] == '+' ? -1 : 1;
  // 6 has no tendency.
  if (grade == 6 && sign != 0) return g;
  g.grade = grade;
  g.sign = sign;
  return g;
}

// Notenpunkte to the grade with tendency they stand for: 12 is 2+, 11 is 2,
// 10 is 2-, 0 is 6.
GradeWithSign SignedGradeOfPoints(int points) {
  if (points == 0) return {6, 0};
  const int grade = GradeOfPoints(points);
  // The middle of the three points of a grade: 14 for 1, 11 for 2, down to 2 for 5. With 12 points
  // the grade is 2 and 12 lies above 11, so it is 2+.
  const int middle = 17 - 3 * grade;
  return {grade, points > middle ? -1 : points < middle ? 1 : 0};
}

int PointsOfSignedGrade(GradeWithSign g) {
  // The formula would give -1 for a 6, which stands for 0 points alone.
  if (g.grade == 6) return 0;
  // The reverse of SignedGradeOfPoints: 2+ is 17 - 6 + 1 = 12, 2- is 17 - 6 - 1 = 10.
  return 17 - 3 * g.grade - g.sign;
}

// A decimal grade "1,5", "2.25": 1..6 with at most two decimals; nothing else.
std::optional<Fraction> DecimalGrade(const std::string& text) {
  const size_t mark = text.find_first_of(".,");
  if (mark == std::string::npos) return std::nullopt;
  // A second mark, as in "1,5,0", lands in part and fails the digit test.
  const std::string whole = text.substr(0, mark), part = text.substr(mark + 1);
  if (!AllDigits(whole) || whole.size() > 1 || !AllDigits(part) || part.size() > 2) return std::nullopt;
  // The number of digits sets the denominator: "2,5" adds 5/10, "2,05" adds 5/100. As a fraction
  // 2,5 stays exactly on the half that ProposalFor looks for.
  int64_t den = part.size() == 1 ? 10 : 100;
  const Fraction value = Fraction(std::stoi(whole)) + Fraction(std::stoi(part), den);
  // One digit before the mark still allows "0,7" and "6,5"; both are refused here.
  if (value < Fraction(1) || value > Fraction(6)) return std::nullopt;
  return value;
}

// The message names forms that suit the book's scale, so a change of what ReadMark accepts needs a
// change here too.
std::string Refusal(const std::string& text, const BookRule& rule) {
  const std::string shown = Utf8ToCp437(text.size() > 12 ? text.substr(0, 12) : text);
  if (rule.Scale == BookScale::Notenpunkte)
    return "\"" + shown + "\" ist keine Note: 0 bis 15 Punkte, 2+, 2- oder 2 !";
  return "\"" + shown + "\" ist keine Note: 1 bis 6, 2+, 2-, 1,5 oder 12 P. !";
}

// "50", "33,3": a percentage with one decimal at most, ",0" left out.
std::string Percent(Fraction share) {
  std::string text = (share * Fraction(100)).Decimal(1);
  // 1/2 comes as "50,0" and is shown as "50"; 1/3 stays "33,3".
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ",0") == 0) text.resize(text.size() - 2);
  return text;
}

// In a Notenpunkte book the number is a count of points, and the grade it stands for follows in
// brackets: 12 becomes "12 P. (2)".
std::string GradeNumberText(int grade, const BookRule& rule) {
  if (rule.Scale == BookScale::Notenpunkte)
    return std::to_string(grade) + " P. (" + std::to_string(GradeOfPoints(grade)) + ")";
  return std::to_string(grade);
}

}  // namespace

std::string BookTitle(const GradeBook& book) {
  std::string title;
  for (const std::string* part : {&book.ClassName, &book.Subject, &book.SchoolYear}) {
    if (part->empty()) continue;
    // The blank goes in only once something precedes it, so an empty part leaves no double blank.
    if (!title.empty()) title += ' ';
    title += *part;
  }
  return title;
}

namespace {

template <typename List, typename IdOf>
std::string NewId(const List& list, char prefix, IdOf idOf) {
  // The search starts past the size of the list and goes up until an id is free: with s1 and s3
  // present it tries s3, then returns s4. It ends because the list holds finitely many ids.
  for (size_t n = list.size() + 1;; ++n) {
    const std::string id = prefix + std::to_string(n);
    if (std::none_of(list.begin(), list.end(), [&](const auto& e) { return idOf(e) == id; })) return id;
  }
}

}  // namespace

// The id is unique among the present students only. Mark entries are found by this id, so entries
// of a removed student must not stay behind when the id is given again.
std::string NewStudentId(const GradeBook& book) {
  return NewId(book.Students, 's', [](const BookStudent& s) { return s.Id; });
}

std::string NewMarkId(const GradeBook& book) {
  return NewId(book.Marks, 'm', [](const Mark& m) { return m.Id; });
}

// The pointer leads into the book's own list and is null for an unknown id; do not keep it across
// a change of that list.
const BookStudent* FindStudent(const GradeBook& book, const std::string& id) {
  for (const BookStudent& s : book.Students)
    if (s.Id == id) return &s;
  return nullptr;
}

int GradeOfPoints(int points) {
  if (points <= 0) return 6;
  if (points > 15) return 1;
  // Whole-number division puts three points on each grade: 13 to 15 give 5, so grade 1; 10 to 12
  // give 4, so grade 2; 1 to 3 give 1, so grade 5. Beyond 15 it would reach 0, hence the test
  // above.
  return 6 - (points + 2) / 3;
}

// A third has no finite decimal, so fractions are needed to keep means exact. The default of 0
// makes 2+ count the same as 2.
Fraction TendencyFraction(TendencyCount t) {
  switch (t) {
    case TendencyCount::Quarter: return Fraction(1, 4);
    case TendencyCount::ThreeTenths: return Fraction(3, 10);
    case TendencyCount::Third: return Fraction(1, 3);
    default: return Fraction(0);
  }
}

std::string MarkText(const std::string& typed) {
  std::string text = Trim(typed);
  // Points are tried before the dots are replaced, because "12 P." has a dot of its own. Neither
  // range nor scale is checked here: "20p" becomes "20 P." and is refused only by ReadMark.
  const int points = PointsOf(text);
  if (points >= 0) return std::to_string(points) + " P.";
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// Tries the forms in a fixed order: points with a unit, bare numbers in a Notenpunkte book,
// decimals, then grades with a sign. The order decides the meaning: in a Notenpunkte book "2" is 2
// points, while "2+" is 12. The reason for a refusal goes to why, which may be null.
std::optional<MarkValue> ReadMark(const std::string& typed, const BookRule& rule, std::string* why) {
  const std::string text = Trim(typed);
  auto refuse = [&]() -> std::optional<MarkValue> {
    if (why) *why = Refusal(text, rule);
    return std::nullopt;
  };
  GradeWithSign g;
  const int points = PointsOf(text);
  if (points >= 0) {
    if (points > 15) return refuse();
    if (rule.Scale == BookScale::Notenpunkte) return MarkValue{Fraction(points)};
    // In a grades book points become a grade with its sign and go on to the last line: "12 P." is
    // 2+, which is 7/4 with a tendency of a quarter.
    g = SignedGradeOfPoints(points);
  } else if (rule.Scale == BookScale::Notenpunkte && AllDigits(text) && text.size() <= 2) {
    const int n = std::stoi(text);
    // Two digits allow up to 99; three or more do not come here and are refused as signed grades
    // below.
    if (n > 15) return refuse();
    return MarkValue{Fraction(n)};
  } else if (const std::optional<Fraction> decimal = DecimalGrade(text)) {
    // A decimal is a grade; in a Notenpunkte book it is not a mark.
    if (rule.Scale == BookScale::Notenpunkte) return refuse();
    // A decimal is taken as it stands, without a tendency.
    return MarkValue{*decimal};
  } else {
    g = SignedGrade(text);
    if (g.grade == 0) return refuse();
    if (rule.Scale == BookScale::Notenpunkte) return MarkValue{Fraction(PointsOfSignedGrade(g))};
  }
  // Reached only with the grades scale. 2- with three tenths is 2 + 3/10 = 23/10. A 1+ falls below
  // 1, to 3/4 with a quarter, and counts so in the mean.
  return MarkValue{Fraction(g.grade) + Fraction(g.sign) * TendencyFraction(rule.Tendency)};
}

// Splits the mean into its floor and the rest and compares the rest with 1/2 exactly. 12/5 becomes
// 2 and 13/5 becomes 3; only 5/2 itself depends on the rounding rule. Where that rule leaves the
// choice to the teacher, the proposal stays open with both numbers.
Proposal ProposalFor(Fraction mean, const BookRule& rule) {
  Proposal p;
  // The year rule and Differs go by this flag to tell a computed proposal from a missing one.
  p.Any = true;
  p.Mean = mean;
  const int64_t floor = mean.Floor();
  const Fraction rest = mean - Fraction(floor);
  const bool grades = rule.Scale == BookScale::Grades;
  const int lo = grades ? 1 : 0, hi = grades ? 6 : 15;
  // Keeps the result on the scale for any mean passed in, 1..6 for grades and 0..15 for points.
  auto clamp = [&](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, lo, hi)); };
  int64_t value = floor;
  if (rest > Fraction(1, 2)) {
    value = floor + 1;
  } else if (rest == Fraction(1, 2)) {
    // With grades the smaller number is the better grade; with points the
    // larger.
    const int64_t better = grades ? floor : floor + 1;
    const int64_t worse = grades ? floor + 1 : floor;
    if (rule.Rounding == HalfRounding::Better) value = better;
    else if (rule.Rounding == HalfRounding::Worse) value = worse;
    else {
      // An open proposal holds the better number in Grade and the worse in Other: 5/2 reads "2/3",
      // 25/2 in points reads "13/12 P.".
      p.Open = true;
      value = better;
      p.Other = clamp(worse);
    }
  }
  p.Grade = clamp(value);
  // At the edge of the scale both choices can be clamped to one number: a mean of 1/2 in grades
  // gives 1 and 1, which leaves nothing to decide.
  if (p.Open && p.Other == p.Grade) p.Open = false;
  if (p.Open) {
    p.Text = grades ? std::to_string(p.Grade) + "/" + std::to_string(p.Other)
                    : std::to_string(p.Grade) + "/" + std::to_string(p.Other) + " P.";
  } else {
    p.Text = GradeNumberText(p.Grade, rule);
  }
  return p;
}

bool AllowedGrade(const GradeBook& book, const std::string& grade) {
  // A list of allowed grades replaces the scale's own range entirely, and the text must match an
  // entry exactly.
  if (!book.Allowed.empty()) return std::find(book.Allowed.begin(), book.Allowed.end(), grade) != book.Allowed.end();
  if (!AllDigits(grade) || grade.size() > 2) return false;
  const int n = std::stoi(grade);
  // "05" is refused so that a number has one spelling; a plain "0" passes this line and counts
  // with Notenpunkte.
  if (grade.size() == 2 && grade[0] == '0') return false;
  return book.Rule.Scale == BookScale::Notenpunkte ? n <= 15 : n >= 1 && n <= 6;
}

// First reads each entry into values_, then averages per student and period, so a text is
// interpreted once however many periods use it.
BookResults::BookResults(const GradeBook& book) : book_(&book) {
  const int students = static_cast<int>(book.Students.size());
  const int marks = static_cast<int>(book.Marks.size());
  const int categories = static_cast<int>(book.Categories.size());
  // Indexed by mark, then student; an element stays empty where there is no value to count.
  values_.assign(static_cast<size_t>(marks), std::vector<std::optional<Fraction>>(static_cast<size_t>(students)));
  for (int m = 0; m < marks; ++m) {
    const Mark& mark = book.Marks[static_cast<size_t>(m)];
    for (int s = 0; s < students; ++s) {
      const auto found = mark.Entries.find(book.Students[static_cast<size_t>(s)].Id);
      // A missing, absent or blank entry is not an error; only text that ReadMark refuses is
      // listed as unreadable.
      if (found == mark.Entries.end() || found->second.Absent || Trim(found->second.Value).empty()) continue;
      if (const std::optional<MarkValue> v = ReadMark(found->second.Value, book.Rule))
        values_[static_cast<size_t>(m)][static_cast<size_t>(s)] = v->Value;
      else
        unreadable_.emplace_back(m, s);
    }
  }
  periods_.resize(static_cast<size_t>(students));
  for (int s = 0; s < students; ++s) {
    // The year comes last, and the Halves rule after this loop needs both half-years finished.
    for (Period p : {Period::FirstHalf, Period::SecondHalf, Period::Year}) {
      StudentPeriod& sp = periods_[static_cast<size_t>(s)][static_cast<size_t>(p)];
      std::vector<Fraction> sum(static_cast<size_t>(categories));
      std::vector<int64_t> weight(static_cast<size_t>(categories), 0);
      sp.CategoryCount.assign(static_cast<size_t>(categories), 0);
      for (int m = 0; m < marks; ++m) {
        const Mark& mark = book.Marks[static_cast<size_t>(m)];
        // The year skips neither half, so it takes the marks of both.
        if (p == Period::FirstHalf && mark.Half != 1) continue;
        if (p == Period::SecondHalf && mark.Half != 2) continue;
        // A mark without a valid category or a positive weight is left out altogether, and an
        // absence from it is not listed either.
        if (mark.CategoryIndex < 0 || mark.CategoryIndex >= categories || mark.Weight <= 0) continue;
        const auto found = mark.Entries.find(book.Students[static_cast<size_t>(s)].Id);
        if (found != mark.Entries.end() && found->second.Absent) sp.AbsentMarks.push_back(m);
        const std::optional<Fraction>& v = values_[static_cast<size_t>(m)][static_cast<size_t>(s)];
        // Absent, blank and unreadable entries add neither value nor weight, so they do not pull
        // the mean.
        if (!v) continue;
        const size_t c = static_cast<size_t>(mark.CategoryIndex);
        // A 2 of weight 2 and a 3 of weight 1 sum to 7 over weight 3, a mean of 7/3.
        sum[c] = sum[c] + *v * Fraction(mark.Weight);
        weight[c] += mark.Weight;
        // Counts marks, not their weights, for the comparison with FewUpTo.
        ++sp.CategoryCount[c];
      }
      sp.CategoryMean.resize(static_cast<size_t>(categories));
      Fraction total;
      int64_t totalWeight = 0;
      for (int c = 0; c < categories; ++c) {
        const size_t ci = static_cast<size_t>(c);
        // A category without marks takes no part, and its weight is not counted: with two equal
        // categories and marks in one only, that one's mean is the result. This also avoids a
        // division by 0.
        if (weight[ci] == 0) {
          sp.LeftOutCategories.push_back(c);
          continue;
        }
        sp.CategoryMean[ci] = sum[ci] / Fraction(weight[ci]);
        const Category& cat = book.Categories[ci];
        // With Weight 2, FewWeight 1 and FewUpTo 2, up to two marks give the category weight 1, a
        // third one gives it 2.
        const int w = cat.FewUpTo > 0 && sp.CategoryCount[ci] <= cat.FewUpTo ? cat.FewWeight : cat.Weight;
        // The category's mean is already stored, so it can be shown although it does not count.
        if (w <= 0) continue;
        total = total + *sp.CategoryMean[ci] * Fraction(w);
        totalWeight += w;
      }
      // Rounding happens only here, on the exact mean: categories at 2 and 3 with equal weights
      // give 5/2, a true half.
      if (totalWeight > 0) sp.Result = ProposalFor(total / Fraction(totalWeight), book.Rule);
      else sp.Result.Text = "-";
    }
    // The year from the half-years by their weights, where that is the rule.
    if (book.Rule.Year == YearRule::Halves) {
      // The indexes 0, 1 and 2 rely on the order of the Period values. Only the year's Result is
      // replaced; its category means and counts still come from all marks.
      const Proposal& first = periods_[static_cast<size_t>(s)][0].Result;
      const Proposal& second = periods_[static_cast<size_t>(s)][1].Result;
      const int w1 = std::max(0, book.Rule.HalfWeight[0]), w2 = std::max(0, book.Rule.HalfWeight[1]);
      Fraction total;
      int64_t totalWeight = 0;
      // Uses the unrounded mean of the half-year, not its proposed grade: 5/2 and 3 at 1:1 give
      // 11/4. A half-year without a result leaves the year to the other one.
      if (first.Any && w1 > 0) { total = total + first.Mean * Fraction(w1); totalWeight += w1; }
      if (second.Any && w2 > 0) { total = total + second.Mean * Fraction(w2); totalWeight += w2; }
      Proposal& year = periods_[static_cast<size_t>(s)][2].Result;
      if (totalWeight > 0) year = ProposalFor(total / Fraction(totalWeight), book.Rule);
      else {
        // The loop above may have left a result from all marks, which must not stand under this
        // rule.
        year = Proposal();
        year.Text = "-";
      }
    }
  }
}

const StudentPeriod& BookResults::Of(int student, Period p) const {
  if (student < 0 || student >= StudentCount()) Fail(kErrSubscript);
  return periods_[static_cast<size_t>(student)][static_cast<size_t>(p)];
}

// Empty covers a missing, absent, blank or unreadable entry alike; an index out of range fails.
std::optional<Fraction> BookResults::ValueOf(int mark, int student) const {
  if (mark < 0 || mark >= static_cast<int>(values_.size()) || student < 0 || student >= StudentCount())
    Fail(kErrSubscript);
  return values_[static_cast<size_t>(mark)][static_cast<size_t>(student)];
}

// Read from the book at the time of the call, unlike the computed values. Report grades exist for
// the first half and the year; the second half yields empty text.
std::string BookResults::TeacherGrade(int student, Period p) const {
  if (student < 0 || student >= StudentCount()) Fail(kErrSubscript);
  const BookStudent& s = book_->Students[static_cast<size_t>(student)];
  if (p == Period::FirstHalf) return s.ReportGrade[0];
  if (p == Period::Year) return s.ReportGrade[1];
  return "";
}

bool BookResults::Differs(int student, Period p) const {
  const std::string given = TeacherGrade(student, p);
  const Proposal& proposal = ProposalOf(student, p);
  // Without a given grade or without a proposal there is nothing to compare.
  if (given.empty() || !proposal.Any) return false;
  // Text that is no short number cannot equal a proposal, so it counts as different.
  if (!AllDigits(given) || given.size() > 2) return true;
  const int n = std::stoi(given);
  // An open proposal accepts either of its numbers: against "2/3" neither 2 nor 3 differs, but 4
  // does.
  return n != proposal.Grade && !(proposal.Open && n == proposal.Other);
}

// The figures repeat those of TendencyFraction and have to change with them.
std::string TendencyWords(TendencyCount t) {
  switch (t) {
    case TendencyCount::Quarter: return Utf8ToCp437("Tendenz ±0,25");
    case TendencyCount::ThreeTenths: return Utf8ToCp437("Tendenz ±0,3");
    case TendencyCount::Third: return Utf8ToCp437("Tendenz ±1/3");
    default: return Utf8ToCp437("Tendenz zählt nicht");
  }
}

std::string RoundingWords(HalfRounding r) {
  switch (r) {
    case HalfRounding::Better: return Utf8ToCp437("bei x,5 die bessere Note");
    case HalfRounding::Worse: return Utf8ToCp437("bei x,5 die schlechtere Note");
    // Matches the branch of ProposalFor that leaves the proposal open.
    default: return Utf8ToCp437("bei x,5 entscheidet die Lehrkraft");
  }
}

std::string YearWords(const BookRule& rule) {
  if (rule.Year == YearRule::AllMarks) return Utf8ToCp437("Jahr aus allen Noten des Jahres");
  return Utf8ToCp437("Jahr aus den Halbjahren ") + std::to_string(rule.HalfWeight[0]) + ":" +
         std::to_string(rule.HalfWeight[1]);
}

std::string CategoryWords(const GradeBook& book) {
  int64_t total = 0;
  bool few = false;
  for (const Category& c : book.Categories) {
    total += std::max(0, c.Weight);
    few = few || c.FewUpTo > 0;
  }
  std::string words;
  for (const Category& c : book.Categories) {
    if (!words.empty()) words += ", ";
    words += Utf8ToCp437(c.Name) + " ";
    // Percentages are fixed shares, but a category with FewUpTo changes its weight with the number
    // of marks, so one such category switches the whole text to plain weights. A total of 0 could
    // not be divided by.
    if (few || total == 0) {
      words += Utf8ToCp437("Gewicht ") + std::to_string(c.Weight);
      if (c.FewUpTo > 0)
        words += Utf8ToCp437(" (bei höchstens ") + std::to_string(c.FewUpTo) + " Noten " +
                 std::to_string(c.FewWeight) + ")";
    } else {
      // Weights 2 and 1 read "66,7 %" and "33,3 %".
      words += Percent(Fraction(std::max(0, c.Weight), total)) + " %";
    }
  }
  return words.empty() ? Utf8ToCp437("keine Bereiche") : words;
}

// Joins the rule's parts in a fixed order, separated by semicolons, and breaks them into lines.
// The parts are already CP437, one byte for each character, so sizes are counts of characters.
std::vector<std::string> RuleInWords(const GradeBook& book, int width) {
  std::vector<std::string> parts{CategoryWords(book)};
  // With Notenpunkte a sign is already a point of its own, so no tendency applies.
  if (book.Rule.Scale == BookScale::Notenpunkte) parts.push_back(Utf8ToCp437("Notenpunkte gemittelt"));
  else parts.push_back(TendencyWords(book.Rule.Tendency));
  parts.push_back(RoundingWords(book.Rule.Rounding));
  parts.push_back(YearWords(book.Rule));
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i] + (i + 1 < parts.size() ? ";" : "");
    // Words too long for a line are broken at blanks.
    while (!part.empty()) {
      const size_t room = line.empty() ? static_cast<size_t>(width) : static_cast<size_t>(width) - line.size() - 1;
      if (part.size() <= room) {
        if (!line.empty()) line.append(" ");
        line.append(part);
        part.clear();
        break;
      }
      // The search includes position room itself: a blank there means that the text before it just
      // fits.
      size_t cut = part.rfind(' ', room);
      if (cut == std::string::npos || cut == 0) {
        // No blank fits beside the text already on the line, so that line is closed and the part
        // tried again on an empty one; a word is split only if it fails there too.
        if (!line.empty()) { lines.push_back(line); line.clear(); continue; }
        // The width must be at least 1, or this cut would take nothing off part and the loop would
        // not end.
        cut = room;
      }
      if (!line.empty()) line.append(" ");
      line.append(part, 0, cut);
      lines.push_back(line);
      line.clear();
      // Trimming drops the blank at the break, so the next line does not start with it.
      part = Trim(part.substr(cut));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

namespace {

// The name stays in UTF-8, which CategoryWords converts for display; a FewUpTo of 0 switches the
// rule for few marks off.
Category CategoryOf(const char* utf8, int weight, int fewWeight = 0, int fewUpTo = 0) {
  Category c;
  c.Name = utf8;
  c.Weight = weight;
  c.FewWeight = fewWeight;
  c.FewUpTo = fewUpTo;
  return c;
}

}  // namespace

const std::vector<CategoryPreset>& CategoryPresets() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<CategoryPreset> presets = [] {
    std::vector<CategoryPreset> list;
    list.push_back({Utf8ToCp437("Klassenarbeiten 50 %, Sonstige Mitarbeit 50 %"),
                    Utf8ToCp437("Schriftliche Arbeiten und sonstige Leistungen zählen gleich (NRW, Sek. I)"),
                    BookScale::Grades,
                    {CategoryOf("Klassenarbeiten", 1), CategoryOf("Sonstige Mitarbeit", 1)}});
    // With a mean of 2 in large and 3 in small ones, three large marks give (2 x 2 + 3) / 3 = 7/3,
    // two give (2 + 3) / 2 = 5/2.
    list.push_back({Utf8ToCp437("Große und kleine Leistungsnachweise 2:1"),
                    Utf8ToCp437("Große zählen doppelt, bei höchstens zwei großen 1:1 (Bayern)"),
                    BookScale::Grades,
                    {CategoryOf("Große Leistungsnachweise", 2, 1, 2),
                     CategoryOf("Kleine Leistungsnachweise", 1)}});
    list.push_back({Utf8ToCp437("Klausuren 50 %, Sonstige Mitarbeit 50 % (Notenpunkte)"),
                    Utf8ToCp437("Oberstufe: Klausuren und sonstige Mitarbeit zählen gleich, in Punkten"),
                    BookScale::Notenpunkte,
                    {CategoryOf("Klausuren", 1), CategoryOf("Sonstige Mitarbeit", 1)}});
    // With a single category its weight cancels out, and only the weights of the marks matter.
    list.push_back({Utf8ToCp437("Alle Noten in einem Bereich"),
                    Utf8ToCp437("Jede Note zählt mit ihrem eigenen Gewicht, ohne Bereiche"),
                    BookScale::Grades,
                    {CategoryOf("Noten", 1)}});
    return list;
  }();
  return presets;
}

}  // namespace zeva::core
