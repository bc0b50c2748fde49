// SPDX-License-Identifier: GPL-3.0-or-later
// The installer on the headless screen: its screens, its keys and the copy
// of a small medium into temporary folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "installer/installer.h"
#include "ui/device.h"
#include "ui/keys.h"
#include "ui/kit.h"

namespace zeva::installer {
namespace {

namespace fs = std::filesystem;
using ui::Event;

// The path comes from ZEVA_SOURCE_DIR, so the tests do not depend on the working folder. Treat the
// fixture as read-only: the case that installs onto the medium itself works on a copy, because a
// changed fixture would spoil the comparisons in the other tests.
const fs::path kMedium = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "medium";

// Owns one folder for the length of a test: the constructor creates it and the destructor removes
// it with its contents, also when an ASSERT leaves the test early. Paths taken from it must not be
// used after the object is gone.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    // Two random numbers in the name keep test processes that run side by side out of each other's
    // folders.
    path_ = fs::temp_directory_path() / ("zeva-install-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // With an error_code, remove_all reports a failure here instead of throwing; an exception that
    // leaves a destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The kit on a headless device with a script, and a temporary folder.
struct Bench {
  // Runs fn until the script is used up; true when it ended that way.
  bool Run(const std::function<void()>& fn) {
    // Catching ScriptEnd here leaves the kit's screen as it stood when the code asked for one more
    // event, so a test can read what a user would be looking at. False means that fn returned by
    // itself. Other exceptions pass through and fail the test.
    try {
      fn();
    } catch (const ui::ScriptEnd&) {
      return true;
    }
    return false;
  }
  bool RunInstaller(const std::string& home) {
    // The qualified name is needed: inside Bench the plain one finds this member, which takes
    // other arguments.
    return Run([&] { installer::RunInstaller(kit, kMedium, home); });
  }
  // Positions count from 1 and len counts screen cells, not bytes: the single cell of "╔" comes
  // back as three bytes of UTF-8.
  std::string Row(int row, int col, int len) const { return kit.screen().RowText(row, col, len); }
  // A whole row without its trailing blanks.
  std::string Line(int row) const {
    std::string s = kit.screen().RowText(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps around to 0, so the result is
    // an empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // The background colour is in the high half of the byte and the foreground in the low half: 0x34
  // is red (4) on cyan (3).
  uint8_t Attr(int row, int col) const { return kit.screen().Get(row, col).attr; }
  void Type(std::string_view utf8) {
    // The conversion comes first so that a character makes one key press: "ü" is two bytes in
    // UTF-8 but one in CP437. The cast keeps codes above 127 from turning negative.
    for (char c : Utf8ToCp437(utf8)) dev.Push(Event::Key(ui::KeyOfChar(static_cast<uint8_t>(c))));
  }
  void Key(char c) { dev.Push(Event::Key(ui::KeyOfChar(static_cast<uint8_t>(c)))); }
  // Replaces the starting path of the path dialog by text.
  void RetypePath(const std::string& home, std::string_view utf8) {
    // One backspace goes out per character of the starting path; for the home "/h" that is
    // "/h/zevaprog", 11 presses. The home given here must therefore be the one passed to
    // RunInstaller later, or the typed text joins a rest of the old path.
    for (size_t i = 0; i < DefaultTargetDir(home).size(); ++i) dev.PushKeys({ui::kKeyBackspace});
    Type(utf8);
  }
  // The folder is only named, not created, so a test can tell from its existence whether the
  // installer wrote something.
  fs::path home() const { return tmp.path() / "home"; }

  TempDir tmp;
  // The device must stay declared before the kit, which is built on it: members are constructed in
  // this order and destroyed in the reverse one.
  ui::HeadlessDevice dev;
  ui::Kit kit{dev};
};

// A file that cannot be opened reads as an empty string, so a caller who must tell a missing file
// from an empty one has to check for it first.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces an existing file. The parent folder must exist already, since a failed open goes
// unnoticed here. Binary mode writes line ends such as \r\n unchanged.
void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Both files of the fixture medium in dir, byte for byte, and nothing of its subfolder.
void ExpectMediumIn(const fs::path& dir) {
  for (const char* name : {"NUTZER40.DAT", "PROGRAMM.BIN"}) {
    // The check for a regular file comes before the comparison because Bytes gives no error for a
    // missing one. ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(fs::is_regular_file(dir / name)) << dir / name;
    EXPECT_EQ(Bytes(dir / name), Bytes(kMedium / name)) << name;
  }
  // The subfolder may neither be copied as a folder nor have its file land beside the others.
  EXPECT_FALSE(fs::exists(dir / "extra"));
  EXPECT_FALSE(fs::exists(dir / "LIESMICH.TXT"));
}

// Names of the temporary files a copy left anywhere under root.
std::vector<std::string> LeftOvers(const fs::path& root) {
  // A leading dot is taken as the mark of a temporary file, so a test must not put dot files of
  // its own under root. Returning the paths instead of a count makes a failed comparison print
  // them. The root must exist, or the iterator throws.
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename().string().starts_with(".")) names.push_back(e.path().string());
  return names;
}

// Pairs of a screen row, written as text and turned into a number with stoi, and the UTF-8 text
// expected there from column 4. The path in rows 6 and 17 is the one the test types.
const char* const kExplanation[][2] = {
    {"3", "O.K. Eingabe abgeschlossen !"},
    {"5", "Nach dem Anklicken des linken Mausbuttons wird auf der Festplatte das"},
    {"6", "Verzeichnis /srv/Schüler angelegt."},
    {"7", "In dieses Verzeichnis werden danach u.a.folgende Dateien kopiert :"},
    {"9", "ZEVA.EXE      - ausführendes Programm"},
    {"10", "NUTZER40.DAT  - Abspeicherung bestimmter Daten."},
    {"15", "Nach der Installation kann man das Programm folgendermaßen  starten :"},
    {"17", "                1  In das Verzeichnis /srv/Schüler wechseln !"},
    {"18", "                2. >zeva< und >ENTER< eintippen !"},
    {"20", "Viel Spaß wünscht Ihnen der Programmautor !"},
};

TEST(InstallerScreens, WelcomeLineAndPathDialog) {
  Bench b;
  // The script is empty, so the run stops at the first wait, inside the path dialog.
  ASSERT_TRUE(b.RunInstaller("/home/anna"));
  EXPECT_EQ(b.Row(3, 10, 51), "Willkommen im Install-Programm für Notenblick 4.0 !");
  EXPECT_EQ(b.Attr(3, 10), 0x34);
  EXPECT_EQ(b.Attr(24, 70), 0x34);  // the whole screen red on cyan
  // The dialog: 5 rows by 66 columns from row 5, column 7.
  EXPECT_EQ(b.Row(5, 7, 1), "╔");
  // The far corner follows from the size: row 5 + 5 - 1 = 9 and column 7 + 66 - 1 = 72.
  EXPECT_EQ(b.Row(9, 72, 1), "╝");
  EXPECT_NE(b.Line(5).find("Geben Sie bitte den gewünschten Pfad ein !"), std::string::npos);
  EXPECT_EQ(b.Row(7, 9, 13), "Verzeichnis :");
  // The path has 19 characters and 12 blanks follow: together the 30 cells of the field and the
  // one after it.
  EXPECT_EQ(b.Row(7, 32, 31), "/home/anna/zevaprog" + std::string(12, ' '));
  EXPECT_EQ(b.Attr(7, 32), b.kit.dialog.fieldCurrent);
  EXPECT_EQ(b.Attr(7, 61), b.kit.dialog.fieldCurrent);  // 30 cells wide
  EXPECT_NE(b.Attr(7, 62), b.kit.dialog.fieldCurrent);
}

TEST(InstallerScreens, ExplanationShowsTheTypedPath) {
  Bench b;
  // A short home keeps the number of backspaces small; it is never touched on the disk because the
  // test stops before the go-ahead.
  b.RetypePath("/h", "/srv/Schüler");
  b.dev.PushKeys({ui::kKeyEnter});
  ASSERT_TRUE(b.RunInstaller("/h"));
  for (const auto& row : kExplanation) {
    std::string want = row[1];
    // The length is taken after the conversion to CP437, where a character is one byte and one
    // cell; the UTF-8 size would be too large for rows with umlauts.
    EXPECT_EQ(b.Row(std::stoi(row[0]), 4, static_cast<int>(Utf8ToCp437(want).size())), want) << row[0];
  }
  EXPECT_EQ(b.Row(4, 3, 74), std::string(74, ' '));
  // Two white-on-green double boxes with shadows on the cyan screen.
  EXPECT_EQ(b.Row(2, 2, 1), "╔");
  EXPECT_EQ(b.Row(11, 77, 1), "╝");
  EXPECT_EQ(b.Row(14, 2, 1), "╔");
  EXPECT_EQ(b.Row(21, 77, 1), "╝");
  EXPECT_EQ(b.Attr(3, 4), 0x2F);
  EXPECT_EQ(b.Attr(17, 30), 0x2F);
  // These two cells lie in the shadows: row 12 is just below the upper box, which ends in row 11,
  // and row 22 with column 78 is just outside the lower right corner of the other one. Row 13
  // between the boxes keeps the screen colour.
  EXPECT_EQ(b.Attr(12, 4), 0x07);
  EXPECT_EQ(b.Attr(22, 78), 0x07);
  EXPECT_EQ(b.Attr(13, 40), 0x34);
  // The colour for what follows is already blue on cyan although the cells shown are still red on
  // cyan; the copy screen later appears in it.
  EXPECT_EQ(b.kit.screen().color, 0x31);
  // The welcome line is gone with the cleared screen.
  EXPECT_EQ(b.Line(1), "");
  EXPECT_EQ(b.Row(24, 10, 14), " Installieren ");
  EXPECT_EQ(b.Row(24, 30, 14), " Abbrechen    ");
}

// A long path is shortened in the middle so that both rows stay inside
// their box; a path that fits is shown whole.
TEST(InstallerScreens, ALongPathStaysInsideTheBoxes) {
  const std::string start = "/srv/schule/verwaltung";
  const std::string end = "/lehrer/zevaprog";
  const std::string path = start + "/" + std::string(40, 'x') + end;  // 79 characters
  Bench b;
  b.RetypePath("/h", path);
  b.dev.PushKeys({ui::kKeyEnter});
  ASSERT_TRUE(b.RunInstaller("/h"));
  for (int row : {6, 17}) {
    SCOPED_TRACE(row);
    // The right border must still be there and the three columns behind it blank, which shows that
    // the text neither overwrote the frame nor ran past it.
    EXPECT_EQ(b.Row(row, 77, 1), "║");
    EXPECT_EQ(b.Row(row, 78, 3), "   ");
    const std::string text = b.Row(row, 4, 73);
    // The text after the path must survive the shortening, so it serves as the anchor for finding
    // the end of the path.
    const std::string tail = row == 6 ? " angelegt." : " wechseln !";
    const size_t at = text.find(tail);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find("..."), std::string::npos) << text;
    EXPECT_NE(text.find("/srv/"), std::string::npos) << text;
    EXPECT_NE(text.find("zevaprog" + tail), std::string::npos) << text;
  }
  // Row 6 has more room than row 17 and keeps the last two folders whole; in row 17 just the last
  // name is asked for.
  EXPECT_NE(b.Row(6, 4, 73).find(end + " angelegt."), std::string::npos) << b.Row(6, 4, 73);
  // The widths are what the rows leave for the path. From column 4 to the border in column 77
  // there are 73 cells. Row 6 spends 12 on "Verzeichnis " and 10 on " angelegt.", leaving 51; row
  // 17 spends 38 before the path and 11 after it, leaving 24.
  EXPECT_EQ(ShortPath(path, 51).size(), 51u);
  EXPECT_EQ(ShortPath(path, 79), path);
  EXPECT_EQ(ShortPath("/kurz", 24), "/kurz");
}

TEST(InstallerPathDialog, EscEnterAndCloseBoxEndItKeepingThePath) {
  const std::pair<const char*, Event> cases[] = {
      {"Esc", Event::Key(ui::kKeyEsc)},
      {"Enter", Event::Key(ui::kKeyEnter)},
      {"close box", Event::Down(5, 9)},
  };
  for (const auto& [name, end] : cases) {
    Bench b;
    b.RetypePath("/h", "/x/neu");
    // Esc is no cancel in this dialog: like Enter and the close box it accepts what stands in the
    // field and leads on to the explanation. The close box sits two columns right of the dialog's
    // left edge, hence column 9.
    b.dev.Push(end);
    ASSERT_TRUE(b.RunInstaller("/h")) << name;
    EXPECT_EQ(b.Row(6, 4, 28), "Verzeichnis /x/neu angelegt.") << name;
    EXPECT_EQ(b.Row(24, 10, 14), " Installieren ") << name;
  }
}

TEST(InstallerPathDialog, OtherKeysKeepItOpen) {
  Bench b;
  // None of these keys may end the dialog or move away from its single field. The "/x" typed
  // afterwards must still arrive at the end of the starting path.
  b.dev.PushKeys({ui::kKeyF1, ui::kKeyTab, ui::kKeyDown, ui::kKeyF10, ui::kKeyShiftTab});
  b.Type("/x");
  ASSERT_TRUE(b.RunInstaller("/h"));
  EXPECT_EQ(b.Row(7, 9, 13), "Verzeichnis :");
  EXPECT_EQ(b.Row(7, 32, 14), "/h/zevaprog/x ");
  EXPECT_EQ(b.Row(3, 10, 11), "Willkommen ");
}

TEST(InstallerGoAhead, OtherKeysAndClicksAreIgnored) {
  Bench b;
  b.dev.PushKeys({ui::kKeyEnter});
  b.Key('I');
  b.Key('A');
  b.Key('x');
  b.Key(' ');
  b.dev.PushKeys({ui::kKeyEnter, ui::kKeyEsc, ui::kKeyF1, ui::kKeyF10});
  // The buttons cover columns 10 to 23 and 30 to 43 of row 24, so the clicks here all miss them.
  b.dev.Push(Event::Down(1, 1));
  b.dev.Push(Event::Down(24, 26));  // between the buttons
  b.dev.Push(Event::Down(25, 12));  // the shadow under a button
  ASSERT_TRUE(b.RunInstaller(b.home().string()));
  EXPECT_EQ(b.Row(3, 4, 28), "O.K. Eingabe abgeschlossen !");
  EXPECT_EQ(b.Row(24, 10, 14), " Installieren ");
  // Before the go-ahead nothing may be created on the disk, not even the target folder.
  EXPECT_FALSE(fs::exists(b.home()));
}

TEST(InstallerGoAhead, CancelEndsAtOnceLeavingTheScreen) {
  const std::pair<const char*, Event> cases[] = {
      {"a", Event::Key(kKeyCancel)},
      {"click", Event::Down(24, 31)},
  };
  for (const auto& [name, cancel] : cases) {
    Bench b;
    b.dev.PushKeys({ui::kKeyEnter});
    b.dev.Push(cancel);
    b.Key('x');  // never read
    // False says that the installer returned by itself, and the one event left over shows that it
    // did so without asking for another key.
    EXPECT_FALSE(b.RunInstaller(b.home().string())) << name;
    EXPECT_EQ(b.dev.remaining(), 1u) << name;
    EXPECT_EQ(b.Row(3, 4, 28), "O.K. Eingabe abgeschlossen !") << name;
    EXPECT_EQ(b.Row(24, 10, 14), " Installieren ") << name;
    EXPECT_FALSE(fs::exists(b.home())) << name;
  }
}

TEST(InstallerCopy, InstallCopiesTheTopFolderIntoANewFolder) {
  const std::pair<const char*, Event> cases[] = {
      {"i", Event::Key(kKeyInstall)},
      {"click", Event::Down(24, 15)},
  };
  for (const auto& [name, go] : cases) {
    SCOPED_TRACE(name);
    Bench b;
    b.dev.PushKeys({ui::kKeyEnter});
    // The letter and the click must lead to the same result; column 15 lies inside the first
    // button.
    b.dev.Push(go);
    // Without a further key it waits on the copy's lines.
    ASSERT_TRUE(b.RunInstaller(b.home().string()));
    const fs::path target = b.home() / "zevaprog";
    ExpectMediumIn(target);
    // ExpectMediumIn looks for known names; the count of two also rules out extra files.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2);
    EXPECT_EQ(b.Line(1), "NUTZER40.DAT");
    EXPECT_EQ(b.Line(2), "PROGRAMM.BIN");
    EXPECT_EQ(b.Line(3), "2 Datei(en) kopiert");
    EXPECT_EQ(b.Line(4), "");
    EXPECT_EQ(b.Line(5), "Weiter mit einer beliebigen Taste ...");
    EXPECT_EQ(b.Line(24), "");  // the buttons went with the cleared screen
    EXPECT_EQ(b.Attr(10, 40), 0x31);
  }
}

// Installed twice into the same folder: the settings changed in between
// stay, the program is replaced.
TEST(InstallerCopy, ASecondInstallKeepsTheChangedSettings) {
  Bench first;
  // The last Enter answers the prompt on the copy screen, so the first installation runs to its
  // end and gives false.
  first.dev.PushKeys({ui::kKeyEnter, kKeyInstall, ui::kKeyEnter});
  EXPECT_FALSE(first.RunInstaller(first.home().string()));
  const fs::path target = first.home() / "zevaprog";
  ExpectMediumIn(target);
  // Both files are changed, so a kept file and a replaced one can be told apart from the medium's
  // own bytes.
  WriteBytes(target / "NUTZER40.DAT", "Gymnasium am See\r\n");
  WriteBytes(target / "PROGRAMM.BIN", "alt");

  Bench second;
  second.dev.PushKeys({ui::kKeyEnter, kKeyInstall});
  ASSERT_TRUE(second.RunInstaller(first.home().string()));  // waits on the copy's lines
  // The kept settings file is not listed among the copied ones: its message comes after them, and
  // the count covers just the one file written.
  EXPECT_EQ(second.Line(1), "PROGRAMM.BIN");
  EXPECT_EQ(second.Line(2), "NUTZER40.DAT ist schon vorhanden und bleibt erhalten (eigene Einstellungen)");
  EXPECT_EQ(second.Line(3), "1 Datei(en) kopiert");
  EXPECT_EQ(Bytes(target / "NUTZER40.DAT"), "Gymnasium am See\r\n");
  EXPECT_EQ(Bytes(target / "PROGRAMM.BIN"), Bytes(kMedium / "PROGRAMM.BIN"));
  EXPECT_EQ(LeftOvers(target), std::vector<std::string>{});
}

TEST(InstallerCopy, EndsAfterAKeyOnTheCopyScreen) {
  Bench b;
  b.dev.PushKeys({ui::kKeyEnter, kKeyInstall, ui::kKeyF1, ui::kKeyEsc});
  EXPECT_FALSE(b.RunInstaller(b.home().string()));
  // Both F1 and Esc must have been read by the time the installer returns.
  EXPECT_EQ(b.dev.remaining(), 0u);
  ExpectMediumIn(b.home() / "zevaprog");
}

// The typed target, the lines on the screen, and where the medium must be.
TEST(InstallerCopy, Targets) {
  // Designed for a table: setup prepares the folder before the run, and check looks at what
  // copiedTo cannot express, such as files that must stay unchanged.
  struct Case {
    const char* name;
    std::function<void(const fs::path& root)> setup;
    std::string typed;  // "{root}" is the temporary folder
    std::vector<std::string> lines;  // the screen's rows
    const char* copiedTo;  // under the temporary folder; nullptr: nowhere
    std::function<void(const fs::path& root)> check;
    const char* medium = nullptr;  // under the temporary folder; nullptr: the fixture
  };
  const std::string count2 = "2 Datei(en) kopiert";
  const std::string count0 = "0 Datei(en) kopiert";
  // This text has 52 characters with its last blank. "dort liegt eine Datei" brings the row to 73
  // and " gleichen" would make 82, past the 80 columns, so the expected lines break there. With
  // "ein Teil des Pfades ist kein" the row is exactly 80 long and still fits.
  const std::string cannotCreate = "Fehler: Zielverzeichnis kann nicht angelegt werden: ";
  const std::string nothing = "Kein Zielverzeichnis angegeben: es wurde nichts kopiert.";
  auto none = [](const fs::path&) {};
  const Case cases[] = {
      {"new folder with its parents", none, "{root}/a/b/c", {"NUTZER40.DAT", "PROGRAMM.BIN", count2}, "a/b/c", none},
      {"existing program replaced, own settings kept",
       [](const fs::path& r) {
         fs::create_directories(r / "t");
         WriteBytes(r / "t" / "NUTZER40.DAT", "eigene Einstellungen\r\n");
         // The old content is long so that a copy which wrote over it without cutting it off would
         // leave a tail behind.
         WriteBytes(r / "t" / "PROGRAMM.BIN", "alt, viel l\xe4nger als die neue Datei ...............\r\n");
         WriteBytes(r / "t" / "EIGENES.TXT", "bleibt");
       },
       "{root}/t",
       {"PROGRAMM.BIN", "NUTZER40.DAT ist schon vorhanden und bleibt erhalten (eigene Einstellungen)",
        "1 Datei(en) kopiert"},
       nullptr,
       [](const fs::path& r) {
         EXPECT_EQ(Bytes(r / "t" / "PROGRAMM.BIN"), Bytes(kMedium / "PROGRAMM.BIN"));
         EXPECT_EQ(Bytes(r / "t" / "NUTZER40.DAT"), "eigene Einstellungen\r\n");
         EXPECT_EQ(Bytes(r / "t" / "EIGENES.TXT"), "bleibt");
       }},
      {"own settings in another letter case",
       [](const fs::path& r) {
         fs::create_directories(r / "t");
         // Where file names are case-sensitive this is a different name from NUTZER40.DAT, so the
         // installer has to compare without regard to case to find the user's settings.
         WriteBytes(r / "t" / "Nutzer40.dat", "eigene\r\n");
       },
       "{root}/t",
       {"PROGRAMM.BIN", "Nutzer40.dat ist schon vorhanden und bleibt erhalten (eigene Einstellungen)",
        "1 Datei(en) kopiert"},
       nullptr,
       [](const fs::path& r) {
         EXPECT_EQ(Bytes(r / "t" / "Nutzer40.dat"), "eigene\r\n");
         EXPECT_FALSE(fs::exists(r / "t" / "NUTZER40.DAT")) << "no second settings file";
       }},
      {"trailing separator", none, "{root}/t/", {"NUTZER40.DAT", "PROGRAMM.BIN", count2}, "t", none},
      {"doubled trailing separator", none, "{root}/t//", {"NUTZER40.DAT", "PROGRAMM.BIN", count2}, "t", none},
      {"home folder", none, "~/x", {"NUTZER40.DAT", "PROGRAMM.BIN", count2}, "home/x", none},
      {"umlaut in the name", none, "{root}/Schüler", {"NUTZER40.DAT", "PROGRAMM.BIN", count2}, "Schüler", none},
      {"a file where the folder should be",
       [](const fs::path& r) { WriteBytes(r / "f", "Datei"); },
       "{root}/f",
       {cannotCreate + "dort liegt eine Datei", "gleichen Namens", count0},
       nullptr,
       [](const fs::path& r) { EXPECT_EQ(Bytes(r / "f"), "Datei"); }},
      {"a file in the path",
       [](const fs::path& r) { WriteBytes(r / "f", "Datei"); },
       "{root}/f/sub",
       {cannotCreate + "ein Teil des Pfades ist kein", "Verzeichnis", count0},
       nullptr,
       [](const fs::path& r) { EXPECT_EQ(Bytes(r / "f"), "Datei"); }},
      {"a folder in place of a file",
       [](const fs::path& r) { fs::create_directories(r / "t" / "NUTZER40.DAT"); },
       "{root}/t",
       {"Fehler: NUTZER40.DAT kann nicht kopiert werden: dort liegt ein Verzeichnis", "gleichen Namens", count0},
       nullptr,
       [](const fs::path& r) {
         EXPECT_TRUE(fs::is_directory(r / "t" / "NUTZER40.DAT"));
         // NUTZER40.DAT comes first in the sorted order, so its failure keeps PROGRAMM.BIN from
         // being reached.
         EXPECT_FALSE(fs::exists(r / "t" / "PROGRAMM.BIN"));  // the copy stops there
       }},
      {"empty path", none, "", {nothing}, nullptr, none},
      {"blanks only", none, "   ", {nothing}, nullptr, none},
      {"the medium itself",
       [](const fs::path& r) { fs::copy(kMedium, r / "m", fs::copy_options::recursive); },
       "{root}/m/",
       {"Das Zielverzeichnis ist das Installationsmedium selbst: es wurde nichts kopiert."},
       nullptr,
       [](const fs::path& r) { EXPECT_EQ(std::distance(fs::directory_iterator(r / "m"), fs::directory_iterator()), 3); },
       "m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b;
    const fs::path root = b.tmp.path();
    c.setup(root);
    std::string typed = c.typed;
    // The placeholder is 6 characters long. Cases without it, such as "~/x" or the blank ones, are
    // typed as they stand.
    if (size_t at = typed.find("{root}"); at != std::string::npos) typed.replace(at, 6, root.string());
    const fs::path medium = c.medium ? root / c.medium : kMedium;
    // Install is called directly, past the dialog and the go-ahead. The path is handed over in
    // CP437, and the home lies under root, which is why "~/x" ends in home/x.
    ASSERT_TRUE(b.Run([&] { Install(b.kit, ui::Cp(typed), medium, b.home().string()); }));
    // Lines longer than the screen go on in the next row after a whole word.
    std::vector<std::string> rows = c.lines;
    // A blank row and the prompt follow the messages in each case. Screen rows count from 1, hence
    // the i + 1 below.
    rows.push_back("");
    rows.push_back("Weiter mit einer beliebigen Taste ...");
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(b.Line(static_cast<int>(i) + 1), rows[i]) << i;
    // Without a copiedTo the home must not have appeared; anything more specific is left to check.
    if (c.copiedTo) ExpectMediumIn(root / fs::path(c.copiedTo));
    else EXPECT_FALSE(fs::exists(root / "home"));
    c.check(root);
    EXPECT_EQ(LeftOvers(root), std::vector<std::string>{});
  }
}

TEST(InstallerCopy, KeepsPermissionBitsAndSkipsAllButFiles) {
  TempDir tmp;
  const fs::path medium = tmp.path() / "medium";
  fs::create_directories(medium / "unter");
  WriteBytes(medium / "prog", "#!/bin/sh\n");
  WriteBytes(medium / "daten", "x");
  WriteBytes(medium / "NUTZER40.DAT", "s");  // what makes the folder a medium
  fs::permissions(medium / "prog", fs::perms(0755));
  fs::permissions(medium / "daten", fs::perms(0644));
  // The link is relative to its own folder, so it names the medium's prog.
  fs::create_symlink("prog", medium / "verweis");
  const CopyOutcome out = CopyMedium(medium, tmp.path() / "ziel");
  EXPECT_EQ(out.error, "");
  // A link to a file counts as the file it names.
  EXPECT_EQ(out.files, (std::vector<std::string>{"NUTZER40.DAT", "daten", "prog", "verweis"}));
  // The mask leaves out whatever lies beyond the 0777 and special bits, so the comparison is about
  // the permissions alone.
  EXPECT_EQ(fs::status(tmp.path() / "ziel" / "prog").permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(fs::status(tmp.path() / "ziel" / "daten").permissions() & fs::perms::all, fs::perms(0644));
  // The content is copied, not the link, so the target does not depend on the medium being there
  // later.
  EXPECT_FALSE(fs::is_symlink(tmp.path() / "ziel" / "verweis"));
  EXPECT_EQ(Bytes(tmp.path() / "ziel" / "verweis"), "#!/bin/sh\n");
  EXPECT_FALSE(fs::exists(tmp.path() / "ziel" / "unter"));
}

// What is copied from where: a medium gives its whole top folder, an
// installed location only ZEVA's programs and its shipped settings.
TEST(InstallerCopy, FilesToInstallByLayout) {
  struct Case {
    const char* name;
    std::vector<std::string> files;  // laid out under the temporary folder
    const char* from;                // the installer's folder
    std::vector<std::string> want;   // relative to the temporary folder
  };
  // sudo, gpasswd and the other foreign files stand for a shared system folder: copying usr/bin as
  // if it were a medium would take them along. zeva-desktop and "anderes" are left out too.
  const std::vector<std::string> usr = {"usr/bin/zeva", "usr/bin/zeva-install", "usr/bin/zeva-desktop",
                                        "usr/bin/sudo", "usr/bin/gpasswd", "usr/share/zeva/NUTZER40.DAT",
                                        "usr/share/zeva/anderes", "usr/share/doc/zeva/FONT-LICENSE.txt"};
  // The order counts as well: a medium's files come sorted by name with capitals first, while the
  // package layout gives the settings before the programs. A missing data folder is no error; the
  // programs are then listed alone.
  const Case cases[] = {
      {"medium",
       {"m/zeva", "m/zeva-install", "m/NUTZER40.DAT", "m/LIESMICH", "m/unter/x"},
       "m",
       {"m/LIESMICH", "m/NUTZER40.DAT", "m/zeva", "m/zeva-install"}},
      {"medium, settings in lower case", {"m/zeva", "m/nutzer40.dat"}, "m", {"m/nutzer40.dat", "m/zeva"}},
      {"package layout", usr, "usr/bin",
       {"usr/share/zeva/NUTZER40.DAT", "usr/bin/zeva", "usr/bin/zeva-install"}},
      {"bin folder without the data folder",
       {"opt/bin/zeva", "opt/bin/zeva-install", "opt/bin/zeva-desktop", "opt/bin/vim"},
       "opt/bin",
       {"opt/bin/zeva", "opt/bin/zeva-install"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    for (const std::string& f : c.files) {
      fs::create_directories((tmp.path() / f).parent_path());
      // The content is the file's own relative path; the test looks at names, so it merely has to
      // be there.
      WriteBytes(tmp.path() / f, f);
    }
    const CopySources got = FilesToInstall(tmp.path() / c.from);
    EXPECT_EQ(got.error, "");
    std::vector<std::string> names;
    // The settings come from a sibling of the installer's folder, so paths are compared relative
    // to the temporary root and not to c.from.
    for (const fs::path& p : got.files) names.push_back(p.lexically_relative(tmp.path()).string());
    EXPECT_EQ(names, c.want);
  }
}

TEST(InstallerCopy, AMissingMediumIsReported) {
  TempDir tmp;
  const CopyOutcome out = CopyMedium(tmp.path() / "fehlt", tmp.path() / "ziel");
  EXPECT_EQ(out.error, ui::Cp("Fehler: Installationsmedium kann nicht gelesen werden: nicht vorhanden"));
  EXPECT_TRUE(out.files.empty());
  // The medium is looked at before the target is created, so a failure leaves no empty folder.
  EXPECT_FALSE(fs::exists(tmp.path() / "ziel"));
}

TEST(InstallerCopy, ManyFilesScrollTheScreen) {
  Bench b;
  const fs::path medium = b.tmp.path() / "medium";
  fs::create_directories(medium);
  WriteBytes(medium / "NUTZER40.DAT", "s");
  // Counting from 100 gives three digits throughout, so sorting by name is the same as sorting by
  // number. With the settings file there are 30 files.
  for (int i = 0; i < 29; ++i) WriteBytes(medium / ("f" + std::to_string(100 + i)), "x");
  // Called directly, Install does not get the colour from the explanation screen, so it is set
  // here: 1 on 3 is 0x31.
  b.kit.screen().SetColor(1, 3);
  ASSERT_TRUE(b.Run([&] { Install(b.kit, ui::Cp((b.tmp.path() / "ziel").string()), medium, ""); }));
  // 33 lines: the first nine scrolled away, the cursor on the new last row.
  EXPECT_EQ(b.Line(1), "f108");
  EXPECT_EQ(b.Line(20), "f127");
  EXPECT_EQ(b.Line(21), "f128");
  EXPECT_EQ(b.Line(22), "30 Datei(en) kopiert");
  EXPECT_EQ(b.Line(23), "");
  EXPECT_EQ(b.Line(24), "Weiter mit einer beliebigen Taste ...");
  EXPECT_EQ(b.Line(25), "");
  EXPECT_EQ(b.Attr(25, 1), 0x31);
}

TEST(InstallerPaths, TargetPath) {
  // Blanks alone count as no path, but a leading blank before a name is kept. Trailing separators
  // go, except that the root stays "/". A tilde stands for the home just when it is alone or
  // followed by a separator at the very start.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"  ", ""},
      {"/srv/zeva", "/srv/zeva"},
      {"/srv/zeva/", "/srv/zeva"},
      {"/srv/zeva///", "/srv/zeva"},
      {"/", "/"},
      {"//", "/"},
      {"zeva/", "zeva"},
      {"~", "/home/anna"},
      {"~/", "/home/anna"},
      {"~/x", "/home/anna/x"},
      {"~/x/", "/home/anna/x"},
      {"~x", "~x"},
      {"a/~/x", "a/~/x"},
      {" /blank", " /blank"},
      {"/srv/Schüler", "/srv/Schüler"},
  };
  for (const auto& [typed, want] : cases)
    EXPECT_EQ(TargetPath(ui::Cp(typed), "/home/anna").string(), want) << typed;
  // Without a home there is nothing to put in place of the tilde, so the text stays as typed.
  EXPECT_EQ(TargetPath("~/x", "").string(), "~/x");
}

TEST(InstallerPaths, DefaultTargetDir) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/anna", "/home/anna/zevaprog"},
      {"/home/anna/", "/home/anna/zevaprog"},
      {"/home/jörg", "/home/jörg/zevaprog"},
      {"/", "/zevaprog"},
      {"/home/\xe5\xa4\xaa\xe9\x83\x8e", "~/zevaprog"},  // a name CP437 cannot show
      {"", "zevaprog"},
  };
  // The result is meant for the dialog's field and so is in CP437; the expected text is converted
  // to match.
  for (const auto& [home, want] : cases) EXPECT_EQ(DefaultTargetDir(home), ui::Cp(want)) << home;
  // The starting path leads back to the same folder.
  EXPECT_EQ(TargetPath(DefaultTargetDir("/home/jörg"), "/home/jörg").string(), "/home/jörg/zevaprog");
  // The detour over "~" makes this work: the field shows "~/zevaprog", and TargetPath puts in the
  // real UTF-8 home, which CP437 could not have carried.
  EXPECT_EQ(TargetPath(DefaultTargetDir("/home/\xe5\xa4\xaa"), "/home/\xe5\xa4\xaa").string(),
            "/home/\xe5\xa4\xaa/zevaprog");
}

TEST(InstallerPaths, MediumIsTheFolderOfTheRunningProgram) {
  const fs::path medium = MediumFolder();
  // The running program here is the test binary, so this check depends on its file name zeva_tests
  // and must follow if the build target is renamed.
  EXPECT_TRUE(fs::is_regular_file(medium / "zeva_tests")) << medium;
}

}  // namespace
}  // namespace zeva::installer
