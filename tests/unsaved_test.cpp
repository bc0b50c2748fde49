// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing entered is lost: the questions before quitting or opening over an
// unsaved test, the window's close button, signals and the rescue file,
// driven from the title screen through the whole program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

#include "every_folder.h"
#include "base/fileio.h"
#include "files/exam_file.h"
#include "harness.h"
#include "menu_path.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;
using testing::kKeyJa;
using testing::kKeyNein;

const fs::path kMathe = fs::path(ZEVA_SOURCE_DIR) / "tools" / "shots" / "mathe7b.seq";

// A program in a folder with the settings and mathe7b.seq.
struct Program : Harness {
  Program() {
    testing::ShipSettings(*this);
    fs::copy_file(kMathe, tmp.path() / "mathe7b.seq");
  }
  // True when the program ended by itself ("Beenden", the window closed).
  bool Ended() {
    try {
      RunZeva(z);
    } catch (const ui::ScriptEnd&) {
      return false;
    }
    return true;
  }
  bool HasRescue() const { return fs::exists(tmp.path() / kRescueName); }
  // The question box on row 7, empty when none is shown.
  std::string Question() const {
    if (Row(5).find(" ZEVA-Rückfrage ! ") == std::string::npos) return "";
    const std::string row = Row(7, 11, 58);
    const size_t from = row.find_first_not_of(' '), to = row.find_last_not_of(' ');
    return from == std::string::npos ? "" : row.substr(from, to - from + 1);
  }
  bool AtTitle() const { return Row(17, 15, 32) == "                Notenblick V 4.0"; }

  // Types a test name into the basic data form and leaves it with F1: the
  // name stays in the test, which now holds something unsaved.
  // A name typed into the basic data of no test yet; Esc ends the form and,
  // without tasks, the sequence with the name kept.
  void ChangeTest(std::string_view name = "Mathe") {
    Keys({ui::kKeyEnter});
    Type(name);
    Keys({ui::kKeyEsc});
  }
  void ToQuit() { Keys({ui::kKeyPgDn, ui::kKeyEnter}); }
  void ToFiles(int item) {
    Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
    for (int i = 1; i < item; ++i) Keys({ui::kKeyDown});
    Keys({ui::kKeyEnter});
  }
};

const char kQuitQuestion[] = "Der Test ist nicht gespeichert. Trotzdem beenden ? (j/n)";
const char kOpenQuestion[] = "Der Test ist nicht gespeichert. Trotzdem einlesen ? (j/n)";

TEST(Unsaved, BeendenAsksOnlyForAnUnsavedTest) {
  {
    Program p;
    p.ToQuit();
    EXPECT_TRUE(p.Ended()) << "a fresh test: no question";
  }
  {
    Program p;
    p.ChangeTest();
    p.ToQuit();
    ASSERT_FALSE(p.Ended());
    EXPECT_EQ(p.Question(), kQuitQuestion);
    EXPECT_EQ(p.Attr(7, 20), 0x4F);
  }
  struct Case {
    uint16_t answer;
    bool ends;
  };
  for (const Case& c : {Case{kKeyJa, true}, Case{kKeyNein, false}, Case{ui::kKeyEsc, false}}) {
    SCOPED_TRACE(c.answer);
    Program p;
    p.ChangeTest();
    p.ToQuit();
    p.Keys({ui::kKeyEnter, c.answer});  // Enter: ignored by the question
    EXPECT_EQ(p.Ended(), c.ends);
    if (!c.ends) {
      EXPECT_TRUE(p.AtTitle());
      EXPECT_EQ(p.Question(), "");
      EXPECT_EQ(p.z.exam.TestName, "Mathe");
    }
    EXPECT_FALSE(p.HasRescue()) << "the user said so: nothing rescued";
  }
}

TEST(Unsaved, SavedOrOpenedTestsQuitWithoutAQuestion) {
  {
    Program p;
    p.ChangeTest();
    p.ToFiles(2);
    p.Type("neu");
    p.Keys({ui::kKeyEnter, ui::kKeyEnter});  // the name, "Weiter..."
    p.ToQuit();
    EXPECT_TRUE(p.Ended());
    EXPECT_TRUE(fs::exists(p.tmp.path() / "neu.seq"));
  }
  {
    // Opened, then a student deleted: changed again.
    Program p;
    p.ToFiles(1);
    p.Keys({ui::kKeyEnter});
    p.ToQuit();
    EXPECT_TRUE(p.Ended());
    EXPECT_EQ(p.z.exam.StudentCount, 24);
    Program d;
    d.ToFiles(1);
    d.Keys({ui::kKeyEnter});
    d.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});  // Verändern eines Schülers
    d.Keys({ui::kKeyEnter, ui::kKeyDel, kKeyJa, ui::kKeyEsc});  // pick, Löschen, j, the list
    d.ToQuit();
    ASSERT_FALSE(d.Ended());
    EXPECT_EQ(d.z.exam.StudentCount, 23);
    EXPECT_EQ(d.Question(), kQuitQuestion);
  }
}

TEST(Unsaved, EinlesenAsksBeforeReplacingAnUnsavedTest) {
  {
    Program p;
    p.ChangeTest("Physik");
    p.ToFiles(1);
    p.Keys({ui::kKeyEnter});
    ASSERT_FALSE(p.Ended());
    EXPECT_EQ(p.Question(), kOpenQuestion);
    EXPECT_EQ(p.z.exam.TestName, "Physik");
  }
  struct Case {
    uint16_t answer;
    bool opened;
  };
  for (const Case& c : {Case{kKeyJa, true}, Case{kKeyNein, false}, Case{ui::kKeyEsc, false}}) {
    SCOPED_TRACE(c.answer);
    Program p;
    p.ChangeTest("Physik");
    p.ToFiles(1);
    p.Keys({ui::kKeyEnter, c.answer});
    ASSERT_FALSE(p.Ended());
    EXPECT_TRUE(p.AtTitle());
    EXPECT_EQ(p.z.exam.StudentCount, c.opened ? 24 : 0);
    EXPECT_EQ(p.z.exam.TestName == "Physik", !c.opened);
    EXPECT_EQ(ExamChanged(p.z), !c.opened);
  }
}

// The rescue file holds exactly the bytes that saving the test would write,
// and "Einlesen" opens it back to that test.
void ExpectRescueOf(Program& p) {
  ASSERT_TRUE(p.HasRescue());
  const std::string bytes = ReadFileBytes(p.tmp.path() / kRescueName);
  EXPECT_EQ(bytes, ExamFileBytes(p.z.exam));
  Harness o;
  o.z.dir = p.tmp.path();
  o.Keys({ui::kKeyEnter});  // the chooser's first entry: RETTUNG.seq before mathe7b.seq
  ASSERT_FALSE(o.Run([&] { OpenTest(o.z); }));
  EXPECT_EQ(o.z.KeptFile, p.tmp.path() / kRescueName);
  EXPECT_EQ(ExamFileBytes(o.z.exam), bytes);
}

TEST(Unsaved, TheCloseButtonAsksAndRescuesWhenItCannotAsk) {
  {
    Program p;
    p.dev.PushClose();
    EXPECT_TRUE(p.Ended());
    EXPECT_FALSE(p.HasRescue());
  }
  {
    Program p;
    p.ChangeTest();
    p.Keys({ui::kKeyRight});  // the menu on "Maßstab"
    p.dev.PushClose();
    ASSERT_FALSE(p.Ended());
    EXPECT_EQ(p.Question(), kQuitQuestion);
  }
  for (uint16_t answer : {kKeyJa, kKeyNein, ui::kKeyEsc}) {
    SCOPED_TRACE(answer);
    Program p;
    p.ChangeTest();
    p.Keys({ui::kKeyRight});
    p.dev.PushClose();
    p.Keys({answer});
    EXPECT_EQ(p.Ended(), answer == kKeyJa);
    if (answer != kKeyJa) {
      EXPECT_TRUE(p.AtTitle());
    }
    EXPECT_FALSE(p.HasRescue());
  }
  // Closed again while the question is open: no answer can come.
  Program p;
  p.ChangeTest();
  p.dev.PushClose();
  p.dev.PushClose();
  EXPECT_TRUE(p.Ended());
  ExpectRescueOf(p);
}

TEST(Unsaved, ASignalRescuesAnUnsavedTest) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    {
      Program p;
      p.ToFiles(1);
      p.Keys({ui::kKeyEnter});
      p.dev.PushSignal(sig);
      try {
        p.Ended();
        ADD_FAILURE() << "the signal did not end the program";
      } catch (const ui::EndSignal& e) {
        EXPECT_EQ(e.signal, sig);
      }
      EXPECT_FALSE(p.HasRescue()) << "an opened test is saved already";
    }
    // In the middle of the basic data form, the name half typed.
    Program p;
    p.Keys({ui::kKeyEnter});
    p.Type("Chemie");
    p.dev.PushSignal(sig);
    EXPECT_THROW(p.Ended(), ui::EndSignal);
    ExpectRescueOf(p);
    EXPECT_EQ(p.z.exam.TestName, "Chemie");
  }
}

// The session ends at this point of p's script: the program's run ends (with
// killed, the process right after the end hook), and one rescue file is
// left, read into rescued.
void EndTheSession(Program& p, bool killed, Exam& rescued) {
  p.dev.PushEndOfSession(killed);
  if (killed) {
    EXPECT_FALSE(p.Ended());
  } else {
    EXPECT_THROW(p.Ended(), ui::DeviceClosed);
  }
  ASSERT_EQ(Rescues(p.tmp.path()), std::vector<fs::path>{p.tmp.path() / kRescueName});
  rescued = ParseExamFile(ReadFileBytes(p.tmp.path() / kRescueName));
}

// Windows ends the session with a form open: the rescue is made before the
// device lets the system go on, with what the form holds, and once, whether
// the process is ended right after or the program still unwinds.
TEST(Unsaved, TheEndOfTheSessionRescuesWhatTheOpenFormHoldsOnce) {
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "ended after the hook" : "unwinds after the hook");
    {
      // The basic data of a new test, the name half typed.
      Program p;
      p.Keys({ui::kKeyEnter});
      p.Type("Chemie");
      Exam rescued;
      EndTheSession(p, killed, rescued);
      EXPECT_EQ(rescued.TestName, "Chemie");
    }
    // An opened test, a new student's first name typed in the student form.
    Program p;
    p.ToFiles(1);
    p.Keys({ui::kKeyEnter});
    testing::ChooseItem(p, 1, 3);
    p.Type("Zora");
    Exam rescued;
    EndTheSession(p, killed, rescued);
    const Exam opened = ParseExamFile(ReadFileBytes(kMathe));
    ASSERT_EQ(rescued.StudentCount, opened.StudentCount + 1);
    EXPECT_EQ(rescued.FirstName[rescued.StudentCount], "Zora");
  }
}

// A rescue never replaces an earlier one: with RETTUNG.seq there, the next
// one is RETTUNG2.seq, and the next start tells of both.
TEST(Unsaved, ASecondRescueKeepsTheFirst) {
  Program p;
  const std::string earlier = ReadFileBytes(kMathe);
  fs::copy_file(kMathe, p.tmp.path() / kRescueName);
  p.Keys({ui::kKeyEsc});  // the notice of the earlier rescue
  p.Keys({ui::kKeyEnter});
  p.Type("Chemie");
  p.dev.PushSignal(SIGTERM);
  EXPECT_THROW(p.Ended(), ui::EndSignal);
  EXPECT_EQ(ReadFileBytes(p.tmp.path() / kRescueName), earlier);
  EXPECT_EQ(ReadFileBytes(p.tmp.path() / "RETTUNG2.seq"), ExamFileBytes(p.z.exam));
  EXPECT_TRUE(RescueMessage().empty()) << RescueMessage();

  const std::timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (p.tmp.path() / kRescueName).c_str(), old, 0), 0);
  Harness next;
  next.z.dir = p.tmp.path();
  ASSERT_TRUE(next.Run([&] { RunZeva(next.z); }));
  EXPECT_NE(next.Row(8).find("RETTUNG.seq"), std::string::npos) << next.Row(8);
  EXPECT_NE(next.Row(9).find("RETTUNG2.seq"), std::string::npos) << next.Row(9);
}

// A working folder that cannot take the rescue file (here: every rescue name
// is taken by a folder): the home folder takes it, and the end of the
// program says where it is; with no home folder either it says that the test
// could not be rescued.
TEST(Unsaved, ARescueTheFolderCannotTakeGoesHome) {
  testing::TempDir home;
  const char* saved = std::getenv("HOME");
  const std::string before = saved ? saved : "";
  for (bool homeWritable : {true, false}) {
    SCOPED_TRACE(homeWritable ? "home folder writable" : "home folder gone");
    setenv("HOME", homeWritable ? home.path().c_str() : (home.path() / "fehlt").c_str(), 1);
    Program p;
    for (int n = 1; n <= kRescueNames; ++n) fs::create_directory(p.tmp.path() / RescueName(n));
    p.Keys({ui::kKeyEnter});
    p.Type("Chemie");
    p.dev.PushSignal(SIGTERM);
    EXPECT_THROW(p.Ended(), ui::EndSignal);
    EXPECT_TRUE(fs::is_directory(p.tmp.path() / kRescueName));
    if (homeWritable) {
      EXPECT_EQ(ReadFileBytes(home.path() / kRescueName), ExamFileBytes(p.z.exam));
      EXPECT_NE(RescueMessage().find((home.path() / kRescueName).string()), std::string::npos) << RescueMessage();
      // The next start, in another folder, names the rescue in the home
      // folder; a start in the home folder names it as its own.
      Harness next;
      ShipSettings(next);
      ASSERT_TRUE(next.Run([&] { RunZeva(next.z); }));
      EXPECT_NE(next.Row(5).find(" ZEVA-Hinweis ! "), std::string::npos) << next.Row(5);
      EXPECT_EQ(next.Row(7, 13, 55), "Im persönlichen Ordner stehen nicht gespeicherte Tests,");
      EXPECT_EQ(next.Row(9, 13, static_cast<int>(home.path().string().size())), home.path().string());
      EXPECT_TRUE(next.Row(10, 13).starts_with("RETTUNG.seq  vom ")) << next.Row(10);
      EXPECT_NE(next.Row(10).find("Uhr, 0 Schüler"), std::string::npos) << next.Row(10);
      Harness there;
      there.z.dir = home.path();
      fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", home.path() / "NUTZER40.DAT");
      ASSERT_TRUE(there.Run([&] { RunZeva(there.z); }));
      EXPECT_EQ(there.Row(7, 13, 53), "Die Datei RETTUNG.seq enthält den nicht gespeicherten");
    } else {
      EXPECT_NE(RescueMessage().find("nicht retten"), std::string::npos) << RescueMessage();
    }
  }
  if (saved) setenv("HOME", before.c_str(), 1);
  else unsetenv("HOME");
}

// A saved or opened test keeps its scale in the file: another scale chosen
// afterwards is a change that Beenden asks about. On a fresh, empty test a
// scale chosen is no reason to ask.
TEST(Unsaved, AScaleChosenForAnOpenedTestIsAChange) {
  for (bool opened : {true, false}) {
    SCOPED_TRACE(opened ? "opened" : "fresh");
    Program p;
    if (opened) {
      p.ToFiles(1);
      p.Keys({ui::kKeyEnter});
    }
    testing::ChooseItem(p, 2, 1);  // Maßstab / Auswählen und Bearbeiten
    p.Type("2");
    p.Type("j");
    p.ToQuit();
    EXPECT_EQ(p.Ended(), !opened);
    if (opened) {
      EXPECT_EQ(p.Question(), kQuitQuestion);
    }
    EXPECT_EQ(p.z.exam.ScaleName, p.z.settings.ModelName[2]);
  }
}

TEST(Unsaved, TheNextStartTellsOfTheRescueFile) {
  Program p;
  fs::copy_file(kMathe, p.tmp.path() / kRescueName);
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 12;
  when.tm_hour = 14;
  when.tm_min = 5;
  when.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (p.tmp.path() / kRescueName).c_str(), times, 0), 0);
  ASSERT_FALSE(p.Ended());
  EXPECT_NE(p.Row(5).find(" ZEVA-Hinweis ! "), std::string::npos) << p.Row(5);
  EXPECT_EQ(p.Row(7, 13, 53), "Die Datei RETTUNG.seq enthält den nicht gespeicherten");
  EXPECT_EQ(p.Row(8, 13, 46), "Test vom 12.03.2026 um 14:05 Uhr (24 Schüler).");
  // Started again: the message again (the file is still there); a key, then
  // the title screen.
  p.Keys({ui::kKeyEsc});
  ASSERT_FALSE(p.Ended());
  EXPECT_TRUE(p.AtTitle());
  EXPECT_EQ(p.Row(5).find("ZEVA-Hinweis"), std::string::npos);

  Program none;
  ASSERT_FALSE(none.Ended());
  EXPECT_TRUE(none.AtTitle());
  EXPECT_EQ(none.Row(5).find("ZEVA-Hinweis"), std::string::npos);
}


// Whether any row of the screen shows text (UTF-8).
bool Shows(const Program& p, std::string_view text) {
  for (int row = 1; row <= 25; ++row)
    if (p.Row(row).find(text) != std::string::npos) return true;
  return false;
}

const char kMaximaForm[] = "Geben Sie bitte die möglichen Punkte ein";

// mathe7b.seq opened, "Grundgrößen" with tasks raised from 5 to `tasks`; with
// toMaxima the maxima are entered through as they stand, so that the new
// tasks are still at 0 and the maxima's form has come back.
void RaiseTasks(Program& p, const std::string& tasks, bool toMaxima) {
  p.ToFiles(1);
  p.Keys({ui::kKeyEnter});
  testing::ChooseItem(p, 1, 1);
  p.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnd, ui::kKeyBackspace,
          ui::kKeyBackspace, ui::kKeyBackspace});
  p.Type(tasks);
  if (!toMaxima) return;
  p.Keys({ui::kKeyEnter, ui::kKeyEnter});
  for (int t = 0; t < std::stoi(tasks); ++t) p.Keys({ui::kKeyEnter});
}

// A close request in the middle of the basic data, taken back, leaves the
// form open as it was and the test as it was opened; the form then goes on
// and is accepted as always. "j" ends without a rescue.
TEST(Unsaved, ACloseRequestTakenBackLeavesTheOpenFormAsItWas) {
  const std::string opened = ReadFileBytes(kMathe);
  for (uint16_t answer : {kKeyNein, ui::kKeyEsc}) {
    SCOPED_TRACE(answer);
    Program p;
    RaiseTasks(p, "7", true);
    p.dev.PushClose();
    p.Keys({answer});
    {
      Program asked;  // the same keys, up to the question
      RaiseTasks(asked, "7", true);
      asked.dev.PushClose();
      ASSERT_FALSE(asked.Ended());
      EXPECT_EQ(asked.Question(), kQuitQuestion);
    }
    ASSERT_FALSE(p.Ended());
    EXPECT_EQ(p.Question(), "");
    EXPECT_TRUE(Shows(p, kMaximaForm));
    EXPECT_EQ(ExamFileBytes(p.z.exam), opened) << "the half-filled draft became the test";
    // The form goes on where it was: tasks 6 and 7 get their maxima.
    Program on;
    RaiseTasks(on, "7", true);
    on.dev.PushClose();
    on.Keys({answer, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
    on.Type("4");
    on.Keys({ui::kKeyEnter});
    on.Type("2");
    on.Keys({ui::kKeyEnter});
    on.Type("a");  // "Alles O.K."
    ASSERT_FALSE(on.Ended());
    EXPECT_TRUE(on.AtTitle());
    ASSERT_EQ(on.z.exam.TaskCount(), 7);
    EXPECT_EQ(on.z.exam.MaxPoints(7), 2);
    EXPECT_EQ(ParseExamFile(ExamFileBytes(on.z.exam)).TotalPoints, on.z.exam.TotalPoints);
  }
  {
    Program p;
    RaiseTasks(p, "7", true);
    p.dev.PushClose();
    p.Keys({kKeyJa});
    EXPECT_TRUE(p.Ended());
    EXPECT_FALSE(p.HasRescue());
    EXPECT_EQ(ExamFileBytes(p.z.exam), opened);
  }
  // Closed again while the question is open over the form: the program ends
  // with the rescue, the typed name in it, the unaccepted tasks beside it.
  Program p;
  RaiseTasks(p, "7", true);
  p.dev.PushClose();
  p.dev.PushClose();
  EXPECT_TRUE(p.Ended());
  ExpectRescueOf(p);
  EXPECT_TRUE(fs::exists(p.tmp.path() / "RETTUNG.txt"));
}

// A signal while the basic data hold what is no test yet (new tasks at 0
// points, more columns than a test has) rescues the test as it was before
// the form, which opens again, and the typed values beside it in words; the
// next start says so.
TEST(Unsaved, ARescueOfAnUnfinishedFormOpensAndKeepsTheTypedValuesBeside) {
  const std::string opened = ReadFileBytes(kMathe);
  const struct {
    const char* tasks;
    bool toMaxima;
  } cases[] = {{"7", true}, {"15", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tasks);
    Program p;
    RaiseTasks(p, c.tasks, c.toMaxima);
    p.dev.PushSignal(SIGTERM);
    EXPECT_THROW(p.Ended(), ui::EndSignal);
    ExpectRescueOf(p);
    EXPECT_EQ(ReadFileBytes(p.tmp.path() / kRescueName), opened);
    const std::string words = ReadFileBytes(p.tmp.path() / "RETTUNG.txt");
    EXPECT_NE(words.find(std::string("Anzahl Aufgaben  : ") + c.tasks + "\n"), std::string::npos) << words;
    EXPECT_NE(words.find("Name der Arbeit  : Mathearbeit\n"), std::string::npos) << words;
    EXPECT_NE(words.find("Höchstpunkte Aufgabe 2: 8\n"), std::string::npos) << words;
    EXPECT_EQ(words.find("Schüler"), std::string::npos) << "the basic data hold no students";
    Program next;
    fs::remove(next.tmp.path() / "mathe7b.seq");
    fs::copy_file(p.tmp.path() / kRescueName, next.tmp.path() / kRescueName);
    fs::copy_file(p.tmp.path() / "RETTUNG.txt", next.tmp.path() / "RETTUNG.txt");
    ASSERT_FALSE(next.Ended());
    EXPECT_EQ(next.Row(9, 13, 49), "Nicht übernommene Eingaben stehen in RETTUNG.txt.");
  }
}

// Words an earlier rescue left beside a name that is free again do not stay
// beside the next rescue of that name; a file of that name ZEVA did not make stays.
TEST(Unsaved, WordsOfAnEarlierRescueDoNotStayBesideTheNext) {
  const struct {
    const char* words;
    bool stays;
  } cases[] = {{"ZEVA musste enden, während ein Formular offen war. RETTUNG.seq enthält\n", false},
               {"Notizen des Lehrers\n", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Program p;
    WriteFileAtomic(p.tmp.path() / "RETTUNG.txt", c.words);
    p.ChangeTest();
    p.dev.PushSignal(SIGTERM);
    EXPECT_THROW(p.Ended(), ui::EndSignal);
    ExpectRescueOf(p);
    EXPECT_EQ(fs::exists(p.tmp.path() / "RETTUNG.txt"), c.stays);
  }
}

// Every value taken in the student form is in the rescue, a new student's
// and a changed one's; a value above its maximum keeps the point there and
// is set aside in words.
TEST(Unsaved, ASignalInTheStudentFormRescuesThePointsEntered) {
  const Exam opened = ParseExamFile(ReadFileBytes(kMathe));
  {
    Program p;
    p.ToFiles(1);
    p.Keys({ui::kKeyEnter});
    testing::ChooseItem(p, 1, 3);
    p.Type("Zora");
    p.Keys({ui::kKeyEnter});
    p.Type("Neu");
    p.Keys({ui::kKeyEnter});
    p.Type("5,5");
    p.Keys({ui::kKeyEnter});
    p.Type("9");  // task 2 holds at most 8
    p.Keys({ui::kKeyEnter});
    p.dev.PushSignal(SIGTERM);
    EXPECT_THROW(p.Ended(), ui::EndSignal);
    ExpectRescueOf(p);
    const Exam rescued = ParseExamFile(ReadFileBytes(p.tmp.path() / kRescueName));
    const int s = opened.StudentCount + 1;
    ASSERT_EQ(rescued.StudentCount, s);
    EXPECT_TRUE(rescued.Wrote(s));
    EXPECT_EQ(rescued.Points[s][1], Tenths(55));
    EXPECT_EQ(rescued.Points[s][2], Tenths());
    const std::string words = ReadFileBytes(p.tmp.path() / "RETTUNG.txt");
    EXPECT_NE(words.find("Zora Neu"), std::string::npos) << words;
    EXPECT_NE(words.find("Aufgabe 2: 9 eingegeben, höchstens 8 Punkte"), std::string::npos) << words;
  }
  // A decimal mark alone, which the form refuses, is no point in the
  // rescue: it is set aside in words too.
  {
    Program p;
    p.ToFiles(1);
    p.Keys({ui::kKeyEnter});
    testing::ChooseItem(p, 1, 3);
    p.Type("Zora");
    p.Keys({ui::kKeyEnter});
    p.Type("Neu");
    p.Keys({ui::kKeyEnter});
    p.Type(",");
    p.Keys({ui::kKeyEnter});
    p.Type("7");
    p.Keys({ui::kKeyEnter});
    p.dev.PushSignal(SIGTERM);
    EXPECT_THROW(p.Ended(), ui::EndSignal);
    ExpectRescueOf(p);
    const Exam rescued = ParseExamFile(ReadFileBytes(p.tmp.path() / kRescueName));
    const int s = opened.StudentCount + 1;
    ASSERT_EQ(rescued.StudentCount, s);
    EXPECT_EQ(rescued.Points[s][1], Tenths());
    EXPECT_EQ(rescued.Points[s][2], Tenths(70));
    const std::string words = ReadFileBytes(p.tmp.path() / "RETTUNG.txt");
    EXPECT_NE(words.find("Aufgabe 1: . eingegeben, keine Zahl"), std::string::npos) << words;
  }
  // Verändern: the first student's task 1 from 4.5 to 6.
  Program p;
  p.ToFiles(1);
  p.Keys({ui::kKeyEnter});
  testing::ChooseItem(p, 1, 4);
  p.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnd, ui::kKeyBackspace,
          ui::kKeyBackspace, ui::kKeyBackspace});
  p.Type("6");
  p.Keys({ui::kKeyEnter});
  p.dev.PushSignal(SIGTERM);
  EXPECT_THROW(p.Ended(), ui::EndSignal);
  ExpectRescueOf(p);
  const Exam rescued = ParseExamFile(ReadFileBytes(p.tmp.path() / kRescueName));
  EXPECT_EQ(rescued.Points[1][1], Tenths(60));
  for (int c = 2; c <= opened.ColumnCount(); ++c) EXPECT_EQ(rescued.Points[1][c], opened.Points[1][c]) << c;
  EXPECT_FALSE(fs::exists(p.tmp.path() / "RETTUNG.txt"));
}

// "Neue Arbeit" with the names kept, saved before the basic data, opens
// again with those names and no points.
TEST(Unsaved, ANewTestOfTheSameNamesOpensAgainOnceSaved) {
  Program p;
  p.ToFiles(1);
  p.Keys({ui::kKeyEnter});
  p.ToFiles(5);
  p.Keys({kKeyJa});  // the names kept
  p.ToFiles(2);
  p.Type("neu");
  p.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_FALSE(p.Ended());
  ASSERT_TRUE(p.AtTitle());
  ASSERT_EQ(p.z.KeptFile, p.tmp.path() / "neu.seq");
  const Exam opened = ParseExamFile(ReadFileBytes(kMathe));
  const Exam saved = ParseExamFile(ReadFileBytes(p.tmp.path() / "neu.seq"));
  ASSERT_EQ(saved.StudentCount, opened.StudentCount);
  EXPECT_EQ(saved.LastName[3], opened.LastName[3]);
  EXPECT_EQ(saved.ColumnCount(), 0);
  EXPECT_EQ(saved.Mark[3], StudentMark::Unmarked);
}

}  // namespace
}  // namespace zeva
