// SPDX-License-Identifier: GPL-3.0-or-later
// A half-year of a class in the grade book, from the title screen: 27
// students, three tests taken from their files (whole grades, with
// tendencies, one counting double), 30 oral marks and two absences typed
// in the grid, a student who left and one who joined; the conference list's
// CSV compared, for every tendency value and rounding rule, with a
// computation of its own; the teacher's grade differing and marked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/fileio.h"
#include "core/gradebook.h"
#include "core/results.h"
#include "gradebook/book_file.h"
#include "harness.h"
#include "shell/shell.h"
#include "store/exam_file_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

// A fraction of its own, apart from the program's.
struct Q {
  long long n = 0, d = 1;
  Q(long long num = 0, long long den = 1) : n(num), d(den) {
    if (d < 0) n = -n, d = -d;
    const long long g = std::gcd(n < 0 ? -n : n, d);
    if (g > 1) n /= g, d /= g;
  }
  friend Q operator+(Q a, Q b) { return Q(a.n * b.d + b.n * a.d, a.d * b.d); }
  friend Q operator-(Q a, Q b) { return Q(a.n * b.d - b.n * a.d, a.d * b.d); }
  friend Q operator*(Q a, Q b) { return Q(a.n * b.n, a.d * b.d); }
  friend Q operator/(Q a, Q b) { return Q(a.n * b.d, a.d * b.n); }
  friend bool operator==(Q a, Q b) { return a.n == b.n && a.d == b.d; }
  long long Floor() const { return n >= 0 ? n / d : -((-n + d - 1) / d); }
};

// "2,33": two decimals, an exact half up.
std::string TwoDecimals(Q q) {
  const long long v = (q * Q(100) + Q(1, 2)).Floor();
  std::string frac = std::to_string(v % 100);
  if (frac.size() < 2) frac.insert(0, "0");
  return std::to_string(v / 100) + "," + frac;
}

// The value of a mark as a teacher reads it: "2", "2+", "2-", "1,5".
Q ValueOf(const std::string& mark, Q tendency) {
  if (mark.size() == 3 && mark[1] == ',') return Q(mark[0] - '0') + Q(mark[2] - '0', 10);
  Q v(mark[0] - '0');
  if (mark.size() == 2 && mark[1] == '+') v = v - tendency;
  if (mark.size() == 2 && mark[1] == '-') v = v + tendency;
  return v;
}

const char* const kNames[27][2] = {
    {"Albers", "Anna"},   {"Bäcker", "Ben"},    {"Çelik", "Can"},    {"Dietz", "Dana"},  {"Eßer", "Emil"},
    {"Fuchs", "Frieda"},  {"Groß", "Greta"},    {"Hahn", "Hugo"},    {"Illing", "Ida"},   {"Jung", "Jonas"},
    {"König", "Klara"},   {"Lang", "Lukas"},    {"Maier", "Mia"},    {"Nowak", "Noah"},  {"Öztürk", "Ömer"},
    {"Peters", "Paula"},  {"Quast", "Quirin"},  {"Roth", "Rosa"},    {"Schulz", "Sven"}, {"Thiel", "Tara"},
    {"Ulrich", "Uwe"},    {"Vogel", "Vera"},    {"Weber", "Wim"},    {"Xander", "Xaver"}, {"Yilmaz", "Yara"},
    {"Zimmer", "Zoe"},    {"Brandt", "Lea"}};

// A test of one task of 40 points (limits 92/81/67/50/30 %) for the
// students given by index (27: the one who joined), each with points.
Exam ClassTest(const char* name, GradingSystem system, const std::vector<std::pair<int, int>>& points) {
  Exam t;
  t.TestName = name;
  t.TestDate = "01.10.26";
  t.ClassName = "7b";
  t.TaskCount() = 1;
  t.ColumnCount() = 1;
  const int16_t limits[] = {92, 81, 67, 50, 30};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = limits[g - 1];
  t.MaxPoints(1) = 40;
  t.TotalPoints = 40;
  t.Grading = system;
  for (const auto& [who, p] : points) {
    Student s;
    s.LastName = who == 27 ? Utf8ToCp437("Neumann") : Utf8ToCp437(kNames[who][0]);
    s.FirstName = who == 27 ? Utf8ToCp437("Nora") : Utf8ToCp437(kNames[who][1]);
    AddStudent(t, s);
    SetPoint(t, t.StudentCount, 1, Tenths(p * 10));
  }
  return t;
}

// The grades a test gives, by the book's student index, as the test
// itself (its own results) states them.
std::map<int, std::string> GradesOf(const Exam& t, const std::vector<std::pair<int, int>>& points) {
  const Results r(t);
  std::map<int, std::string> grades;
  for (int s = 1; s <= t.StudentCount; ++s) grades[points[static_cast<size_t>(s - 1)].first] = Cp437ToUtf8(r.GradeText(s));
  return grades;
}

// The CSV's rows of students, by their number, each split at ";".
std::map<int, std::vector<std::string>> StudentRows(const std::string& csv) {
  std::map<int, std::vector<std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("Nr;")) {
      inTable = true;
      continue;
    }
    if (!inTable || line.empty()) continue;
    std::vector<std::string> f;
    std::string field;
    std::istringstream fields(line);
    while (std::getline(fields, field, ';')) f.push_back(field);
    if (line.back() == ';') f.emplace_back();
    rows[std::stoi(f[0])] = f;
  }
  return rows;
}

// A grade as the CSV writes it: "=""2""" unquoted once.
std::string GradeCell(const std::string& field) {
  if (field.size() < 7 || !field.starts_with("\"=\"\"") || !field.ends_with("\"\"\"")) return "not a text formula: " + field;
  return field.substr(4, field.size() - 7);
}

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void ReadTest(Harness& h, int line, bool giveUp) {
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter});
  for (int i = 1; i < line; ++i) h.Keys({ui::kKeyDown});
  h.Keys({ui::kKeyEnter});
  if (giveUp) h.Keys({testing::kKeyJa});
}

TEST(GradeBookYear, AHalfYearOfAClassFromTheTitleScreen) {
  Harness h;
  testing::ShipSettings(h);
  // The tests: points out of 40 chosen so that whole grades, tendencies and
  // means at an exact half occur.
  std::vector<std::pair<int, int>> ka1, ka2, ka3;
  for (int s = 0; s < 27; ++s) {
    ka1.emplace_back(s, (s * 7 + 11) % 41);
    ka2.emplace_back(s, (s * 13 + 5) % 41);
    if (s != 26) ka3.emplace_back(s, (s * 5 + 17) % 41);  // Brandt has left by then
  }
  ka3.emplace_back(27, 33);  // Neumann joined
  const Exam t1 = ClassTest("KA 1", GradingSystem::Whole, ka1), t2 = ClassTest("KA 2", GradingSystem::Tendency, ka2),
             t3 = ClassTest("KA 3", GradingSystem::Whole, ka3);
  WriteFileAtomic(h.tmp.path() / "ka1.seq", store::ExamFileBytes(t1));
  WriteFileAtomic(h.tmp.path() / "ka2.seq", store::ExamFileBytes(t2));
  WriteFileAtomic(h.tmp.path() / "ka3.seq", store::ExamFileBytes(t3));
  const std::map<int, std::string> g1 = GradesOf(t1, ka1), g2 = GradesOf(t2, ka2), g3 = GradesOf(t3, ka3);

  // KA 1 read, a new book with its 27 students, its grades taken.
  ReadTest(h, 1, false);
  h.Keys({ui::kKeyF2, ui::kKeyEnter});
  for (const char* line : {"7b", "Mathematik", "2026/27", "Frau Jäger"}) {
    h.Type(line);
    h.Keys({ui::kKeyEnter});
  }
  h.Keys({ui::kKeyEnter, testing::kKeyJa});
  h.Type("t");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEsc});
  // KA 2 (tendencies) the same way.
  ReadTest(h, 2, true);
  h.Keys({ui::kKeyF2});
  h.Type("t");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));

  // 30 oral marks and two absences in the grid: "mdl 1" for everyone but
  // two absent, "mdl 2" for the first five.
  const char* const kOral[] = {"2-", "3+", "1,5", "4", "2", "3", "1-", "5+", "2+", "3-"};
  std::map<int, std::string> oral1, oral2;
  h.Keys({ui::kKeyF2});
  h.Type("n");
  h.Keys({ui::kKeyDown, ui::kKeyEnter});
  h.Type("mdl 1");
  h.Keys({ui::kKeyEnter});
  h.Type("05.10.2026");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  for (int s = 0; s < 27; ++s) {
    if (s == 4 || s == 9) {
      h.Type("f");
      continue;
    }
    oral1[s] = kOral[(s * 3) % 10];
    h.Type(oral1[s]);
    h.Keys({ui::kKeyEnter});
  }
  h.Keys({ui::kKeyIns, ui::kKeyDown, ui::kKeyEnter});
  h.Type("mdl 2");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  for (int s = 0; s < 5; ++s) {
    oral2[s] = kOral[(s * 7 + 1) % 10];
    h.Type(oral2[s]);
    h.Keys({ui::kKeyDown});
  }
  ASSERT_EQ(oral1.size() + oral2.size(), 30u);
  // Brandt (the last) leaves.
  h.Keys({ui::kKeyEsc, ui::kKeyPgDn, ui::kKeyPgDn});
  h.Type("a");
  h.Keys({testing::kKeyJa, ui::kKeyEsc});
  // KA 3 counting double; Neumann is asked for and taken as new.
  ReadTest(h, 3, true);
  h.Keys({ui::kKeyF2});
  h.Type("t");
  h.Keys({ui::kKeyEnter});
  h.Type("2");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  // The teacher's grade for Albers.
  h.Type("z");
  h.Type("6");
  h.Keys({ui::kKeyEnter, ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));

  const fs::path bookFile = h.tmp.path() / "7b_Mathematik_2026-27.notenbuch";
  const GradeBook book = gradebook::ReadBook(bookFile);
  ASSERT_EQ(book.Students.size(), 28u);
  EXPECT_TRUE(book.Students[26].Left);
  EXPECT_EQ(book.Students[27].LastName, "Neumann");
  EXPECT_EQ(book.Students[27].JoinedOn, "01.10.26");
  ASSERT_EQ(book.Marks.size(), 5u);
  EXPECT_EQ(book.Marks[4].Weight, 2);

  // The rule's two settings through R: the tendency (item 8) and the
  // rounding at x,5 (item 9) of the list; each CSV compared.
  const size_t presets = CategoryPresets().size();
  auto cycle = [&](size_t item) {
    h.Type("r");
    for (size_t i = 1; i < item; ++i) h.Keys({ui::kKeyDown});
    h.Keys({ui::kKeyEnter, ui::kKeyEsc});
  };
  const fs::path csv = h.tmp.path() / "7b_Mathematik_2026-27.csv";
  // The book starts at 1/3 and "Lehrkraft entscheidet"; each cycles on.
  const std::pair<Q, const char*> tendencies[] = {{Q(1, 3), "1/3"}, {Q(0), "aus"}, {Q(1, 4), "0,25"}, {Q(3, 10), "0,3"}};
  const HalfRounding roundings[] = {HalfRounding::Teacher, HalfRounding::Better, HalfRounding::Worse};
  int halves = 0, compared = 0;
  for (size_t t = 0; t < 4; ++t) {
    const auto& [tendency, tendencyName] = tendencies[t];
    for (size_t r = 0; r < 3; ++r) {
      const HalfRounding rounding = roundings[r];
      // The CSV of the book as it is, then the next setting for the next turn.
      h.Keys({ui::kKeyF2});
      h.Type("c");
      h.Keys({ui::kKeyEnter});
      cycle(presets + 5);                 // the next rounding
      if (r == 2) cycle(presets + 4);     // after the third, the next tendency
      h.Keys({ui::kKeyEsc});
      ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
      const auto rows = StudentRows(FileText(csv));
      ASSERT_EQ(rows.size(), 28u);
      for (int s = 0; s < 28; ++s) {
        SCOPED_TRACE(std::to_string(s) + " tendency " + tendencyName + " rounding " +
                     std::to_string(static_cast<int>(rounding)));
        // Klassenarbeiten: KA 1, KA 2 once, KA 3 twice; Sonstige Mitarbeit
        // the oral marks; 50:50 of those with marks.
        Q ka, kaWeight, so, soWeight;
        for (const auto& [grades, weight] : {std::pair(&g1, 1), std::pair(&g2, 1), std::pair(&g3, 2)}) {
          if (!grades->contains(s)) continue;
          ka = ka + ValueOf(grades->at(s), tendency) * Q(weight);
          kaWeight = kaWeight + Q(weight);
        }
        for (const auto* orals : {&oral1, &oral2})
          if (orals->contains(s)) {
            so = so + ValueOf(orals->at(s), tendency);
            soWeight = soWeight + Q(1);
          }
        const std::vector<std::string>& f = rows.at(s + 1);
        Q mean;
        int categories = 0;
        if (kaWeight.n > 0) {
          EXPECT_EQ(f[3], TwoDecimals(ka / kaWeight));
          mean = mean + ka / kaWeight;
          ++categories;
        } else {
          EXPECT_EQ(f[3], "");
        }
        if (soWeight.n > 0) {
          EXPECT_EQ(f[4], TwoDecimals(so / soWeight));
          mean = mean + so / soWeight;
          ++categories;
        } else {
          EXPECT_EQ(f[4], "");
        }
        mean = mean / Q(categories);
        EXPECT_EQ(f[5], TwoDecimals(mean));
        const long long floor = mean.Floor();
        const Q rest = mean - Q(floor);
        std::string proposal;
        if (rest == Q(1, 2)) {
          ++halves;
          proposal = rounding == HalfRounding::Better  ? std::to_string(floor)
                     : rounding == HalfRounding::Worse ? std::to_string(floor + 1)
                                                       : std::to_string(floor) + "/" + std::to_string(floor + 1);
        } else {
          proposal = std::to_string(rest.n * 2 > rest.d ? floor + 1 : floor);
        }
        EXPECT_EQ(GradeCell(f[6]), proposal);
        EXPECT_EQ(f[9], s == 26 ? "ja" : "");
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 12 * 28);
  // Means at an exact half occurred, so each rounding rule was seen at work.
  EXPECT_GT(halves, 0);

  // Albers: the teacher's 6 beside the proposal, marked on the screen and in
  // the CSV.
  const auto rows = StudentRows(FileText(csv));
  EXPECT_EQ(GradeCell(rows.at(1)[7]), "6");
  EXPECT_EQ(rows.at(1)[8], "ja");
  h.Keys({ui::kKeyF2});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(4).find("Albers, Anna"), std::string::npos) << h.Row(4);
  EXPECT_NE(h.Row(4).find("6   ◄ weicht ab"), std::string::npos) << h.Row(4);
  EXPECT_EQ(h.Row(5).find("weicht ab"), std::string::npos) << h.Row(5);
}

}  // namespace
}  // namespace zeva
