// SPDX-License-Identifier: GPL-3.0-or-later
// The basic data of a test: the form, the maximum points, the check box,
// and the task structure kept consistent on every way out.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "every_folder.h"
#include "core/results.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/numtext.h"
#include "eval_fixture.h"
#include "harness.h"
#include "menu_path.h"
#include "shell/shell.h"
#include "entry/basic_data.h"
#include "store/exam_file_format.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Event;

constexpr uint16_t kKeyA = 0x1E61;
constexpr uint16_t kKey9 = 0x0A39;

// Types each text into the next field of a form and ends it with Enter.
void Fields(Harness& h, const std::vector<std::string>& texts) {
  for (const std::string& t : texts) {
    h.Type(t);
    h.Keys({ui::kKeyEnter});
  }
}

// Leaves the four texts as they are and enters the task count and bonus.
void Structure(Harness& h, const std::string& tasks, const std::string& bonus) {
  Fields(h, {"", "", "", "", tasks, bonus});
}

// A test with basic data entered: the maxima of the regular tasks and a bonus.
void SetTest(Exam& t, const std::vector<int>& maxima, int bonus) {
  const int n = static_cast<int>(maxima.size());
  t.TaskCount() = static_cast<int16_t>(n);
  t.BonusPoints() = static_cast<int16_t>(bonus);
  t.ColumnCount() = static_cast<int16_t>(n + (bonus > 0 ? 1 : 0));
  t.TotalPoints = 0;
  for (int i = 1; i <= n; ++i) {
    t.MaxPoints(i) = static_cast<int16_t>(maxima[static_cast<size_t>(i - 1)]);
    t.TotalPoints = static_cast<int16_t>(t.TotalPoints + t.MaxPoints(i));
  }
  if (bonus > 0) t.MaxPoints(n + 1) = static_cast<int16_t>(bonus);
}

// A student with points in columns 1.. (beyond the current columns too).
void AddStudent(Exam& t, const std::vector<double>& points) {
  const int s = ++t.StudentCount;
  t.FirstName[s] = "Vorname" + std::to_string(s);
  t.LastName[s] = "Name" + std::to_string(s);
  for (size_t i = 0; i < points.size(); ++i) t.Points[s][static_cast<int>(i) + 1] = TenthsOf(points[i]);
}

// What must hold whenever the main menu is shown.
void ExpectConsistent(const Exam& t) {
  EXPECT_EQ(t.ColumnCount(), t.TaskCount() + (t.BonusPoints() > 0 ? 1 : 0));
  int total = 0;
  for (int i = 1; i <= t.TaskCount(); ++i) total += t.MaxPoints(i);
  EXPECT_EQ(t.TotalPoints, total);
}

// Runs the sequence with the script; true when it returned by itself with
// every event used.
bool Completes(Harness& h) {
  const bool ranOut = h.Run([&] { BasicData(h.z); });
  return !ranOut && h.dev.remaining() == 0;
}

// The running example: Mathe 3 in 7b, tasks of 10, 8 and 12 points, bonus 4.
void ExampleKeys(Harness& h) {
  Fields(h, {"Mathe 3", "Bruchrechnung", "120324", "7b", "3", "4"});
  Fields(h, {"10", "8", "12"});
}

TEST(BasicData, ExampleCheckBoxAndAcceptedData) {
  Harness h;
  ExampleKeys(h);
  h.Keys({kKeyA});
  ASSERT_TRUE(Completes(h));
  EXPECT_EQ(h.Row(11, 7, 28), "Zur Kontrolle ! [Mathe 3;7b]");
  EXPECT_EQ(h.Row(13, 7, 23), "Aufgabe  1 : 10 Punkte ");
  EXPECT_EQ(h.Row(14, 7, 22), "Aufgabe  2 : 8 Punkte ");
  EXPECT_EQ(h.Row(15, 7, 23), "Aufgabe  3 : 12 Punkte ");
  EXPECT_EQ(h.Row(13, 37, 36), "Auf die Zusatzaufgabe gibt es 4 P.! ");
  EXPECT_EQ(h.Row(14, 37, 29), "Gesamtpunktsumme : 30 Punkte ");
  EXPECT_EQ(h.Row(20, 22, 18), " Alles O.K.       ");
  EXPECT_EQ(h.Row(23, 22, 18), " Fehler b.Eingabe ");
  // The box: yellow on red over rows 10..16, the rest of the screen white on blue.
  EXPECT_EQ(h.Row(10, 4, 1), "╔");
  EXPECT_EQ(h.Row(16, 75, 1), "╝");
  EXPECT_EQ(h.Attr(12, 40), 78);
  EXPECT_EQ(h.Attr(1, 1), 0x1F);
  EXPECT_EQ(h.Attr(18, 40), 0x1F);

  const Exam& t = h.z.exam;
  EXPECT_EQ(t.TestName, "Mathe 3");
  EXPECT_EQ(t.TestTopic, "Bruchrechnung");
  EXPECT_EQ(t.TestDate, "12.03.24");
  EXPECT_EQ(t.ClassName, "7b");
  EXPECT_EQ(t.TaskCount(), 3);
  EXPECT_EQ(t.BonusPoints(), 4);
  EXPECT_EQ(t.ColumnCount(), 4);
  EXPECT_EQ(t.MaxPoints(1), 10);
  EXPECT_EQ(t.MaxPoints(2), 8);
  EXPECT_EQ(t.MaxPoints(3), 12);
  EXPECT_EQ(t.MaxPoints(4), 4);
  EXPECT_EQ(t.TotalPoints, 30);
  EXPECT_EQ(h.dev.beeps(), 0);
}

TEST(BasicData, BasicFormLayout) {
  Harness h;
  h.kit.FieldViewMax = 5;
  h.Type("ABCDEFGHIJKLMNOPQRST");  // a full name field, all of it visible
  ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
  EXPECT_EQ(h.kit.FieldViewMax, 30);
  EXPECT_EQ(h.z.basicData.row, 4);
  EXPECT_EQ(h.z.WinCol, 7);
  EXPECT_EQ(h.Row(4, 7, 1), "╔");
  EXPECT_EQ(h.Row(18, 74, 1), "╝");
  EXPECT_NE(h.Row(4).find("Unterprogramm >Grundgrößen<"), std::string::npos) << h.Row(4);
  const struct {
    int row;
    const char* label;
  } labels[] = {{6, "Name der Arbeit"},  {8, "Thema der Arbeit"}, {10, "Datum der Arbeit"},
                {12, "Name der Klasse"}, {14, "Anzahl Aufgaben"}, {16, "Punkte Zusatz"}};
  for (const auto& l : labels) EXPECT_EQ(h.Row(l.row, 9, static_cast<int>(testing::Cells(l.label))), l.label);
  EXPECT_EQ(h.Row(6, 27, 20), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(h.Row(10, 27, 8), "  .  .  ");
  EXPECT_EQ(h.Row(14, 37, 22), "Insg.max.12 Aufgaben !");
  EXPECT_EQ(h.Attr(2, 2), 0x1F);
}

// A text field of the form takes as many characters as the file keeps;
// a character more beeps and says how many the field takes, right of it,
// and nothing is cut later without a word. A field that is not overfilled
// says nothing.
TEST(BasicData, AFullTextFieldSaysHowMuchItTakes) {
  const struct {
    const char* what;
    int downs;  // Enter from the name field to the field typed into
    const char* typed;
    int row;
    const char* kept;
    const char* notice;  // beside the field, from column 48 (the class's 38)
    int beeps;
  } cases[] = {
      {"topic", 1, "Bruchrechnung und Prozentrechnung", 8, "Bruchrechnung und Pr", "(höchstens 20 Zeichen)", 13},
      {"name", 0, "Klassenarbeit Nummer 3", 6, "Klassenarbeit Nummer", "(höchstens 20 Zeichen)", 2},
      {"class", 3, "Klasse 10b/c", 12, "Klasse 10b", "(höchstens 10 Zeichen)", 2},
      {"a topic that fits", 1, "Bruchrechnung", 8, "Bruchrechnung", "                      ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    testing::ShipSettings(h);
    ChooseItem(h, 1, 1);  // Eingabe / Grundgrößen
    for (int i = 0; i < c.downs; ++i) h.Keys({ui::kKeyEnter});
    h.Type(c.typed);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const std::string kept = c.kept;
    EXPECT_EQ(h.Row(c.row, 27, static_cast<int>(kept.size())), kept);
    const int col = 27 + (c.row == 12 ? 10 : 20) + 1;
    EXPECT_EQ(h.Row(c.row, col, static_cast<int>(testing::Cells(c.notice))), c.notice) << h.Row(c.row);
    EXPECT_EQ(h.dev.beeps(), c.beeps);
  }
}

TEST(BasicData, MaxPointsFormShowsPreviousValues) {
  Harness h;
  SetTest(h.z.exam, {10, 8, 12}, 0);
  h.kit.FieldViewMax = 5;
  Structure(h, "", "");
  ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
  EXPECT_EQ(h.kit.FieldViewMax, 30);
  EXPECT_EQ(h.z.basicData.maxRow, 4);
  EXPECT_NE(h.Row(4).find("Geben Sie bitte die möglichen Punkte ein !"), std::string::npos) << h.Row(4);
  EXPECT_EQ(h.Row(4, 7, 1), "╔");
  EXPECT_EQ(h.Row(12, 7, 1), "╚");  // height: tasks + 6
  for (int t = 1; t <= 3; ++t)
    EXPECT_EQ(h.Row(5 + t, 9, 17), "Punkte für Nr. " + std::to_string(t) + ":");
  EXPECT_EQ(h.Row(6, 32, 3), " 10");
  EXPECT_EQ(h.Row(7, 32, 3), " 8 ");
  EXPECT_EQ(h.Row(8, 32, 3), " 12");
  EXPECT_EQ(h.Row(6, 40, 20), "(bisher  10 Punkte) ");
  EXPECT_EQ(h.Row(7, 40, 19), "(bisher  8 Punkte) ");
  EXPECT_EQ(h.Row(8, 40, 20), "(bisher  12 Punkte) ");
  EXPECT_EQ(h.Row(10, 9, 53), "Bitte keine negativen Werte; halbe Punkte mit Komma !");
}

TEST(BasicData, MaxPointsFormOfANewTestHasNoPreviousValues) {
  Harness h;
  Structure(h, "2", "");
  ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
  EXPECT_EQ(h.Row(6, 32, 3), " 0 ");
  EXPECT_EQ(h.Row(7, 32, 3), " 0 ");
  EXPECT_EQ(h.Row(6).find("bisher"), std::string::npos);
  EXPECT_EQ(h.Row(9, 9, 53), "Bitte keine negativen Werte; halbe Punkte mit Komma !");
}

TEST(BasicData, CheckBoxHeightAndPlace) {
  struct Case {
    int tasks;
    int bonus;
    int top;
    int height;
  };
  const Case cases[] = {{1, 0, 10, 7}, {3, 0, 10, 7}, {4, 2, 9, 8}, {11, 5, 2, 15}, {12, 0, 1, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tasks);
    Harness h;
    Structure(h, std::to_string(c.tasks), c.bonus ? std::to_string(c.bonus) : "");
    for (int t = 1; t <= c.tasks; ++t) Fields(h, {std::to_string(t)});
    ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));  // waits in the check box
    EXPECT_EQ(h.Row(c.top, 4, 1), "╔");
    EXPECT_EQ(h.Row(c.top, 75, 1), "╗");
    EXPECT_EQ(h.Row(16, 4, 1), "╚");
    EXPECT_EQ(h.Row(16, 75, 1), "╝");
    if (c.top > 1) {
      EXPECT_EQ(h.Row(c.top - 1, 4, 1), " ");
    }
    EXPECT_EQ(h.Row(17, 4, 1), " ");
    const std::string last = "Aufgabe " + NumText(c.tasks) + " :" + NumText(c.tasks) + " Punkte";
    EXPECT_EQ(h.Row(c.top + 2 + c.tasks, 7, static_cast<int>(last.size())), last);
    const std::string bonus =
        c.bonus ? "Auf die Zusatzaufgabe gibt es" + NumText(c.bonus) + " P.!" : "Es gibt keine Zusatzaufgabe !";
    EXPECT_EQ(h.Row(13, 37, static_cast<int>(bonus.size())), bonus);
    const std::string total = "Gesamtpunktsumme :" + NumText(c.tasks * (c.tasks + 1) / 2) + " Punkte";
    EXPECT_EQ(h.Row(14, 37, static_cast<int>(total.size())), total);
  }
}

TEST(BasicData, AtMostTwelveColumnsCountingTheBonus) {
  struct Case {
    const char* tasks;
    const char* bonus;
    bool refused;
  };
  const Case cases[] = {
      {"12", "", false}, {"12", "4", true}, {"11", "4", false}, {"13", "", true}, {"999", "99", true}, {"1", "99", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tasks) + "+" + c.bonus);
    Harness h;
    Structure(h, c.tasks, c.bonus);
    if (c.refused) {
      ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
      EXPECT_EQ(h.dev.beeps(), 1);
      // The same form again with the texts as typed.
      EXPECT_NE(h.Row(4).find("Grundgrößen"), std::string::npos);
      EXPECT_EQ(h.Row(14, 27, 3), (std::string(c.tasks) + "   ").substr(0, 3));
      continue;
    }
    const int n = std::stoi(c.tasks);
    for (int t = 1; t <= n; ++t) Fields(h, {"7"});
    h.Keys({kKeyA});
    ASSERT_TRUE(Completes(h));
    EXPECT_EQ(h.dev.beeps(), 0);
    const int bonus = *c.bonus ? std::stoi(c.bonus) : 0;
    EXPECT_EQ(h.z.exam.ColumnCount(), n + (bonus > 0 ? 1 : 0));
    EXPECT_EQ(h.z.exam.TotalPoints, 7 * n);
    if (bonus > 0) {
      EXPECT_EQ(h.z.exam.MaxPoints(n + 1), bonus);
    }
    ExpectConsistent(h.z.exam);
  }
}

TEST(BasicData, RefusedColumnCountCanBeCorrected) {
  Harness h;
  Structure(h, "12", "4");
  Fields(h, {"", "", "", "", "", "0"});  // the same texts, bonus removed
  for (int t = 1; t <= 12; ++t) Fields(h, {"2"});
  h.Keys({kKeyA});
  ASSERT_TRUE(Completes(h));
  EXPECT_EQ(h.dev.beeps(), 1);
  EXPECT_EQ(h.z.exam.ColumnCount(), 12);
  EXPECT_EQ(h.z.exam.BonusPoints(), 0);
  EXPECT_EQ(h.z.exam.TotalPoints, 24);
}

TEST(BasicData, RefusedMaximumKeepsTheValuesConvertedBeforeIt) {
  Harness h;
  SetTest(h.z.exam, {5, 6, 7, 8, 9}, 0);
  Structure(h, "", "");
  Fields(h, {"1", "2", "0", "3", "4"});
  ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
  EXPECT_EQ(h.dev.beeps(), 1);
  // The form again: new values up to the refused one, the old ones after it.
  const char* shown[] = {" 1 ", " 2 ", " 0 ", " 8 ", " 9 "};
  for (int t = 1; t <= 5; ++t) EXPECT_EQ(h.Row(5 + t, 32, 3), shown[t - 1]) << t;
  EXPECT_EQ(h.Row(6, 40, 19), "(bisher  1 Punkte) ");
  EXPECT_EQ(h.Row(8, 40, 19), std::string(19, ' '));
  EXPECT_EQ(h.Row(9, 40, 19), "(bisher  8 Punkte) ");

  // Going on from there stores the corrected value with the kept ones.
  Harness g;
  SetTest(g.z.exam, {5, 6, 7, 8, 9}, 0);
  Structure(g, "", "");
  Fields(g, {"1", "2", "0", "3", "4"});
  Fields(g, {"", "", "5", "", ""});
  g.Keys({kKeyA});
  ASSERT_TRUE(Completes(g));
  const int want[] = {1, 2, 5, 8, 9};
  for (int t = 1; t <= 5; ++t) EXPECT_EQ(g.z.exam.MaxPoints(t), want[t - 1]) << t;
  EXPECT_EQ(g.z.exam.TotalPoints, 25);
  EXPECT_EQ(g.dev.beeps(), 1);
}

TEST(BasicData, FehlerBeiEingabeShowsTheFormWithTheEnteredValues) {
  Harness h;
  ExampleKeys(h);
  h.Keys({kKey9});
  ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
  EXPECT_NE(h.Row(4).find("Grundgrößen"), std::string::npos);
  EXPECT_EQ(h.Row(6, 27, 7), "Mathe 3");
  EXPECT_EQ(h.Row(12, 27, 2), "7b");
  EXPECT_EQ(h.Row(14, 27, 3), " 3 ");
  EXPECT_EQ(h.Row(16, 27, 2), " 4");

  // Another round through the forms, then accepted.
  Harness g;
  ExampleKeys(g);
  g.Keys({kKey9});
  Structure(g, "2", "");
  Fields(g, {"", ""});
  g.Keys({kKeyA});
  ASSERT_TRUE(Completes(g));
  EXPECT_EQ(g.z.exam.ColumnCount(), 3);
  EXPECT_EQ(g.z.exam.TotalPoints, 18);
  EXPECT_EQ(g.Row(13, 37, 36), "Auf die Zusatzaufgabe gibt es 4 P.! ");
}

TEST(BasicData, CheckBoxActsOnlyOnItsTwoKeysAndButtons) {
  const std::vector<Event> ignored = {
      Event::Key(0x1E41),        // "A"
      Event::Key(0x4939),        // 9 on the keypad
      Event::Key(0x0A28),        // "("
      Event::Key(ui::kKeyEnter), Event::Key(ui::kKeyEsc), Event::Key(0x3062),  // "b"
      Event::Down(1, 1),         // nowhere
      Event::Down(12, 40),       // inside the box
      Event::Down(21, 30),       // the shadow under the button
  };
  enum class Then { Wait, Accept, Redo };
  struct Case {
    const char* name;
    std::vector<Event> last;
    Then then;
  };
  const Case cases[] = {
      {"ignored keys", {}, Then::Wait},
      {"key a", {Event::Key(kKeyA)}, Then::Accept},
      {"click Alles O.K.", {Event::Down(20, 30)}, Then::Accept},
      {"key 9", {Event::Key(kKey9)}, Then::Redo},
      {"click Fehler b.Eingabe", {Event::Down(23, 23)}, Then::Redo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    ExampleKeys(h);
    for (const Event& e : ignored) h.dev.Push(e);
    for (const Event& e : c.last) h.dev.Push(e);
    switch (c.then) {
      case Then::Wait:
        ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
        EXPECT_EQ(h.Row(11, 7, 28), "Zur Kontrolle ! [Mathe 3;7b]");
        EXPECT_EQ(h.Row(14, 37, 28), "Gesamtpunktsumme : 30 Punkte");
        break;
      case Then::Accept:
        ASSERT_TRUE(Completes(h));
        EXPECT_EQ(h.z.exam.TotalPoints, 30);
        break;
      case Then::Redo:
        ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
        EXPECT_NE(h.Row(4).find("Grundgrößen"), std::string::npos);
        EXPECT_EQ(h.Row(14, 27, 3), " 3 ");
        break;
    }
  }
}

// The sums follow the accepted columns; a column that becomes the bonus
// column starts at 0 points, and the user is told in the message box.
TEST(BasicData, SumsFollowTheAcceptedColumns) {
  struct Case {
    const char* tasks;
    const char* bonus;
    int columns;
    double sum1, sum2;
    std::vector<double> points1;
    bool asked, told;
  };
  const Case cases[] = {
      {"2", "", 2, 3, 11, {1, 2, 0, 0, 0}, true, false},   // fewer tasks
      {"2", "5", 3, 3, 11, {1, 2, 0, 0, 0}, true, true},   // fewer tasks, a bonus column over task 3
      {"4", "", 4, 10, 26, {1, 2, 3, 4, 0}, false, false},  // unchanged
      {"4", "5", 5, 10, 26, {1, 2, 3, 4, 0}, false, false},  // a bonus column
      {"6", "", 6, 10, 26, {1, 2, 3, 4, 0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tasks) + "+" + c.bonus);
    Harness h;
    Exam& t = h.z.exam;
    SetTest(t, {10, 10, 10, 10}, 0);
    AddStudent(t, {1, 2, 3, 4});
    AddStudent(t, {5, 6, 7, 8});
    Structure(h, c.tasks, c.bonus);
    const int n = std::stoi(c.tasks);
    for (int i = 1; i <= n; ++i) Fields(h, {i > 4 ? "3" : ""});
    h.Keys({kKeyA});
    if (c.asked) h.Type("j");
    if (c.told) {
      ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));  // waits in the notice
      EXPECT_NE(h.Row(7).find(" Die Zusatzaufgabe beginnt bei allen mit 0 P. ! "), std::string::npos) << h.Row(7);
      EXPECT_NE(h.Row(5).find(" ZEVA-Hinweis ! "), std::string::npos) << h.Row(5);
    } else {
      ASSERT_TRUE(Completes(h));
    }
    EXPECT_EQ(t.ColumnCount(), c.columns);
    EXPECT_EQ(Results(t).PointSum(1), c.sum1);
    EXPECT_EQ(Results(t).PointSum(2), c.sum2);
    ExpectConsistent(t);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(t.Points[1][i].value(), c.points1[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(t.StudentCount, 2);
    EXPECT_EQ(t.FirstName[2], "Vorname2");
  }
}

// Fewer tasks remove the points of the tasks that go: the user is asked
// first and told what goes; "n" leads back to the form with the test as it
// was; a task set again later starts at 0 points.
TEST(BasicData, FewerTasksAskBeforeThePointsGo) {
  Harness h;
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Arbeit", {"5", "5", "5", "5", "5", "10"});
  testing::EnterStudent(h, "Anna", {"5", "5", "5", "5", "5", "8,5"});
  testing::EnterStudent(h, "Ben", {"1", "1", "1", "1", "1", "0"});
  testing::EnterStudent(h, "Cleo", {"2", "2", "2", "2", "2", "9"});
  testing::EnterBasicData(h, "Arbeit", {"", "", "", "", ""});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const std::string asked = " Die Punkte von Aufgabe 6 (2 Schüler) werden gelöscht ! (j/n) ";
  EXPECT_NE(h.Row(7).find(asked), std::string::npos) << h.Row(7);
  EXPECT_NE(h.Row(5).find("ZEVA-Rückfrage"), std::string::npos) << h.Row(5);

  // "n": the first form again, the stored test untouched.
  testing::EnterBasicData(h, "Arbeit", {"", "", "", "", ""});
  h.Type("n");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(4).find("Grundgrößen"), std::string::npos) << h.Row(4);
  EXPECT_EQ(h.Row(14, 27, 3), " 5 ");
  EXPECT_EQ(h.z.exam.ColumnCount(), 6);
  EXPECT_EQ(Results(h.z.exam).PointSum(1), 33.5);

  // "j": task 6 and its points are gone.
  testing::EnterBasicData(h, "Arbeit", {"", "", "", "", ""});
  h.Type("j");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.z.exam.ColumnCount(), 5);
  EXPECT_EQ(h.z.exam.TotalPoints, 25);
  EXPECT_EQ(Results(h.z.exam).PointSum(1), 25);

  // Six tasks again: the sixth starts at 0 for everyone, nothing is asked.
  testing::EnterBasicData(h, "Arbeit", {"", "", "", "", "", "10"});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.z.exam.ColumnCount(), 6);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(h.z.exam.Points[s][6], Tenths()) << s;
  EXPECT_EQ(h.Row(7).find("Rückfrage"), std::string::npos);
}

// Everything of the task structure, to compare before and after.
struct Snapshot {
  explicit Snapshot(const Exam& t) : param(t.TestParam), total(t.TotalPoints), points(t.Points) {}
  Bounded<int16_t, 0, 99> param;
  int16_t total;
  Bounded<Bounded<Tenths, 0, 20>, 0, 40> points;
};

void ExpectUnchanged(const Exam& t, const Snapshot& before) {
  for (int i = 0; i <= 99; ++i) EXPECT_EQ(t.TestParam[i], before.param[i]) << "slot " << i;
  EXPECT_EQ(t.TotalPoints, before.total);
  for (int s = 0; s <= 40; ++s)
    for (int c = 0; c <= 20; ++c) EXPECT_EQ(t.Points[s][c], before.points[s][c]) << s << "/" << c;
}

// The example test with two students (one with points in a stale column).
void ExampleTest(Exam& t) {
  t.TestName = "Mathe 3";
  t.ClassName = "7b";
  SetTest(t, {10, 8, 12}, 4);
  AddStudent(t, {9, 7, 11, 2, 6});
  AddStudent(t, {4, 3, 5});
}

TEST(BasicData, NoTasksLeavesTheTaskStructureAsItWas) {
  Harness h;
  ExampleTest(h.z.exam);
  const Snapshot before(h.z.exam);
  Fields(h, {" neu", "", "", "", "0", "7"});
  ASSERT_TRUE(Completes(h));
  ExpectUnchanged(h.z.exam, before);
  ExpectConsistent(h.z.exam);
  EXPECT_EQ(h.dev.beeps(), 0);
  // The texts keep what was typed.
  EXPECT_EQ(h.z.exam.TestName, "Mathe 3 neu");

  Harness fresh;
  Structure(fresh, "0", "5");
  ASSERT_TRUE(Completes(fresh));
  EXPECT_EQ(fresh.z.exam.TaskCount(), 0);
  EXPECT_EQ(fresh.z.exam.BonusPoints(), 0);
  EXPECT_EQ(fresh.z.exam.ColumnCount(), 0);
  EXPECT_EQ(fresh.z.exam.TotalPoints, 0);
}

// F1 anywhere before "Alles O.K." leaves the test as the sequence began
// with it; the check box waiting does not count as accepted.
TEST(BasicData, F1BeforeAcceptingRestoresTheTaskStructure) {
  struct Case {
    const char* name;
    std::function<void(Harness&)> keys;
  };
  const Case cases[] = {
      {"basic form", [](Harness& h) { Fields(h, {"", "", "", "", "5"}); }},
      {"a text typed", [](Harness& h) { Fields(h, {" neu", "", "", "x"}); }},
      {"maximum form", [](Harness& h) {
         Structure(h, "5", "");
         Fields(h, {"3"});
       }},
      {"maximum form after a refusal", [](Harness& h) {
         Structure(h, "2", "");
         Fields(h, {"0", "4"});
       }},
      {"check box", [](Harness& h) {
         Structure(h, "2", "6");
         Fields(h, {"", ""});
       }},
      {"basic form after Fehler b.Eingabe", [](Harness& h) {
         Structure(h, "2", "6");
         Fields(h, {"", ""});
         h.Keys({kKey9});
         Fields(h, {"", "", "", "", "1"});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    ExampleTest(h.z.exam);
    const Snapshot before(h.z.exam);
    c.keys(h);
    h.Keys({ui::kKeyF1});
    EXPECT_THROW(h.Run([&] { BasicData(h.z); }), Restart);
    ExpectUnchanged(h.z.exam, before);
    EXPECT_EQ(h.z.exam.TestName, "Mathe 3");  // the whole draft is dropped
    EXPECT_EQ(h.z.exam.ClassName, "7b");
    ExpectConsistent(h.z.exam);
  }
}

TEST(BasicData, RunTimeErrorWhileAcceptingRestoresTheTaskStructure) {
  Harness h;
  ExampleTest(h.z.exam);
  h.z.exam.StudentCount = 41;  // beyond the rows of Points: error 9 when the sums are formed
  const Snapshot before(h.z.exam);
  Structure(h, "2", "");
  Fields(h, {"", ""});
  h.Keys({kKeyA});
  int code = 0;
  try {
    BasicData(h.z);
  } catch (const RuntimeError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, kErrSubscript);
  ExpectUnchanged(h.z.exam, before);
}

TEST(BasicData, FormsOpenWhereTheyWereLeft) {
  Harness h;
  // Drag the basic-data form by its top border two rows down, three right.
  h.dev.Push(Event::Down(4, 40));
  h.dev.Push(Event::Drag(6, 43));
  h.dev.Push(Event::Up(6, 43));
  Structure(h, "1", "");
  ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));  // waits in the maximum form
  EXPECT_EQ(h.z.basicData.row, 6);
  EXPECT_EQ(h.z.WinCol, 10);
  EXPECT_EQ(h.z.basicData.maxRow, 4);
  EXPECT_EQ(h.Row(4, 10, 1), "╔");  // the maximum form at the new column
  EXPECT_EQ(h.Row(4, 7, 1), " ");

  h.kit.Reset();  // as the title screen does
  h.z.exam.TotalPoints = 0;
  ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
  EXPECT_EQ(h.Row(6, 10, 1), "╔");
  EXPECT_NE(h.Row(6).find("Grundgrößen"), std::string::npos);
  EXPECT_EQ(h.Row(14, 12, 15), "Name der Klasse");
}

TEST(BasicData, AFormerBonusColumnStartsAsATaskWithoutPoints) {
  // Through the menu: 2 tasks of 5 and a bonus of 3, a student with 5, 5
  // and 3 bonus points; then the basic data changed to 3 tasks without
  // bonus.
  Harness h;
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Arbeit", {"5", "5"}, 3);
  testing::EnterStudent(h, "Anna", {"5", "5", "3"});
  testing::ChooseItem(h, 1, 1);
  Fields(h, {"", "", "", "", "3", "0"});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // The maxima form: task 3 is asked afresh, not offered the bonus's 3.
  EXPECT_EQ(h.Row(6, 40, 18), "(bisher  5 Punkte)");
  EXPECT_EQ(h.Row(8, 9, 26), "Punkte für Nr. 3:       0 ");
  EXPECT_EQ(h.Row(8, 40, 18), std::string(18, ' '));

  testing::EnterBasicData(h, "Arbeit", {"5", "5", "4"});
  h.Type("j");  // the bonus points go
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const std::string told = " Zusatzpunkte gelöscht, Aufgabe 3 mit 0 P. ! ";
  EXPECT_NE(h.Row(7).find(told), std::string::npos) << h.Row(7);
  EXPECT_EQ(h.z.exam.TotalPoints, 14);
  EXPECT_EQ(h.z.exam.Points[1][3].value(), 0);
  EXPECT_EQ(Results(h.z.exam).PointSum(1), 10);

  // 10 of 14 points are 71.4 %: a 3 under 92/81/67/50/30 (13 points would
  // be a 1). Run again from the title screen.
  testing::ChooseItem(h, 3, 1);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(testing::GText(h.kit.screen(), 9, 5, 16), "Note  3  : 1  x ");
  EXPECT_EQ(testing::GText(h.kit.screen(), 7, 5, 16), "Note  1  : 0  x ");
}

TEST(BasicData, BonusPointsFollowTheBonusColumn) {
  struct Case {
    const char* what;
    int tasks, bonus;  // before
    std::vector<double> points;
    const char* newTasks;
    const char* newBonus;
    std::vector<std::string> maxima;  // typed; "" keeps the field
    std::vector<double> after;
    const char* told;  // "" for no message
    bool asked;        // points of a former task go: asked first
  };
  const Case cases[] = {
      {"bonus moves up", 2, 3, {5, 5, 3}, "3", "3", {"", "", "4"}, {5, 5, 0, 3},
       " Zusatzpunkte jetzt bei Nr. 4, Aufgabe 3 mit 0 P. ! ", false},
      {"bonus moves down", 3, 3, {5, 5, 4, 3}, "2", "3", {"", ""}, {5, 5, 3, 0},
       " Die Zusatzpunkte stehen jetzt bei Nr. 3 ! ", true},
      {"bonus removed", 2, 3, {5, 5, 3}, "2", "0", {"", ""}, {5, 5, 0}, " Die Zusatzpunkte aller Schüler wurden gelöscht ! ",
       true},
      {"bonus changed in its place", 2, 3, {5, 5, 3}, "2", "4", {"", ""}, {5, 5, 3}, "", false},
      {"no bonus points given", 2, 3, {5, 5, 0}, "3", "0", {"", "", "4"}, {5, 5, 0}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    Exam& t = h.z.exam;
    SetTest(t, std::vector<int>(static_cast<size_t>(c.tasks), 5), c.bonus);
    AddStudent(t, c.points);
    Structure(h, c.newTasks, c.newBonus);
    Fields(h, c.maxima);
    h.Keys({kKeyA});
    if (c.asked) h.Type("j");
    if (*c.told) {
      ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));  // waits in the notice
      EXPECT_NE(h.Row(7).find(c.told), std::string::npos) << h.Row(7);
    } else {
      ASSERT_TRUE(Completes(h));
    }
    ExpectConsistent(t);
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(t.Points[1][static_cast<int>(i) + 1].value(), c.after[i]) << i;
    // A column that is no longer the bonus keeps no maximum from it.
    for (int col = t.ColumnCount() + 1; col <= c.tasks + 1; ++col) EXPECT_EQ(t.MaxPoints(col), 0) << col;
  }
}

// The bonus points are held against the bonus maximum in the column they
// move to; a former bonus column that becomes a task starts without points
// and so takes any maximum.
TEST(BasicData, TheBonusPointsMeetTheBonusMaximumWhereTheyGo) {
  struct Case {
    const char* what;
    int tasks;  // before, each of 5 points, and a bonus of 5
    std::vector<double> points;
    const char* newTasks;
    const char* newBonus;
    std::vector<std::string> maxima;
    const char* refused;  // "" when taken
  };
  const Case cases[] = {
      {"moved up, below its points", 2, {5, 5, 4}, "3", "3", {"", "", "4"},
       " Zusatzaufgabe: 1 Schüler hat mehr als 3 Punkte ! "},
      {"moved up, the former bonus column a small task", 2, {5, 5, 4}, "3", "4", {"", "", "1"}, ""},
      {"moved down, below its points", 3, {5, 5, 5, 4}, "2", "3,5", {"", ""},
       " Zusatzaufgabe: 1 Schüler hat mehr als 3.5 Punkte ! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    Exam& t = h.z.exam;
    SetTest(t, std::vector<int>(static_cast<size_t>(c.tasks), 5), 5);
    AddStudent(t, c.points);
    const Snapshot before(t);
    Structure(h, c.newTasks, c.newBonus);
    Fields(h, c.maxima);
    h.Keys({kKeyA});
    if (*c.refused) {
      ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));  // waits in the notice
      EXPECT_NE(h.Row(7).find(c.refused), std::string::npos) << h.Row(7);
      EXPECT_EQ(h.dev.beeps(), 1);
      ExpectUnchanged(t, before);
      continue;
    }
    ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));  // waits in the notice of the moved points
    EXPECT_NE(h.Row(7).find(" Zusatzpunkte jetzt bei Nr. 4, Aufgabe 3 mit 0 P. ! "), std::string::npos) << h.Row(7);
    EXPECT_EQ(h.dev.beeps(), 0);
    EXPECT_EQ(t.Points[1][4], Tenths(40));
    EXPECT_EQ(t.MaxTenths(3), 10);
  }
}

// A class with points: tasks of 12 and 10 points and a bonus of 5; Anna
// 9/8/3, Ben 7/6/4, Cleo 10/5/0 (Cleo marked absent when asked).
void ClassWithPoints(Harness& h, bool cleoAbsent) {
  testing::ShipSettings(h);
  testing::EnterBasicData(h, "Arbeit", {"12", "10"}, 5);
  testing::EnterStudent(h, "Anna", {"9", "8", "3"});
  testing::EnterStudent(h, "Ben", {"7", "6", "4"});
  testing::EnterStudent(h, "Cleo", {"10", "5", "0"}, !cleoAbsent);
  if (cleoAbsent) h.Type("fb");  // "fehlt (f)" in the check window, then "zum Hauptmenü"
}

// A number field's text after a value was typed ("" keeps the old one),
// filled to the field's width.
std::string Shown(const std::string& typed, int old, size_t width) {
  std::string text = typed;
  if (const size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  text = typed.empty() ? NumText(old) : NumText(std::stod(text));
  return text.append(width - text.size(), ' ');
}

// Lowering a maximum below points that students have is refused with a
// beep and a message, the stored test untouched; a maximum down to the
// highest points is taken.
TEST(BasicData, AMaximumBelowPointsAlreadyEnteredIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> maxima;  // typed; "" keeps the field
    const char* bonus;                // typed
    bool cleoAbsent;
    std::vector<std::string> told;  // the message's lines; none: taken
    std::vector<int> taken;         // the maxima in tenths when taken
  };
  const Case cases[] = {
      {"task 1 down to the highest points", {"10", ""}, "5", false, {}, {100, 100, 50}},
      {"task 2 down to the highest points", {"", "8"}, "5", false, {}, {120, 80, 50}},
      {"bonus down to the highest points", {"", ""}, "4", false, {}, {120, 100, 40}},
      {"raised", {"15", "10,5"}, "6", false, {}, {150, 105, 60}},
      {"task 1 half a point below", {"9,5", ""}, "5", false,
       {" Aufgabe 1: 1 Schüler hat mehr als 9.5 Punkte ! ", " Höchste Punktzahl: 10 ! "}, {}},
      {"task 1 below two students", {"8", ""}, "5", false,
       {" Aufgabe 1: 2 Schüler haben mehr als 8 Punkte ! ", " Höchste Punktzahl: 10 ! "}, {}},
      {"task 2 below, task 1 raised", {"20", "7,5"}, "5", false,
       {" Aufgabe 2: 1 Schüler hat mehr als 7.5 Punkte ! ", " Höchste Punktzahl: 8 ! "}, {}},
      {"the bonus below", {"", ""}, "3,5", false,
       {" Zusatzaufgabe: 1 Schüler hat mehr als 3.5 Punkte ! ", " Höchste Punktzahl: 4 ! "}, {}},
      {"an absent student's points count", {"9,5", ""}, "5", true,
       {" Aufgabe 1: 1 Schüler hat mehr als 9.5 Punkte ! ", " Höchste Punktzahl: 10 ! ", " (1 davon fehlt) "}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    ClassWithPoints(h, c.cleoAbsent);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    ASSERT_EQ(h.z.exam.StudentCount, 3);
    ASSERT_EQ(h.z.exam.Mark[3], c.cleoAbsent ? StudentMark::Absent : StudentMark::Marked);
    ASSERT_EQ(h.dev.beeps(), 0);
    const Exam before = h.z.exam;

    // Each run starts at the title screen with the test as stored.
    auto change = [&](std::initializer_list<uint16_t> then) {
      testing::EnterBasicData(h, "Arbeit", c.maxima, c.bonus);
      h.Keys(then);
      return h.Run([&] { RunZeva(h.z); });
    };
    ASSERT_TRUE(change({}));
    const Exam& t = h.z.exam;
    if (c.told.empty()) {
      EXPECT_EQ(h.dev.beeps(), 0);
      for (int col = 1; col <= 3; ++col) EXPECT_EQ(t.MaxTenths(col), c.taken[static_cast<size_t>(col - 1)]) << col;
      EXPECT_EQ(t.BonusTenths(), c.taken[2]);
      for (int s = 1; s <= 3; ++s)
        for (int col = 1; col <= 3; ++col) EXPECT_EQ(t.Points[s][col], before.Points[s][col]) << s << "/" << col;
      continue;
    }
    EXPECT_EQ(h.dev.beeps(), 1);
    EXPECT_NE(h.Row(5).find(" ZEVA-Hinweis ! "), std::string::npos) << h.Row(5);
    for (size_t i = 0; i < c.told.size(); ++i)
      EXPECT_NE(h.Row(7 + static_cast<int>(i)).find(c.told[i]), std::string::npos) << h.Row(7 + static_cast<int>(i));
    EXPECT_EQ(h.Row(7 + static_cast<int>(c.told.size()), 13, 40), std::string(40, ' '));
    // Nothing is taken: the stored test is the one before.
    ExpectUnchanged(t, Snapshot(before));
    for (int col = 1; col <= 3; ++col) EXPECT_EQ(t.MaxTenths(col), before.MaxTenths(col)) << col;

    // A key: the first form again, with the texts as typed.
    ASSERT_TRUE(change({ui::kKeyEnter}));
    EXPECT_NE(h.Row(4).find("Grundgrößen"), std::string::npos) << h.Row(4);
    EXPECT_EQ(h.Row(14, 27, 3), " 2 ");
    EXPECT_EQ(h.Row(16, 27, 4), Shown(c.bonus, 5, 4));
    // Esc there: the maxima's form, with the maxima as typed.
    ASSERT_TRUE(change({ui::kKeyEnter, ui::kKeyEsc}));
    EXPECT_NE(h.Row(4).find("möglichen Punkte"), std::string::npos) << h.Row(4);
    EXPECT_EQ(h.Row(6, 32, 5), Shown(c.maxima[0], 12, 5));
    EXPECT_EQ(h.Row(7, 32, 5), Shown(c.maxima[1], 10, 5));
    // "bisher" names the stored maxima, not the refused ones.
    EXPECT_NE(h.Row(6).find("(bisher  12 Punkte)"), std::string::npos) << h.Row(6);
    EXPECT_NE(h.Row(7).find("(bisher  10 Punkte)"), std::string::npos) << h.Row(7);
    ExpectUnchanged(t, Snapshot(before));
  }
}

}  // namespace
}  // namespace zeva

namespace zeva {
namespace {

using testing::ChooseItem;

// The title screen and its menu, again and again, until the script is used up.
bool AtTitle(Harness& h) {
  return h.Run([&] {
    for (;;) ShowTitle(h.z);
  });
}

// The bonus maximum takes one decimal as the tasks' maxima do: taken on the
// form, shown again there and in the check box, held against the points of
// the student form and the grid, printed, saved (its whole line rounded up,
// the exact value in the block after the students; a whole bonus writes no
// block) and read back.
TEST(BonusMaximum, WithADecimalFromTheFormToTheFile) {
  struct Case {
    const char* typed;   // on the form
    int tenths;          // the bonus maximum
    const char* field;   // the form's field, shown again
    const char* told;    // the check box
    const char* above;   // one tenth too many
    const char* refused; // the message
    const char* sum;     // the check window with the full bonus
    const char* block;   // after the students' lines
    const char* csv;     // the maxima's row
    const char* slip;    // the slip's row of maxima
    const char* printed; // the printout's task line
  };
  const Case cases[] = {
      {"2,5", 25, " 2.5", "Auf die Zusatzaufgabe gibt es 2.5 P.!", "2,6", " Zusatzaufgabe: höchstens 2,5 Punkte ! ",
       " Punktsumme : 20.5 ", "ZEVA-Zusatzdaten 1\r\nmaximum 3 2.5\r\n", ";erreichbare Punkte;;10;8;2,5;18\r\n",
       "von           10     8   2,5", "Aufgabe  3 : 2.5  von  2.5  P.="},
      {".5", 5, " .5 ", "Auf die Zusatzaufgabe gibt es .5 P.!", "0,6", " Zusatzaufgabe: höchstens 0,5 Punkte ! ",
       " Punktsumme : 18.5 ", "ZEVA-Zusatzdaten 1\r\nmaximum 3 0.5\r\n", ";erreichbare Punkte;;10;8;0,5;18\r\n",
       "von           10     8   0,5", "Aufgabe  3 : .5  von  .5  P.="},
      {"3", 30, " 3  ", "Auf die Zusatzaufgabe gibt es 3 P.!", "3,1", " Zusatzaufgabe: höchstens 3 Punkte ! ",
       " Punktsumme : 21 ", "", ";erreichbare Punkte;;10;8;3;18\r\n", "von           10     8     3",
       "Aufgabe  3 : 3  von  3  P.="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Harness h;
    testing::ShipSettings(h);
    testing::EnterBasicData(h, "Zusatz", {"10", "8"}, c.typed);
    ASSERT_TRUE(AtTitle(h));
    const int whole = (c.tenths + 9) / 10;
    EXPECT_EQ(h.z.exam.BonusPoints(), whole);
    EXPECT_EQ(h.z.exam.BonusTenths(), c.tenths);
    EXPECT_EQ(h.z.exam.MaxTenths(3), c.tenths);
    EXPECT_EQ(h.z.exam.TotalTenths(), 180);
    EXPECT_EQ(h.dev.beeps(), 0);

    // The form again: the bonus as taken, and the check box.
    ChooseItem(h, 1, 1);
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.Row(16, 27, static_cast<int>(testing::Cells(c.field))), c.field);
    h.Keys({ui::kKeyEsc, ui::kKeyEsc});  // both forms as they are
    ASSERT_TRUE(h.Run([&] { BasicData(h.z); }));
    EXPECT_EQ(h.Row(13, 37, static_cast<int>(testing::Cells(c.told))), c.told);
    EXPECT_EQ(h.Row(14, 37, 29), "Gesamtpunktsumme : 18 Punkte ");
    h.Keys({ui::kKeyEsc, ui::kKeyEsc, kKeyA});
    ASSERT_TRUE(Completes(h));
    EXPECT_EQ(h.z.exam.BonusTenths(), c.tenths);

    // The student form refuses a tenth too many and takes the maximum.
    testing::EnterStudent(h, "Anna", {"10", "8", c.above}, false);
    ASSERT_TRUE(AtTitle(h));
    EXPECT_NE(h.Row(7).find(c.refused), std::string::npos) << h.Row(7);
    EXPECT_EQ(h.z.exam.StudentCount, 0);
    testing::EnterStudent(h, "Anna", {"10", "8", c.typed}, false);
    ASSERT_TRUE(AtTitle(h));
    EXPECT_EQ(h.Row(7, 37, static_cast<int>(testing::Cells(c.sum))), c.sum);
    ASSERT_EQ(h.z.exam.StudentCount, 1);
    EXPECT_EQ(h.z.exam.Points[1][3], Tenths(c.tenths));

    // The grid shows the maximum and refuses a tenth too many.
    ChooseItem(h, 1, 6);
    h.Keys({ui::kKeyEnd});
    h.Type(c.above);
    h.Keys({ui::kKeyEnter});
    ASSERT_TRUE(AtTitle(h));
    std::string comma = c.typed[0] == '.' ? std::string("0") + c.typed : c.typed;
    for (char& ch : comma)
      if (ch == '.') ch = ',';
    EXPECT_EQ(h.Row(3, 29, 4), std::string(4 - comma.size(), ' ') + comma);
    const std::string most = c.tenths % 10 ? comma : std::to_string(c.tenths / 10);
    const std::string refused = " Zusatzaufgabe: höchstens " + most + " Punkte ! ";
    EXPECT_EQ(h.Row(23, 1, static_cast<int>(testing::Cells(refused))), refused) << "with the grid's comma";
    EXPECT_EQ(h.z.exam.Points[1][3], Tenths(c.tenths));

    // The printout and the slip.
    ChooseItem(h, 3, 8);
    h.Keys({ui::kKeyEnter});
    h.Type("o");
    ASSERT_TRUE(AtTitle(h));
    ChooseItem(h, 3, 10);
    h.Keys({ui::kKeyEsc});  // no subject
    ASSERT_TRUE(AtTitle(h));
    ASSERT_EQ(h.printer->jobs().size(), 2u);
    EXPECT_NE(h.printer->jobs()[0].find(c.printed), std::string::npos) << h.printer->jobs()[0];
    EXPECT_NE(h.printer->jobs()[1].find(c.slip), std::string::npos) << h.printer->jobs()[1];

    // Saved, read back, and the CSV.
    ChooseItem(h, 4, 2);
    h.Type("zusatz");
    h.Keys({ui::kKeyEnter, ui::kKeyEnter});
    ChooseItem(h, 4, 4);
    h.Type("zusatz");
    h.Keys({ui::kKeyEnter, ui::kKeyEnter});
    ASSERT_TRUE(AtTitle(h));
    const std::string bytes = ReadFileBytes(h.tmp.path() / "zusatz.seq");
    const std::string w = " " + std::to_string(whole) + " ";
    // Tasks, bonus, columns, students; then the maxima.
    EXPECT_NE(bytes.find("\r\n 2 \r\n" + w + "\r\n 3 \r\n 1 \r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\r\n 10 \r\n 8 \r\n" + w + "\r\nAnna\r\n"), std::string::npos) << bytes;
    if (*c.block)
      EXPECT_TRUE(bytes.ends_with(c.block)) << bytes;
    else
      EXPECT_EQ(bytes.find("ZEVA-Zusatzdaten"), std::string::npos) << bytes;
    const Exam read = ParseExamFile(bytes);
    EXPECT_EQ(read.BonusTenths(), c.tenths);
    EXPECT_EQ(read.MaxTenths(3), c.tenths);
    EXPECT_EQ(read.TotalTenths(), 180);
    EXPECT_EQ(ExamFileBytes(read), bytes);
    const std::string csv = ReadFileBytes(h.tmp.path() / "zusatz.csv");
    EXPECT_NE(csv.find(c.csv), std::string::npos) << csv;
  }
}

// A test file written elsewhere whose points lie above their maxima (11 of
// 10, 9 of 8) opens as it is and is saved back byte for byte; the basic
// data take its maxima unchanged and refuse only one that goes lower.
TEST(BasicData, AFileWithPointsAboveItsMaximaOpensAsItIs) {
  std::string bytes;
  for (const char* line : {"Fremd", "", "", "7b", " 2 ", " 0 ", " 2 ", " 2 ", " 92 ", " 81 ", " 67 ", " 50 ", " 30 ",
                           "Eigen", " 10 ", " 8 ", "Anna", "A", " 11 ", " 8 ", "Ben", "B", " 5 ", " 9 "})
    bytes.append(line).append("\r\n");
  Harness h;
  testing::ShipSettings(h);
  std::ofstream(h.tmp.path() / "fremd.seq", std::ios::binary) << bytes;
  ChooseItem(h, 4, 1);
  h.Keys({ui::kKeyEnter});  // the only file
  ASSERT_TRUE(AtTitle(h));
  const Exam& t = h.z.exam;
  ASSERT_EQ(t.StudentCount, 2);
  EXPECT_EQ(t.Points[1][1], Tenths(110));
  EXPECT_EQ(t.Points[2][2], Tenths(90));
  EXPECT_DOUBLE_EQ(Results(t).Share(1), 100.0 * 19 / 18);  // what the file says
  EXPECT_EQ(ExamFileBytes(t), bytes);
  EXPECT_EQ(h.dev.beeps(), 0);

  ChooseItem(h, 4, 2);
  h.Type("kopie");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(ReadFileBytes(h.tmp.path() / "kopie.seq"), bytes);
  EXPECT_EQ(ReadFileBytes(h.tmp.path() / "fremd.seq"), bytes);

  // The basic data as they are: taken, nothing said.
  ChooseItem(h, 1, 1);
  h.Keys({ui::kKeyEsc, ui::kKeyEsc, kKeyA});
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(h.dev.beeps(), 0);
  EXPECT_EQ(h.Row(5).find("ZEVA-Hinweis"), std::string::npos) << h.Row(5);
  EXPECT_EQ(ExamFileBytes(t), bytes);

  // Task 2 lowered to 7, below Anna's 8 and Ben's 9: refused.
  testing::EnterBasicData(h, "Fremd", {"", "7"}, "");
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(h.dev.beeps(), 1);
  EXPECT_NE(h.Row(7).find(" Aufgabe 2: 2 Schüler haben mehr als 7 Punkte ! "), std::string::npos) << h.Row(7);
  EXPECT_NE(h.Row(8).find(" Höchste Punktzahl: 9 ! "), std::string::npos) << h.Row(8);
  EXPECT_EQ(ExamFileBytes(t), bytes);
}

// A maximum the field takes but no task can have (above 999 points) is said,
// and the form comes again; it does not end in a run-time error that drops
// what was typed.
TEST(BasicData, AMaximumAbove999IsSaidAndTypedAgain) {
  Harness h;
  testing::ShipSettings(h);
  ChooseItem(h, 1, 1);
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  h.Type("1");
  h.Keys({ui::kKeyEnter});
  h.Type("0");
  h.Keys({ui::kKeyEnter});
  h.Type("999,5");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.dev.beeps(), 1);
  EXPECT_NE(h.Row(7).find(" Punkte für Nr. 1: höchstens 999 Punkte ! "), std::string::npos) << h.Row(7);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.Row(r).find("Fehler Nr."), std::string::npos) << h.Row(r);

  // A key: the maxima form again with the value as typed.
  testing::EnterBasicData(h, "Arbeit", {"999,5"});  // its "a" takes the message away
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  bool shown = false;
  for (int r = 1; r <= 25; ++r) shown = shown || h.Row(r).find("Punkte für Nr. 1:      999.5") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(h.z.exam.TotalPoints, 0);  // nothing taken

  // A fitting value is taken.
  testing::EnterBasicData(h, "Arbeit", {"999,5"});
  h.Type("999");
  h.Keys({ui::kKeyEnter});
  h.Type("a");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  ASSERT_TRUE(AtTitle(h));
  EXPECT_EQ(h.z.exam.MaxTenths(1), 9990);
  EXPECT_EQ(h.z.exam.TotalPoints, 999);
}

}  // namespace
}  // namespace zeva
