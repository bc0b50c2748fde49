// SPDX-License-Identifier: GPL-3.0-or-later
// The grade book's proposal rule: every mark text, every tendency value and
// every rounding rule, checked against figures worked out by hand and against
// a second computation in whole sixtieths (1/4, 3/10 and 1/3 of a grade are
// whole sixtieths), on many generated grade books.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "core/gradebook.h"

namespace zeva::core {
// Failures show a fraction as num/den.
void PrintTo(const Fraction& f, std::ostream* os) { *os << f.num() << "/" << f.den(); }
}  // namespace zeva::core

namespace zeva {
namespace {

// The weight is a share measured against the other categories, not a percentage: 1 beside 1 makes
// 50 % each.
Category Cat(const std::string& name, int weight) {
  Category c;
  c.Name = name;
  c.Weight = weight;
  return c;
}

// The id is what ties a student to the marks: each mark keeps its entries in a map under this key,
// so an entry added for "s1" reaches only the student made with "s1".
BookStudent Stu(const std::string& id, const std::string& last = "", const std::string& first = "") {
  BookStudent s;
  s.Id = id;
  s.LastName = last;
  s.FirstName = first;
  return s;
}

MarkEntry Entry(const std::string& value) {
  MarkEntry e;
  e.Value = value;
  return e;
}

// The value stays empty, so anything that turns entries into numbers has to look at Absent first.
MarkEntry AbsentEntry() {
  MarkEntry e;
  e.Absent = true;
  return e;
}

// Category is a zero-based index into the book's Categories, while half counts from 1 (1 or 2).
// The entries are still empty: a caller adds them before the mark goes into the book.
Mark MarkOf(const std::string& id, int category = 0, int half = 1, int weight = 1) {
  Mark m;
  m.Id = id;
  m.Title = id;
  m.CategoryIndex = category;
  m.Half = half;
  m.Weight = weight;
  return m;
}

// Sets scale, tendency and rounding only. Year and HalfWeight keep their defaults, so a test that
// needs others sets them after this call.
BookRule RuleOf(BookScale scale, TendencyCount t, HalfRounding r = HalfRounding::Teacher) {
  BookRule rule;
  rule.Scale = scale;
  rule.Tendency = t;
  rule.Rounding = r;
  return rule;
}

TEST(GradeBookMarks, EachTextHasItsValueUnderEachTendency) {
  struct Case {
    const char* text;
    TendencyCount tendency;
    int64_t num, den;
  };
  // 1 is the best grade, so a plus lowers the number and a minus raises it: "2-" at a quarter is 2
  // + 1/4 = 9/4, "3+" is 3 - 1/4 = 11/4. A "1+" may fall below 1: 1 - 3/10 = 7/10. Points take the
  // same way round: 1 P. is a 5-, at three tenths 5 + 3/10 = 53/10.
  const Case cases[] = {
      {"2", TendencyCount::Third, 2, 1},       {"2-", TendencyCount::Third, 7, 3},
      {"3+", TendencyCount::Third, 8, 3},      {"2-", TendencyCount::Quarter, 9, 4},
      {"3+", TendencyCount::Quarter, 11, 4},   {"2-", TendencyCount::ThreeTenths, 23, 10},
      {"1+", TendencyCount::ThreeTenths, 7, 10}, {"5-", TendencyCount::Off, 5, 1},
      {"1,5", TendencyCount::Third, 3, 2},     {"2.25", TendencyCount::Quarter, 9, 4},
      {" 4 ", TendencyCount::Third, 4, 1},     {"6", TendencyCount::Third, 6, 1},
      // Notenpunkte in a grade book of grades: the grade with tendency they
      // stand for, so 12 P. is a 2+ and 0 P. a 6.
      {"12 P.", TendencyCount::Third, 5, 3},   {"12P", TendencyCount::Quarter, 7, 4},
      {"10 Pkt.", TendencyCount::Off, 2, 1},   {"0 P.", TendencyCount::Third, 6, 1},
      {"1 P.", TendencyCount::ThreeTenths, 53, 10}, {"15 p", TendencyCount::Third, 2, 3},
  };
  for (const Case& c : cases) {
    const std::optional<MarkValue> v = ReadMark(c.text, RuleOf(BookScale::Grades, c.tendency));
    // ASSERT, not EXPECT: the next line dereferences the optional, which must not happen when the
    // text was refused.
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->Value, Fraction(c.num, c.den)) << c.text;
  }
}

// Grades turn into whole points here, although the rule carries a tendency of a third: 2+ is 12
// and 2- is 10, one point either side of a plain 2.
TEST(GradeBookMarks, PointsBookReadsPointsAndGrades) {
  struct Case {
    const char* text;
    int points;
  };
  const Case cases[] = {{"12", 12}, {"0", 0}, {"15 P.", 15}, {"2+", 12}, {"2-", 10}, {"5-", 1},
                       // a plain whole number is points there
                       {"2", 2}, {"6", 6}};
  for (const Case& c : cases) {
    const std::optional<MarkValue> v = ReadMark(c.text, RuleOf(BookScale::Notenpunkte, TendencyCount::Third));
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->Value, Fraction(c.points)) << c.text;
  }
}

TEST(GradeBookMarks, WhatIsNoMarkIsRefusedWithAMessage) {
  // The list sits close to what is accepted: 6 takes no tendency, decimals outside 1 to 6 fail on
  // both sides (0,9 and 6,5), 2,125 fails where 2.25 passes, 16 P. is one beyond the top, and a
  // bare 12 counts as points only in a book of points.
  const char* grades[] = {"7", "0", "6-", "6+", "1++", "2,125", "6,5", "0,9", "16 P.", "abc", "2 -", "-", "1-2", "12"};
  for (const char* text : grades) {
    std::string why;
    EXPECT_FALSE(ReadMark(text, RuleOf(BookScale::Grades, TendencyCount::Third), &why)) << text;
    EXPECT_NE(why.find("ist keine Note"), std::string::npos) << text;
    // The message must quote the text exactly as it was typed, inner blank included, as in "2 -".
    EXPECT_NE(why.find(std::string("\"") + text), std::string::npos) << text;
  }
  // 1,5 is a good grade in the other kind of book but no number of points, which are whole. The
  // message has to name the range instead of the word for grade.
  for (const char* text : {"16", "1,5", "x", "100"}) {
    std::string why;
    EXPECT_FALSE(ReadMark(text, RuleOf(BookScale::Notenpunkte, TendencyCount::Third), &why)) << text;
    EXPECT_NE(why.find("0 bis 15"), std::string::npos) << text;
  }
}

TEST(GradeBookMarks, StoredInOneForm) {
  EXPECT_EQ(MarkText(" 12p "), "12 P.");
  EXPECT_EQ(MarkText("2.5"), "2,5");
  EXPECT_EQ(MarkText("3+"), "3+");
}

TEST(GradeBookRounding, AMeanAtAHalfFollowsTheRule) {
  struct Case {
    BookScale scale;
    int64_t num, den;
    HalfRounding rule;
    const char* text;
    int grade;
    bool open;
  };
  // The rule decides at the exact half only: 2501/1000 is 3 even under Better, 2499/1000 is 2 even
  // under Worse. Better means the lower number for grades (5/2 gives 2) but the higher for points
  // (21/2 gives 11). At the ends nothing is left open: 1/2 lies between 0 and 1, and 0 is no
  // grade, so the proposal is a plain 1; 13/2 likewise gives 6.
  const Case cases[] = {
      {BookScale::Grades, 5, 2, HalfRounding::Better, "2", 2, false},
      {BookScale::Grades, 5, 2, HalfRounding::Worse, "3", 3, false},
      {BookScale::Grades, 5, 2, HalfRounding::Teacher, "2/3", 2, true},
      {BookScale::Grades, 2501, 1000, HalfRounding::Better, "3", 3, false},
      {BookScale::Grades, 2499, 1000, HalfRounding::Worse, "2", 2, false},
      {BookScale::Grades, 7, 3, HalfRounding::Teacher, "2", 2, false},
      {BookScale::Grades, 1, 2, HalfRounding::Teacher, "1", 1, false},
      {BookScale::Grades, 13, 2, HalfRounding::Teacher, "6", 6, false},
      {BookScale::Notenpunkte, 21, 2, HalfRounding::Better, "11 P. (2)", 11, false},
      {BookScale::Notenpunkte, 21, 2, HalfRounding::Worse, "10 P. (2)", 10, false},
      {BookScale::Notenpunkte, 21, 2, HalfRounding::Teacher, "11/10 P.", 11, true},
      {BookScale::Notenpunkte, 9, 2, HalfRounding::Worse, "4 P. (4)", 4, false},
      {BookScale::Notenpunkte, 1, 3, HalfRounding::Teacher, "0 P. (6)", 0, false},
  };
  for (const Case& c : cases) {
    const Proposal p = ProposalFor(Fraction(c.num, c.den), RuleOf(c.scale, TendencyCount::Third, c.rule));
    EXPECT_EQ(p.Text, c.text) << c.num << "/" << c.den;
    // With an open proposal Grade still holds a number, the better of the two, so Open has to be
    // read along with it.
    EXPECT_EQ(p.Grade, c.grade) << c.num << "/" << c.den;
    EXPECT_EQ(p.Open, c.open) << c.num << "/" << c.den;
  }
}

// A small book worked out by hand: two categories 1:1, a test counting
// double, an absence, and a category without marks in the second half.
GradeBook HandBook(TendencyCount t, HalfRounding r) {
  GradeBook b;
  b.ClassName = "7b";
  b.Subject = "Mathematik";
  b.SchoolYear = "2026/27";
  b.Rule = RuleOf(BookScale::Grades, t, r);
  // Must follow the assignment above, which replaces the whole rule and would put the half weights
  // back to their defaults.
  b.Rule.HalfWeight = {1, 2};
  b.Categories = {Cat("Klassenarbeiten", 1), Cat("Sonstige Mitarbeit", 1)};
  b.Students = {Stu("s1", "Adam", "Ada")};
  auto mark = [&](const char* id, int cat, int half, int weight, MarkEntry e) {
    Mark m = MarkOf(id, cat, half, weight);
    m.Entries["s1"] = e;
    b.Marks.push_back(m);
  };
  mark("KA1", 0, 1, 1, Entry("2-"));
  mark("KA2", 0, 1, 2, Entry("3+"));
  mark("m1", 1, 1, 1, Entry("2"));
  // Fourth mark pushed, so index 3 in Marks; the results name absences by that index, and a mark
  // inserted before it would shift the expected figure.
  mark("m2", 1, 1, 1, AbsentEntry());
  mark("m3", 1, 1, 1, Entry("3"));
  mark("KA3", 0, 2, 1, Entry("4"));
  return b;
}

TEST(GradeBookProposal, WorkedOutByHandForEachTendencyAndRounding) {
  // First half: Klassenarbeiten (2- + 2 x 3+) / 3, Sonstige (2 + 3) / 2 = 5/2;
  // mean of both. Third: (7/3 + 16/3) / 3 = 23/9; (23/9 + 5/2) / 2 = 91/36.
  // Quarter: (9/4 + 11/2) / 3 = 31/12; (31/12 + 5/2) / 2 = 61/24.
  // ThreeTenths: (23/10 + 27/5) / 3 = 77/30; (77/30 + 5/2) / 2 = 38/15.
  // Off: (2 + 6) / 3 = 8/3; (8/3 + 5/2) / 2 = 31/12.
  // Second half: only Klassenarbeiten, 4; Sonstige left out and named.
  // Year 1:2: (first + 2 x 4) / 3.
  struct Case {
    TendencyCount t;
    Fraction first;
  };
  const Case cases[] = {{TendencyCount::Third, Fraction(91, 36)},
                        {TendencyCount::Quarter, Fraction(61, 24)},
                        {TendencyCount::ThreeTenths, Fraction(38, 15)},
                        {TendencyCount::Off, Fraction(31, 12)}};
  for (const Case& c : cases) {
    const GradeBook b = HandBook(c.t, HalfRounding::Teacher);
    const BookResults r(b);
    EXPECT_EQ(r.ProposalOf(0, Period::FirstHalf).Mean, c.first);
    // All four means lie just above 2,5 (the lowest is 91/36, about 2,53), so each rounds to 3 and
    // nothing stays open despite the Teacher rule.
    EXPECT_EQ(r.ProposalOf(0, Period::FirstHalf).Text, "3");
    EXPECT_EQ(r.Of(0, Period::FirstHalf).AbsentMarks, std::vector<int>{3});
    EXPECT_TRUE(r.Of(0, Period::FirstHalf).LeftOutCategories.empty());
    // A category without marks drops out with its weight: the mean is 4 / 1, not 4 / 2.
    EXPECT_EQ(r.ProposalOf(0, Period::SecondHalf).Mean, Fraction(4));
    EXPECT_EQ(r.Of(0, Period::SecondHalf).LeftOutCategories, std::vector<int>{1});
    // The year goes on from the exact mean of the first half, not from its rounded 3: at a third,
    // (91/36 + 8) / 3 = 379/108.
    EXPECT_EQ(r.ProposalOf(0, Period::Year).Mean, (c.first + Fraction(8)) / Fraction(3));
  }
  // All marks of the year: Klassenarbeiten (7/3 + 2 x 8/3 + 4) / 4 = 35/12,
  // Sonstige 5/2: (35/12 + 5/2) / 2 = 65/24.
  GradeBook all = HandBook(TendencyCount::Third, HalfRounding::Teacher);
  all.Rule.Year = YearRule::AllMarks;
  EXPECT_EQ(BookResults(all).ProposalOf(0, Period::Year).Mean, Fraction(65, 24));
}

TEST(GradeBookProposal, BavariasLargeProofsCountDoubleFromTheThird) {
  GradeBook b;
  b.Rule = RuleOf(BookScale::Grades, TendencyCount::Off, HalfRounding::Worse);
  // The test relies on the order inside this preset: category 0 holds the large proofs, category 1
  // the small ones.
  b.Categories = CategoryPresets()[1].Categories;
  b.Students = {Stu("s1")};
  auto mark = [&](int cat, const char* value) {
    Mark m = MarkOf(NewMarkId(b), cat);
    m.Entries["s1"] = Entry(value);
    b.Marks.push_back(m);
  };
  mark(0, "2");
  mark(0, "2");
  mark(1, "4");
  // Two large ones: 1:1, (2 + 4) / 2 = 3.
  EXPECT_EQ(BookResults(b).ProposalOf(0, Period::FirstHalf).Mean, Fraction(3));
  // The third large mark changes the weight of its category from 1 to 2. The results are computed
  // anew from the changed book for the second check.
  mark(0, "2");
  // Three: 2:1, (2 x 2 + 4) / 3 = 8/3.
  EXPECT_EQ(BookResults(b).ProposalOf(0, Period::FirstHalf).Mean, Fraction(8, 3));
}

TEST(GradeBookProposal, TeachersGradeBesideTheProposal) {
  GradeBook b = HandBook(TendencyCount::Third, HalfRounding::Teacher);
  // Slot 0 is the first half, slot 1 the year. The first half's mean 91/36 rounds to 3 and agrees;
  // the year's 379/108, about 3,51, rounds to 4 and so differs from the 2.
  b.Students[0].ReportGrade = {"3", "2"};
  const BookResults r(b);
  EXPECT_EQ(r.TeacherGrade(0, Period::FirstHalf), "3");
  EXPECT_FALSE(r.Differs(0, Period::FirstHalf));
  EXPECT_TRUE(r.Differs(0, Period::Year));
  // An open proposal 2/3 takes either grade.
  GradeBook open;
  // The rule is left at its defaults; the marks 2 and 3 average 5/2, and the expected "2/3" holds
  // only while an exact half is left to the teacher by default.
  open.Categories = {Cat("Noten", 1)};
  open.Students = {Stu("s1")};
  open.Students[0].ReportGrade = {"3", ""};
  for (const char* v : {"2", "3"}) {
    Mark m = MarkOf(NewMarkId(open));
    m.Entries["s1"] = Entry(v);
    open.Marks.push_back(m);
  }
  const BookResults ro(open);
  EXPECT_EQ(ro.ProposalOf(0, Period::FirstHalf).Text, "2/3");
  EXPECT_FALSE(ro.Differs(0, Period::FirstHalf));
  open.Students[0].ReportGrade[0] = "4";
  EXPECT_TRUE(BookResults(open).Differs(0, Period::FirstHalf));
}

TEST(GradeBookProposal, AReportGradeMustBeInTheCatalogue) {
  GradeBook b;
  EXPECT_TRUE(AllowedGrade(b, "1"));
  EXPECT_TRUE(AllowedGrade(b, "6"));
  EXPECT_FALSE(AllowedGrade(b, "7"));
  EXPECT_FALSE(AllowedGrade(b, "2-"));
  // With no list of allowed grades the scale decides, and by exact spelling: 7 points are "7", not
  // "07".
  b.Rule.Scale = BookScale::Notenpunkte;
  EXPECT_TRUE(AllowedGrade(b, "0"));
  EXPECT_TRUE(AllowedGrade(b, "15"));
  EXPECT_FALSE(AllowedGrade(b, "16"));
  EXPECT_FALSE(AllowedGrade(b, "07"));
  // A list of its own replaces the scale's catalogue instead of adding to it: 15 passed a moment
  // ago and is refused now, though the scale is still points.
  b.Allowed = {"1+", "1", "AT"};
  EXPECT_TRUE(AllowedGrade(b, "AT"));
  EXPECT_FALSE(AllowedGrade(b, "15"));
}

// The second computation: every value in whole sixtieths of a grade (or of a
// point), the mean as a quotient of whole numbers, rounded by comparing
// twice the sum with an odd multiple of the weight.
struct Expected {
  bool any = false;
  int64_t sum = 0, weight = 0;  // mean = sum / (60 x weight)
};

// Expects the plain forms the generator writes: whole points, or a grade digit with at most one
// sign, never a decimal or an empty text. "2-" at a third is 120 + 20 = 140, and 140/60 = 7/3.
int64_t Sixtieths(const std::string& v, const BookRule& rule) {
  const int t = rule.Tendency == TendencyCount::Quarter       ? 15
                : rule.Tendency == TendencyCount::ThreeTenths ? 18
                : rule.Tendency == TendencyCount::Third       ? 20
                                                              : 0;
  if (rule.Scale == BookScale::Notenpunkte) return 60 * std::stoi(v);
  const int g = v[0] - '0';
  if (v.size() == 1) return 60 * g;
  return 60 * g + (v[1] == '+' ? -t : t);
}

TEST(GradeBookProposal, GeneratedBooksAgreeWithASecondComputation) {
  // A fixed seed, and plain remainders instead of the library's distributions, give the same books
  // with each standard library. An extra draw anywhere below changes all books after it, and with
  // them the counts checked at the end.
  std::mt19937 random(20261004);
  const char* grades[] = {"1", "1+", "1-", "2+", "2", "2-", "3+", "3", "3-", "4+", "4", "4-", "5+", "5", "5-", "6"};
  int halves = 0, opens = 0;
  for (int round = 0; round < 400; ++round) {
    GradeBook b;
    const BookScale scale = round % 5 == 4 ? BookScale::Notenpunkte : BookScale::Grades;
    // The casts need the enumerators numbered from 0 without gaps, four tendencies and three
    // roundings. Together with the scale, the combinations repeat every 60 rounds.
    b.Rule = RuleOf(scale, static_cast<TendencyCount>(round % 4), static_cast<HalfRounding>((round / 4) % 3));
    b.Rule.Year = round % 2 ? YearRule::AllMarks : YearRule::Halves;
    b.Rule.HalfWeight = {1 + static_cast<int>(random() % 2), 1 + static_cast<int>(random() % 3)};
    const int cats = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < cats; ++c) b.Categories.push_back(Cat("B" + std::to_string(c), 1 + static_cast<int>(random() % 3)));
    const int students = 1 + static_cast<int>(random() % 5);
    for (int s = 0; s < students; ++s) b.Students.push_back(Stu("s" + std::to_string(s)));
    // 0 to 8 marks, so some books have none and must give no proposal at all.
    const int marks = static_cast<int>(random() % 9);
    for (int m = 0; m < marks; ++m) {
      const int cat = static_cast<int>(random() % cats);
      const int half = 1 + static_cast<int>(random() % 2);
      Mark mark = MarkOf("m" + std::to_string(m), cat, half, 1 + static_cast<int>(random() % 2));
      for (int s = 0; s < students; ++s) {
        // Of 20 draws, 19 leaves the student without an entry and 18 makes an absence; the other
        // 18 give a value. Both exceptions must stay out of the mean.
        const unsigned pick = random() % 20;
        if (pick == 19) continue;
        MarkEntry e;
        if (pick == 18) e.Absent = true;
        else if (scale == BookScale::Notenpunkte) e.Value = std::to_string(random() % 16);
        else e.Value = grades[random() % 16];
        mark.Entries["s" + std::to_string(s)] = e;
      }
      b.Marks.push_back(mark);
    }
    const BookResults r(b);
    for (int s = 0; s < students; ++s) {
      // period: 0, 1 (the halves), 2 (the year from all marks)
      auto compute = [&](int period) {
        std::vector<int64_t> sum(static_cast<size_t>(cats), 0), weight(static_cast<size_t>(cats), 0);
        for (const Mark& m : b.Marks) {
          // Period 2 passes this line with marks of both halves.
          if (period < 2 && m.Half != period + 1) continue;
          const auto e = m.Entries.find("s" + std::to_string(s));
          // Neither sum nor weight grows here; adding the weight alone would count the absence as
          // a grade of 0.
          if (e == m.Entries.end() || e->second.Absent) continue;
          sum[static_cast<size_t>(m.CategoryIndex)] += m.Weight * Sixtieths(e->second.Value, b.Rule);
          weight[static_cast<size_t>(m.CategoryIndex)] += m.Weight;
        }
        // Weighted mean of the category means, as one fraction num / den.
        Fraction mean;
        int64_t total = 0;
        for (int c = 0; c < cats; ++c) {
          // Skipped before the division, which would otherwise have a zero denominator; its weight
          // stays out of the total as well.
          if (weight[static_cast<size_t>(c)] == 0) continue;
          // The 60 turns sixtieths back into grades. With 2- once and 3+ twice at a third: 140 + 2
          // x 160 = 460, over 60 x 3 = 180, is 23/9, the figure of the hand-made book.
          mean = mean + Fraction(b.Categories[static_cast<size_t>(c)].Weight * sum[static_cast<size_t>(c)],
                                 60 * weight[static_cast<size_t>(c)]);
          total += b.Categories[static_cast<size_t>(c)].Weight;
        }
        return total == 0 ? std::optional<Fraction>() : std::optional<Fraction>(mean / Fraction(total));
      };
      std::optional<Fraction> means[3] = {compute(0), compute(1), compute(2)};
      // Under this rule the year from all marks, computed above, is replaced by the weighted mean
      // of the halves. A half without marks drops out with its weight, so a single half's mean
      // becomes the year's unchanged.
      if (b.Rule.Year == YearRule::Halves) {
        Fraction sum;
        int64_t w = 0;
        for (int h = 0; h < 2; ++h)
          if (means[h]) { sum = sum + *means[h] * Fraction(b.Rule.HalfWeight[static_cast<size_t>(h)]); w += b.Rule.HalfWeight[static_cast<size_t>(h)]; }
        means[2] = w ? std::optional<Fraction>(sum / Fraction(w)) : std::nullopt;
      }
      for (int p = 0; p < 3; ++p) {
        // Needs Period in the order first half, second half, year, matching the slots of means.
        const Proposal& got = r.ProposalOf(s, static_cast<Period>(p));
        ASSERT_EQ(got.Any, means[p].has_value()) << round;
        if (!means[p]) {
          EXPECT_EQ(got.Text, "-");
          continue;
        }
        EXPECT_EQ(got.Mean, *means[p]) << round;
        // Rounding by whole numbers: twice the numerator against odd
        // multiples of the denominator.
        const int64_t n = means[p]->num(), d = means[p]->den();
        // Whole-number division rounds down here because no mean is negative. For 23/9 lower is 2
        // and twice is 2 x (23 - 18) = 10, more than 9, so 3; for 5/2 twice is 2, equal to the
        // denominator: an exact half.
        const int64_t lower = n / d;
        const int64_t twice = 2 * (n - lower * d);  // 2 x the part above lower, times d
        int expect;
        bool open = false;
        const bool grades = scale == BookScale::Grades;
        if (twice < d) expect = static_cast<int>(lower);
        else if (twice > d) expect = static_cast<int>(lower + 1);
        else {
          ++halves;
          // Better and worse change places between the scales, since a low grade is good and a low
          // number of points is bad.
          const int better = static_cast<int>(grades ? lower : lower + 1);
          const int worse = static_cast<int>(grades ? lower + 1 : lower);
          if (b.Rule.Rounding == HalfRounding::Better) expect = better;
          else if (b.Rule.Rounding == HalfRounding::Worse) expect = worse;
          else { expect = better; open = true; ++opens; }
        }
        expect = std::clamp(expect, grades ? 1 : 0, grades ? 6 : 15);
        EXPECT_EQ(got.Grade, expect) << round << " " << n << "/" << d;
        EXPECT_EQ(got.Open, open) << round << " " << n << "/" << d;
      }
    }
  }
  // The generated books meet means at an exact half, open ones included.
  EXPECT_GT(halves, 10);
  // Only halves under the Teacher rule count here. Without a lower bound on both counters the
  // branch for exact halves could go unvisited and the test would still pass.
  EXPECT_GT(opens, 3);
}

TEST(GradeBookRule, InWordsOnEveryProposal) {
  GradeBook b = HandBook(TendencyCount::Quarter, HalfRounding::Better);
  std::string words;
  for (const std::string& line : RuleInWords(b, 60)) {
    // The lines are in code page 437, one byte a character, so size() is the width in columns. In
    // UTF-8 the ± alone would take two bytes, hence the conversion only after joining.
    EXPECT_LE(line.size(), 60u);
    words += line + " ";
  }
  EXPECT_EQ(Cp437ToUtf8(words),
            "Klassenarbeiten 50 %, Sonstige Mitarbeit 50 %; Tendenz ±0,25; bei x,5 die bessere "
            "Note; Jahr aus den Halbjahren 1:2 ");
  b.Categories = CategoryPresets()[1].Categories;
  // In a book of points the words about the tendency give way to "Notenpunkte gemittelt", although
  // the rule still holds Quarter.
  b.Rule.Scale = BookScale::Notenpunkte;
  b.Rule.Rounding = HalfRounding::Teacher;
  b.Rule.Year = YearRule::AllMarks;
  words.clear();
  // The blank after each line joins the text again wherever it was broken, so the expected text
  // does not depend on the default width; it also explains the blank at its end.
  for (const std::string& line : RuleInWords(b)) words += line + " ";
  EXPECT_EQ(Cp437ToUtf8(words),
            "Große Leistungsnachweise Gewicht 2 (bei höchstens 2 Noten 1), Kleine Leistungsnachweise "
            "Gewicht 1; Notenpunkte gemittelt; bei x,5 entscheidet die Lehrkraft; Jahr aus allen Noten des Jahres ");
}

}  // namespace
}  // namespace zeva
