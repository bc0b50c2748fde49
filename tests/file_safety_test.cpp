// SPDX-License-Identifier: GPL-3.0-or-later
// What the files of a working folder come to, from the title screen: names
// that would leave the folder, the permissions of files with grades, the
// start notices of rescue files and of a second program in the folder,
// temporary files of killed runs, changes of another program that a save
// would lose, files far too large, and error boxes that say what failed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "files/exam_file.h"
#include "harness.h"
#include "menu_path.h"
#include "print_paths.h"
#include "printer/pdf_printer.h"
#include "printer/printer.h"
#include "pty_program.h"
#include "run_program.h"
#include "shell/shell.h"
#include "store/settings.h"
#include "store/exam_file_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::ChooseItem;
using testing::Harness;
using testing::kKeyJa;
using testing::kKeyNein;

const fs::path kMathe = fs::path(ZEVA_SOURCE_DIR) / "tools" / "shots" / "mathe7b.seq";

// The program in a folder (the harness's, or one given) with the settings
// and mathe7b.seq.
struct Program : Harness {
  explicit Program(const fs::path& folder = {}) {
    if (!folder.empty()) z.dir = folder;
    fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", z.dir / "NUTZER40.DAT");
    fs::copy_file(kMathe, z.dir / "mathe7b.seq");
  }
  // Runs the program from its start until the keys are used up.
  void Start() { ASSERT_TRUE(Run([&] { RunZeva(z); })); }
  // A row inside a box, without the blanks around it.
  std::string Line(int row) const {
    const std::string text = Row(row, 2, 78);
    const size_t from = text.find_first_not_of(" ║"), to = text.find_last_not_of(" ║");
    if (from == std::string::npos) return "";
    // The frame is three bytes in UTF-8: cut at its first byte.
    std::string inner = text.substr(from, to - from + 1);
    if (const size_t frame = inner.find("║"); frame != std::string::npos) inner = inner.substr(0, frame);
    while (!inner.empty() && inner.back() == ' ') inner.pop_back();
    return inner;
  }
  bool ErrorBox() const { return Row(5).find("ZEVA-Fehlermeldung") != std::string::npos; }
  void OpenMathe() {
    ChooseItem(*this, 4, 1);
    Keys({ui::kKeyEnter});  // the first entry: mathe7b.seq
  }
  // The test's name changed in the basic data, accepted: Esc ends the
  // form and the maxima's form, "a" is "Alles O.K.".
  void ChangeTest(std::string_view name, bool withTasks = true) {
    Keys({ui::kKeyEnter});  // Eingabe / Grundgrößen
    Type(name);
    Keys({ui::kKeyEsc});
    if (withTasks) Keys({ui::kKeyEsc, 0x1E61});
  }
  void SaveAs(std::string_view name) {
    ChooseItem(*this, 4, 2);
    Type(name);
    Keys({ui::kKeyEnter});
  }
};

// Every entry under dir, with its path from there.
std::set<std::string> Tree(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

unsigned ModeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

// A name that would leave the folder, hide the file or hold a character no
// file name holds is error 64 with the reason, and nothing is written, for
// the test file and the table alike.
TEST(FileSafety, BadSaveNamesAreError64AndWriteNothing) {
  const struct {
    const char* name;
    const char* words;
  } kCases[] = {
      {"../../x", "Ungültiger Name: / und \\ führen aus dem Ordner"},
      {"a/b", "Ungültiger Name: / und \\ führen aus dem Ordner"},
      {"a\\b", "Ungültiger Name: / und \\ führen aus dem Ordner"},
      {".hidden", "Ungültiger Name: ein Punkt vorn versteckt die Datei"},
      {"..", "Ungültiger Name: ein Punkt vorn versteckt die Datei"},
      {"a:b", "Ungültiger Name: : gehört in keinen Dateinamen"},
      {"a*", "Ungültiger Name: * gehört in keinen Dateinamen"},
      {"wer?", "Ungültiger Name: ? gehört in keinen Dateinamen"},
      {"<a>", "Ungültiger Name: < gehört in keinen Dateinamen"},
      {"a|b", "Ungültiger Name: | gehört in keinen Dateinamen"},
      {"a\"b", "Ungültiger Name: \" gehört in keinen Dateinamen"},
      {"CON", "Ungültiger Name: CON ist unter Windows ein Gerätename"},
      {"nul", "Ungültiger Name: NUL ist unter Windows ein Gerätename"},
      {"Prn.alt", "Ungültiger Name: PRN ist unter Windows ein Gerätename"},
      {"aux  ", "Ungültiger Name: AUX ist unter Windows ein Gerätename"},
      {"com1", "Ungültiger Name: COM1 ist unter Windows ein Gerätename"},
      {"LPT9", "Ungültiger Name: LPT9 ist unter Windows ein Gerätename"},
  };
  for (int item : {2, 4}) {  // Abspeichern, Tabelle (CSV) ausgeben
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (item == 2 ? " as a test file" : " as a table"));
      testing::TempDir root;
      const fs::path folder = root.path() / "a" / "b" / "arbeit";
      fs::create_directories(folder);
      fs::create_directories(folder / "a");
      Program p(folder);
      const std::set<std::string> before = Tree(root.path());
      p.OpenMathe();
      ChooseItem(p, 4, item);
      p.Type(c.name);
      p.Keys({ui::kKeyEnter});
      p.Start();
      ASSERT_TRUE(p.ErrorBox()) << p.Row(5);
      EXPECT_NE(p.Line(7).find("Fehler Nr. 64"), std::string::npos) << p.Line(7);
      EXPECT_EQ(p.Line(8), c.words);
      EXPECT_EQ(Tree(root.path()), before);
    }
  }
}

// Names that only begin like a device of Windows are file names like any
// other, as test file and as table.
TEST(FileSafety, NamesLikeWindowsDevicesButLongerAreSaved) {
  for (const char* name : {"Konto", "COM10", "LPTA", "nulltest", "Aux-1", "con_7b"}) {
    SCOPED_TRACE(name);
    Program p;
    p.OpenMathe();
    p.SaveAs(name);
    p.Keys({ui::kKeyEnter});  // Weiter
    ChooseItem(p, 4, 4);
    p.Type(name);
    p.Keys({ui::kKeyEnter, ui::kKeyEnter});
    p.Start();
    EXPECT_FALSE(p.ErrorBox()) << p.Line(8);
    EXPECT_TRUE(fs::is_regular_file(p.z.dir / (std::string(name) + ".seq")));
    EXPECT_TRUE(fs::is_regular_file(p.z.dir / (std::string(name) + ".csv")));
  }
}

// Test files, tables, rescue files, ZEVA.PRN and PDFs are made for the user
// alone, less what a stricter umask takes away; a file that is there keeps
// its permissions.
TEST(FileSafety, FilesWithGradesAreMadeForTheUserAlone) {
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0277}}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    // The folders and the files put there beforehand are the user's own;
    // the umask governs only what ZEVA writes.
    Program p;
    p.z.SetPrinter(std::make_unique<printer::FilePrinter>(p.z.dir));
    fs::permissions(p.z.dir / "mathe7b.seq", static_cast<fs::perms>(0644));
    Harness pdf;
    testing::SettingsAndTest(pdf);
    pdf.z.SetPrinter(std::make_unique<printer::PdfPrinter>(pdf.z.dir));
    const Umask umask(mask);
    const unsigned expected = 0600 & ~mask;
    p.OpenMathe();
    p.SaveAs("neu");
    p.Keys({ui::kKeyEnter});  // Weiter
    ChooseItem(p, 4, 4);
    p.Type("neu");
    p.Keys({ui::kKeyEnter, ui::kKeyEnter});
    p.SaveAs("mathe7b");
    p.Keys({kKeyJa, ui::kKeyEnter});
    p.Keys({testing::AltKey('m')});
    p.Type("bm");  // Maßstab / Betrachten, drucken; then the title screen
    p.ChangeTest("X", false);
    p.dev.PushSignal(SIGTERM);
    EXPECT_THROW(RunZeva(p.z), ui::EndSignal);
    EXPECT_EQ(ModeOf(p.z.dir / "neu.seq"), expected);
    EXPECT_EQ(ModeOf(p.z.dir / "neu.csv"), expected);
    EXPECT_EQ(ModeOf(p.z.dir / "ZEVA.PRN"), expected);
    EXPECT_EQ(ModeOf(p.z.dir / kRescueName), expected);
    EXPECT_EQ(ModeOf(p.z.dir / "mathe7b.seq"), 0644u) << "replaced, with its own permissions";

    testing::QueuePrintout(pdf, testing::Printout::Evaluation);
    ASSERT_TRUE(pdf.Run([&] { RunZeva(pdf.z); }));
    int pdfs = 0;
    for (const auto& e : fs::directory_iterator(pdf.z.dir)) {
      if (e.path().extension() != ".pdf") continue;
      ++pdfs;
      EXPECT_EQ(ModeOf(e.path()), expected) << e.path();
    }
    EXPECT_EQ(pdfs, 1);
  }
}

// With several rescue files the start names each, with its time and its
// number of students: an almost empty one hides none that holds a class.
TEST(FileSafety, TheStartNamesEveryRescueFile) {
  Program p;
  fs::copy_file(kMathe, p.z.dir / kRescueName);
  Exam almostEmpty;
  almostEmpty.TestName = "Chemie";
  {
    std::ofstream(p.z.dir / RescueName(2), std::ios::binary) << ExamFileBytes(almostEmpty);
    std::ofstream(p.z.dir / RescueName(4), std::ios::binary) << "kaputt";
  }
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 12;
  when.tm_hour = 14;
  when.tm_min = 5;
  when.tm_isdst = -1;
  const timespec times[2] = {{std::mktime(&when), 0}, {std::mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (p.z.dir / kRescueName).c_str(), times, 0), 0);
  const int students = ParseExamFile(ReadFileBytes(kMathe)).StudentCount;
  p.Start();
  EXPECT_NE(p.Row(5).find(" ZEVA-Hinweis ! "), std::string::npos) << p.Row(5);
  EXPECT_EQ(p.Line(7), "Nicht gespeicherte Tests stehen in den Rettungsdateien:");
  EXPECT_EQ(p.Line(8), "RETTUNG.seq  vom 12.03.2026 um 14:05 Uhr, " + std::to_string(students) + " Schüler");
  EXPECT_EQ(p.Line(9).substr(0, 17), "RETTUNG2.seq vom ");
  EXPECT_NE(p.Line(9).find(", 0 Schüler"), std::string::npos) << p.Line(9);
  EXPECT_EQ(p.Line(10).substr(0, 17), "RETTUNG4.seq vom ");
  EXPECT_NE(p.Line(10).find(", nicht lesbar"), std::string::npos) << p.Line(10);
}

// A run killed while it wrote leaves its temporary file; the next start
// removes it, but not the one a running program writes now, nor files of
// other shapes.
TEST(FileSafety, AStartRemovesTheTemporaryFilesOfKilledRuns) {
  Program p;
  const fs::path dir = p.z.dir;
  // A program killed in the middle of a save.
  auto killedWhileWriting = [&](const fs::path& file) {
    const pid_t pid = fork();
    if (pid == 0) {
      std::string tmp;
      const int fd = OpenTempFile(file, tmp);
      if (fd < 0 || write(fd, "halb", 4) != 4) _exit(1);
      raise(SIGKILL);
    }
    const int status = testing::WaitForChild(pid, "a save killed while it wrote");
    EXPECT_TRUE(status != -1 && WIFSIGNALED(status));
  };
  killedWhileWriting(dir / "mathe7b.seq");
  killedWhileWriting(dir / "noten.csv");
  killedWhileWriting(dir / "NUTZER40.DAT");
  killedWhileWriting(dir / "Auswertung-Mathe-2026-03-12-1405.pdf");
  killedWhileWriting(dir / "physik9a.seq.age");
  // The school's grade file, ZEVA's copy of it and a grade book.
  killedWhileWriting(dir / "notendatei.json.gz");
  killedWhileWriting(dir / "notendatei.json.gz.age");
  killedWhileWriting(dir / "7b_Mathematik_2026-27.notenbuch.age");
  // One that writes now, until the pipe closes; it says when its file is there.
  int pipeFds[2], ready[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  ASSERT_EQ(pipe(ready), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(pipeFds[1]);
    std::string tmp;
    if (OpenTempFile(dir / "klasse.seq", tmp) < 0 || write(ready[1], "x", 1) != 1) _exit(1);
    char c;
    [[maybe_unused]] ssize_t n = read(pipeFds[0], &c, 1);
    _exit(0);
  }
  close(pipeFds[0]);
  close(ready[1]);
  char made = 0;
  ASSERT_EQ(read(ready[0], &made, 1), 1);
  close(ready[0]);
  // Files of the user that only look alike, and hidden files of other
  // programs: a backup, a copy, and a copy program's file it still writes.
  const std::set<std::string> own = {".profile",           ".notizen.txt.abc123", "mathe7b.seq.Ab3dE9",
                                     ".kurz.seq.ab12",     ".noten.seq.backup",   ".klasse.csv.Kopie1",
                                     ".mathe.seq.a1B2c3",  ".zeva-lock",          ".x.seq.zeva-ab12",
                                     ".liste.txt.zeva-Ab3dE9"};
  for (const std::string& name : own) std::ofstream(dir / name) << "x";
  auto temporaries = [&] {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name[0] == '.' && !own.contains(name)) found.insert(name);
    }
    return found;
  };
  const std::set<std::string> before = temporaries();
  ASSERT_EQ(before.size(), 9u);
  p.Start();
  const std::set<std::string> after = temporaries();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after.begin()->rfind(".klasse.seq.", 0), 0u) << "the running writer's file stays";
  for (const std::string& name : own) EXPECT_TRUE(fs::exists(dir / name)) << name;
  // Once that writer is gone without finishing, the next start removes its file too.
  close(pipeFds[1]);
  testing::WaitForChild(writer, "the writer after its pipe closed");
  Harness next;
  next.z.dir = dir;
  ASSERT_TRUE(next.Run([&] { RunZeva(next.z); }));
  EXPECT_TRUE(temporaries().empty());
}

// A second program in the folder is told so at start; the first is not, and
// once the others are gone a new one is not told either. The first start
// removes what a killed save left.
TEST(FileSafety, ASecondProgramInTheFolderIsToldAtStart) {
  testing::TempDir dir;
  fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir.path() / "NUTZER40.DAT");
  std::ofstream(dir.path() / ".alt.seq.zeva-Qw3rt5") << "halb";
  const std::string told = "In diesem Ordner arbeitet schon ein anderes ZEVA.";
  auto first = std::make_unique<testing::PtyProgram>(dir.path());
  ASSERT_TRUE(first->WaitFor("Notenblick V 4.0")) << first->output();
  EXPECT_FALSE(fs::exists(dir.path() / ".alt.seq.zeva-Qw3rt5"));
  testing::PtyProgram second(dir.path());
  ASSERT_TRUE(second.WaitFor(told)) << second.output();
  EXPECT_EQ(first->output().find(told), std::string::npos);
  // The first killed: the second still holds the folder.
  first->Signal(SIGKILL);
  first->WaitExit();
  first.reset();
  {
    testing::PtyProgram third(dir.path());
    ASSERT_TRUE(third.WaitFor(told)) << third.output();
  }
  second.Signal(SIGKILL);
  second.WaitExit();
  testing::PtyProgram alone(dir.path());
  ASSERT_TRUE(alone.WaitFor("Notenblick V 4.0")) << alone.output();
  EXPECT_EQ(alone.output().find(told), std::string::npos);
}

// Two programs in one folder change the settings one after the other: the
// later write keeps what the other wrote in the meantime and says so; where
// both changed the same value, it says which value of the other it replaced.
TEST(FileSafety, ASettingsWriteKeepsWhatAnotherProgramWroteMeanwhile) {
  for (bool sameValue : {false, true}) {
    SCOPED_TRACE(sameValue ? "both change the school name" : "one the school, one a scale");
    Program a;
    Harness b;
    b.z.dir = a.z.dir;
    // The other program starts once the first is at its title screen: it is
    // told of the first, then changes a scale model (or the school name) and
    // writes it.
    bool ran = false;
    a.z.onMainMenu = [&](Zeva&) {
      if (ran) return;
      ran = true;
      b.Keys({ui::kKeyEsc});  // the notice of the other program
      if (sameValue) {
        ChooseItem(b, 1, 2);
        b.Keys({ui::kKeyEnd});
        b.Type(" B");
        b.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
      } else {
        ChooseItem(b, 2, 1);
        b.Type("e3");
        b.Keys({ui::kKeyEnd});
        b.Type(" B");
        b.Keys({ui::kKeyEsc});
      }
      EXPECT_TRUE(b.Run([&] { RunZeva(b.z); }));
    };
    ChooseItem(a, 1, 2);  // Anwenderdatei
    a.Keys({ui::kKeyEnd});
    a.Type(" A");
    a.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
    a.Start();
    ASSERT_TRUE(ran);
    Settings stored;
    ReadSettings(stored, a.z.dir);
    Settings shipped;
    ReadSettings(shipped, fs::path(ZEVA_SOURCE_DIR) / "dist");
    EXPECT_EQ(stored.SchoolName, shipped.SchoolName + " A");
    EXPECT_EQ(a.Line(7), "NUTZER40.DAT war inzwischen anderswo geändert:");
    if (sameValue) {
      EXPECT_EQ(a.Line(8), "übernommen, außer (hier überschrieben):");
      EXPECT_EQ(a.Line(9), "Name der Schule");
    } else {
      EXPECT_EQ(stored.ModelName[3], shipped.ModelName[3] + " B");
      EXPECT_EQ(a.Line(8), "Änderungen von dort sind übernommen.");
      EXPECT_EQ(a.z.settings.ModelName[3], stored.ModelName[3]) << "the program goes on with what is stored";
    }
  }
}

// Where the other program changed every value this one changed too, the
// notice names each value once, in lines that fit its box.
TEST(FileSafety, EveryValueWrittenOverIsNamed) {
  testing::TempDir dir;
  fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir.path() / "NUTZER40.DAT");
  Settings mine, theirs;
  ReadSettings(mine, dir.path());
  ReadSettings(theirs, dir.path());
  for (Settings* s : {&mine, &theirs}) {
    const std::string mark = s == &mine ? "A" : "B";
    s->SchoolName += mark;
    s->SchoolStreet += mark;
    s->SchoolCity += mark;
    for (int m = 1; m <= 3; ++m) s->ModelName[m] += mark;
    s->ExtraLine += mark;
  }
  WriteSettings(theirs, dir.path());
  const std::vector<std::string> told = WriteSettings(mine, dir.path());
  ASSERT_GE(told.size(), 3u);
  std::string named;
  for (size_t i = 2; i < told.size(); ++i) {
    EXPECT_LE(told[i].size(), 54u) << told[i];
    named += told[i] + " ";
  }
  for (const char* title : {"Name der Schule,", "Straße,", "PLZ und Ort,", "Maßstab 1,", "Maßstab 2,", "Maßstab 3,",
                            "letzte Zeile"})
    EXPECT_NE(Cp437ToUtf8(named).find(title), std::string::npos) << title << " in " << Cp437ToUtf8(named);
  Settings stored;
  ReadSettings(stored, dir.path());
  EXPECT_EQ(stored.SchoolName, mine.SchoolName);
}

// A test file saved by another program since this one opened it: replacing
// it asks in those words, and "n" keeps the other's save.
TEST(FileSafety, SavingOverAFileAnotherProgramChangedSaysSo) {
  {
    // Alone, the file opened and saved back is asked about as any other.
    Program alone;
    alone.OpenMathe();
    alone.ChangeTest("A");
    alone.SaveAs("mathe7b");
    alone.Start();
    EXPECT_EQ(alone.Line(7), "Die Datei mathe7b.seq gibt es schon. Ersetzen ? (j/n)");
  }
  Program a;
  Harness b;
  b.z.dir = a.z.dir;
  int menus = 0;
  a.z.onMainMenu = [&](Zeva&) {
    if (++menus != 2) return;  // once the first has opened the file
    b.Keys({ui::kKeyEsc});     // the notice of the other program
    ChooseItem(b, 4, 1);
    b.Keys({ui::kKeyEnter});
    b.Keys({ui::kKeyEnter});
    b.Type("B");
    b.Keys({ui::kKeyEsc, ui::kKeyEsc, 0x1E61});  // accepted
    ChooseItem(b, 4, 2);
    b.Type("mathe7b");
    b.Keys({ui::kKeyEnter, kKeyJa, ui::kKeyEnter});
    EXPECT_TRUE(b.Run([&] { RunZeva(b.z); }));
  };
  a.OpenMathe();
  a.ChangeTest("A");
  a.SaveAs("mathe7b");
  a.Start();
  const std::string saved = ReadFileBytes(a.z.dir / "mathe7b.seq");
  ASSERT_EQ(ParseExamFile(saved).TestName, "MathearbeitB");
  EXPECT_EQ(a.Line(7), "mathe7b.seq wurde inzwischen anderswo geändert. Trotzdem ersetzen ? (j/n)");
  // Asked again, "n" keeps the other's save.
  a.SaveAs("mathe7b");
  a.Keys({kKeyNein});
  EXPECT_FALSE(a.Run([&] { ShowTitle(a.z); }));
  EXPECT_EQ(ReadFileBytes(a.z.dir / "mathe7b.seq"), saved);
}

// A test name longer than a file name can be gives a PDF all the same: the
// name is cut where it makes the file's name.
TEST(FileSafety, ALongTestNameIsCutInThePdfName) {
  Harness h;
  testing::ShipSettings(h);
  std::vector<std::string> lines = SplitLines(ReadFileBytes(testing::kThreeColumns));
  lines[0] = std::string(300, 'N');
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  std::ofstream(h.z.dir / "MATHE.SEQ", std::ios::binary) << bytes;
  h.z.SetPrinter(std::make_unique<printer::PdfPrinter>(h.z.dir));
  testing::QueuePrintout(h, testing::Printout::Evaluation);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.Row(5).find("ZEVA-Fehlermeldung"), std::string::npos) << h.Row(7) << h.Row(8);
  int pdfs = 0;
  for (const auto& e : fs::directory_iterator(h.z.dir)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() != ".pdf") continue;
    ++pdfs;
    EXPECT_NE(name.find("-" + std::string(40, 'N') + "-"), std::string::npos) << name;
    EXPECT_LT(name.size(), 100u) << name;
  }
  EXPECT_EQ(pdfs, 1);
}

// A file far larger than any test file (64 MB, sparse) is refused with a
// message before it is read, and the test in memory stays.
TEST(FileSafety, AHugeFileIsRefusedBeforeItIsRead) {
  Program p;
  fs::remove(p.z.dir / "mathe7b.seq");
  {
    const int fd = ::open((p.z.dir / "gross.seq").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{64} << 20), 0);
    ::close(fd);
  }
  p.z.exam.TestName = "Mein Test";  // an unsaved test in memory
  p.OpenMathe();
  p.Keys({kKeyJa});  // open over the unsaved test
  p.Start();
  ASSERT_TRUE(p.ErrorBox());
  EXPECT_NE(p.Line(7).find("Fehler Nr. 7 "), std::string::npos) << p.Line(7);
  EXPECT_EQ(p.Line(8), "Datei zu groß für eine Testdatei (über 1 MB)");
  EXPECT_EQ(p.z.exam.TestName, "Mein Test");
}

// A settings file far too large is refused before it is read, at the start
// or when it grew there since, and a later write of the settings (the
// school's form accepted) leaves it as it is and says why.
TEST(FileSafety, ASettingsFileThatWasNotReadIsNeverWrittenOver) {
  constexpr uintmax_t kSize = 2u << 20;
  for (const bool atStart : {true, false}) {
    SCOPED_TRACE(atStart ? "too large at the start" : "grown since the start");
    Program p;
    const fs::path settings = p.z.dir / "NUTZER40.DAT";
    bool grown = false;
    const auto grow = [&] {
      fs::resize_file(settings, kSize);
      grown = true;
    };
    if (atStart) {
      grow();
      p.Keys({ui::kKeyEnter});  // the error box of the start
    } else {
      p.z.onMainMenu = [&](Zeva&) {
        if (!grown) grow();
      };
    }
    ChooseItem(p, 1, 2);  // Eingabe / Anwenderdatei
    p.Type("Neue Schule");
    p.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
    p.Start();
    ASSERT_TRUE(grown);
    ASSERT_TRUE(p.ErrorBox());
    EXPECT_NE(p.Line(7).find(atStart ? "Fehler Nr. 70 " : "Fehler Nr. 7 "), std::string::npos) << p.Line(7);
    EXPECT_EQ(p.Line(8), atStart ? "NUTZER40.DAT wurde nicht gelesen: nicht überschrieben"
                                 : "NUTZER40.DAT zu groß (über 1 MB), nicht überschrieben");
    // The shipped lines and the zeros it grew by, as they were.
    std::string kept = ReadFileBytes(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT");
    kept.resize(kSize, '\0');
    EXPECT_TRUE(ReadFileBytes(settings, kSize, "") == kept) << "the file was written over";
  }
}

// The title screen names the test as the file list does, umlauts included.
TEST(FileSafety, TheTitleLineNamesTheFileAsTheListDoes) {
  Program p;
  fs::rename(p.z.dir / "mathe7b.seq", p.z.dir / "Prüf9b.seq");
  p.OpenMathe();
  p.Start();
  EXPECT_NE(p.Row(22).find(" Test: Prüf9b.seq "), std::string::npos) << p.Row(22);
}

// A folder of its own file system for a test, in a mount namespace of the
// test's process so that nothing outlives it; false where that is not
// allowed (not root).
bool MountTmpfs(const fs::path& at, const std::string& options) {
  static const bool unshared = ::unshare(CLONE_NEWNS) == 0 &&
                               ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return unshared && ::mount("zeva", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

// Every error box of a file operation says in a second line what failed.
TEST(FileSafety, ErrorBoxesOfFileOperationsSayWhatFailed) {
  enum class Fs { Plain, Full, ReadOnly };
  const struct {
    const char* name;
    Fs fs;
    std::function<void(Program&)> keys;
    const char* code;
    const char* words;
    bool noSettings = false;  // NUTZER40.DAT is not there
  } kCases[] = {
      {"damaged settings at the start", Fs::Plain,
       [](Program& p) { std::ofstream(p.z.dir / "NUTZER40.DAT", std::ios::binary | std::ios::trunc) << "Schule\r\n"; },
       "Nr. 62", "NUTZER40.DAT endet vor dem letzten Wert"},
      {"settings with a damaged block at the start", Fs::Plain,
       [](Program& p) {
         std::ofstream(p.z.dir / "NUTZER40.DAT", std::ios::binary | std::ios::app)
             << "ZEVA-Zusatzdaten 1\r\nnotenpunkte 95 90\r\n";
       },
       "Nr. 9", "NUTZER40.DAT ist beschädigt"},
      {"settings whose Notenpunkte rise", Fs::Plain,
       [](Program& p) {
         std::ofstream(p.z.dir / "NUTZER40.DAT", std::ios::binary | std::ios::app)
             << "ZEVA-Zusatzdaten 1\r\nnotenpunkte 90 95 85 80 75 70 65 60 55 50 45 40 33 27 20\r\n";
       },
       "Nr. 13", "Notenpunkte: 14 P. ab 95 % nicht unter 15 P. ab 90 %"},
      {"settings far too large", Fs::Plain,
       [](Program& p) { fs::resize_file(p.z.dir / "NUTZER40.DAT", 2u << 20); }, "Nr. 7",
       "NUTZER40.DAT zu groß (über 1 MB), nicht gelesen"},
      {"save onto a FIFO", Fs::Plain,
       [](Program& p) {
         ASSERT_EQ(::mkfifo((p.z.dir / "rohr.seq").c_str(), 0600), 0);
         p.OpenMathe();
         p.SaveAs("rohr");
         p.Keys({kKeyJa});  // "gibt es schon. Ersetzen ?"
       },
       "Nr. 75", "Nicht gespeichert: keine gewöhnliche Datei"},
      {"print to ZEVA.PRN on a full disk", Fs::Full,
       [](Program& p) {
         p.z.SetPrinter(std::make_unique<printer::FilePrinter>(p.z.dir));
         p.OpenMathe();
         p.Keys({testing::AltKey('m')});
         p.Type("bm");  // Maßstab / Betrachten, drucken
       },
       "Nr. 25", "Nicht angehängt an ZEVA.PRN: Datenträger voll"},
      {"a damaged test file", Fs::Plain,
       [](Program& p) {
         std::ofstream(p.z.dir / "mathe7b.seq", std::ios::binary | std::ios::trunc) << "Mathe\r\n";
         p.OpenMathe();
       },
       "Nr. 62", "Keine vollständige Testdatei: sie endet zu früh"},
      {"a folder opened", Fs::Plain,
       [](Program& p) {
         fs::create_directory(p.z.dir / "alt.seq");
         p.OpenMathe();
       },
       "Nr. 75", "Ein Ordner ist keine Testdatei"},
      {"no name", Fs::Plain,
       [](Program& p) {
         p.OpenMathe();
         p.SaveAs("");
       },
       "Nr. 64", "Kein Dateiname eingegeben"},
      {"save on a full disk", Fs::Full,
       [](Program& p) {
         p.OpenMathe();
         p.SaveAs("neu");
       },
       "Nr. 61", "Nicht gespeichert: Datenträger voll"},
      {"table on a full disk", Fs::Full,
       [](Program& p) {
         p.OpenMathe();
         ChooseItem(p, 4, 4);
         p.Type("neu");
         p.Keys({ui::kKeyEnter});
       },
       "Nr. 61", "Nicht gespeichert: Datenträger voll"},
      {"save on a read-only disk", Fs::ReadOnly,
       [](Program& p) {
         p.OpenMathe();
         p.SaveAs("neu");
       },
       "Nr. 70", "Nicht gespeichert: Datenträger schreibgeschützt"},
      {"delete on a read-only disk", Fs::ReadOnly,
       [](Program& p) {
         ChooseItem(p, 4, 3);
         p.Keys({ui::kKeyEnter, kKeyJa});
       },
       "Nr. 70", "Nicht gelöscht: Datenträger schreibgeschützt"},
      {"settings that cannot be made", Fs::ReadOnly, [](Program&) {}, "Anlegen scheitert mit Fehler Nr. 70",
       "Nicht gespeichert: Datenträger schreibgeschützt", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::TempDir root;
    const fs::path folder = root.path() / "fs";
    fs::create_directory(folder);
    if (c.fs != Fs::Plain && !MountTmpfs(folder, "size=256k")) GTEST_SKIP() << "no tmpfs of its own (not root)";
    Program p(folder);
    if (c.noSettings) fs::remove(folder / "NUTZER40.DAT");
    if (c.fs == Fs::Full) {
      std::ofstream fill(folder / "füllung", std::ios::binary);
      const std::string block(4096, 'x');
      while (fill.write(block.data(), block.size())) {
      }
    }
    if (c.fs == Fs::ReadOnly) {
      ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }
    c.keys(p);
    p.Start();
    ASSERT_TRUE(p.ErrorBox()) << p.Row(5);
    EXPECT_NE(p.Line(7).find(c.code), std::string::npos) << p.Line(7);
    EXPECT_EQ(p.Line(8), c.words);
    if (c.fs != Fs::Plain) ::umount2(folder.c_str(), MNT_DETACH);
  }
}

}  // namespace
}  // namespace zeva
