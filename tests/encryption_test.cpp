// SPDX-License-Identifier: GPL-3.0-or-later
// Encrypting the pupils' data, from the title screen: turning it on converts
// the folder and leaves no plain copy, the next start asks for the password,
// a wrong password, a cut and a damaged file are each said and lose nothing,
// a save and a rescue are encrypted, turning it off converts back.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/age.h"
#include "base/fileio.h"
#include "base/vault.h"
#include "files/exam_file.h"
#include "gradebook/book_file.h"
#include "gradebook/grade_file_screen.h"
#include "harness.h"
#include "printer/pdf_page.h"
#include "pty_program.h"
#include "run_program.h"
#include "shell/shell.h"
#include "store/exam_file_format.h"
#include "store/gradebook_format.h"

namespace zeva::testing {
namespace {

namespace fs = std::filesystem;
using base::AgeDecrypt;
using base::AgeEncrypt;
using base::AgeStatus;
using base::Secret;
using base::TheVault;

const fs::path kClass = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "class_24.seq";
const fs::path kThree = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq";
constexpr const char* kPassword = "Klasse-7b-2027!";
constexpr int kFastWorkFactor = 10;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The vault is the program's one: each test leaves it as a program starts.
struct EncryptionTest : ::testing::Test {
  EncryptionTest() { TheVault().SetWorkFactor(kFastWorkFactor); }
  ~EncryptionTest() override {
    TheVault().SetOn(false);
    TheVault().SetAsker({});
    TheVault().SetWorkFactor(base::kAgeWorkFactor);
  }

  void RunProgram() { ASSERT_TRUE(h.Run([&] { RunZeva(h.z); })); }
  // What the device shows last (a box that an unwinding closes stays).
  bool ScreenHas(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (h.dev.presented().RowText(r, 1, -1).find(text) != std::string::npos) return true;
    return false;
  }
  std::string Screen() const {
    std::string all;
    for (int r = 1; r <= 25; ++r) all += h.dev.presented().RowText(r, 1, -1) + "\n";
    return all;
  }
  // An encrypted folder as ZEVA leaves it: the settings say so, the tests
  // are NAME.seq.age.
  void EncryptedFolder(const std::vector<std::pair<std::string, fs::path>>& tests) { EncryptedFolderOf(h, tests); }
  static void EncryptedFolderOf(Harness& h, const std::vector<std::pair<std::string, fs::path>>& tests) {
    ShipSettings(h);
    std::string settings = ReadAll(h.tmp.path() / "NUTZER40.DAT");
    settings += "ZEVA-Zusatzdaten 1\r\nverschluesselung age\r\n";
    WriteAll(h.tmp.path() / "NUTZER40.DAT", settings);
    for (const auto& [name, from] : tests)
      WriteAll(h.tmp.path() / (name + ".age"), AgeEncrypt(ReadAll(from), Secret(kPassword), kFastWorkFactor));
  }
  void Dateiverwaltung(const char* letter) {
    h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
    h.Type(letter);
  }

  Harness h;
};

TEST_F(EncryptionTest, TurningItOnConvertsTheFolderAndLeavesNoPlainCopy) {
  ShipSettings(h);
  const std::string shipped = ReadAll(h.tmp.path() / "NUTZER40.DAT");
  fs::copy_file(kClass, h.tmp.path() / "MATHE.seq");
  fs::copy_file(kThree, h.tmp.path() / "DEUTSCH.seq");
  const fs::path book = fs::path(ZEVA_SOURCE_DIR) / "tests/corpus/gradebook/unknown_members.notenbuch";
  fs::copy_file(book, h.tmp.path() / "7b.notenbuch");
  // The test in memory is one of them, opened.
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyDown, ui::kKeyEnter});
  Dateiverwaltung("v");
  h.Type("kurz");  // too short: said, and asked again
  h.Keys({ui::kKeyEnter});
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  h.Type("Klasse-7b-2026!");  // not the same: said, and asked again
  h.Keys({ui::kKeyEnter});
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  RunProgram();
  EXPECT_TRUE(ScreenHas("Verschlüsselung ist eingeschaltet (age, scrypt).")) << Screen();
  EXPECT_TRUE(ScreenHas("3 Datei(en) verschlüsselt, unverschlüsselte gelöscht.")) << Screen();
  EXPECT_GE(h.dev.beeps(), 2);

  // Only the encrypted files are left, and nothing in the folder names a
  // student, a class or the test.
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(h.tmp.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"7b.notenbuch.age", "DEUTSCH.seq.age", "MATHE.seq.age", "NUTZER40.DAT"}));
  std::vector<std::string> words;
  for (const fs::path& fixture : {kClass, kThree}) {
    const Exam t = ParseExamFile(ReadAll(fixture));
    words.push_back(t.TestName);
    for (int s = 1; s <= t.StudentCount; ++s) {
      words.push_back(t.LastName[s]);
      words.push_back(t.FirstName[s]);
    }
  }
  const GradeBook b = ParseGradeBook(ReadAll(book));
  words.push_back(b.Teacher);
  for (const BookStudent& st : b.Students) {
    words.push_back(st.LastName);
    words.push_back(st.FirstName);
  }
  // Words of five letters at least: a shorter one turns up by chance in the
  // random bytes and base64 text of an encrypted file now and then ("Ben" in
  // a header's salt), while anything written in the clear holds the longer
  // names too.
  for (const std::string& name : names) {
    const std::string bytes = ReadAll(h.tmp.path() / name);
    for (const std::string& w : words) {
      if (w.size() >= 5) {
        EXPECT_EQ(bytes.find(w), std::string::npos) << w << " in " << name;
      }
    }
  }
  // Each opens with the password to the very bytes it had; the settings say
  // the folder is encrypted and hold no password.
  std::string plain;
  ASSERT_EQ(AgeDecrypt(ReadAll(h.tmp.path() / "MATHE.seq.age"), Secret(kPassword), plain), AgeStatus::kOk);
  EXPECT_EQ(plain, ReadAll(kClass));
  ASSERT_EQ(AgeDecrypt(ReadAll(h.tmp.path() / "DEUTSCH.seq.age"), Secret(kPassword), plain), AgeStatus::kOk);
  EXPECT_EQ(plain, ReadAll(kThree));
  const std::string settings = ReadAll(h.tmp.path() / "NUTZER40.DAT");
  EXPECT_EQ(settings.substr(0, shipped.size()), shipped);
  EXPECT_NE(settings.find("\r\nZEVA-Zusatzdaten 1\r\n", shipped.size() - 2), std::string::npos);
  EXPECT_TRUE(settings.ends_with("\r\nverschluesselung age\r\nsperre 10\r\n")) << settings;
  EXPECT_EQ(settings.find("Klasse-7b"), std::string::npos);
  // The test opened before is known by its new name.
  EXPECT_EQ(h.z.KeptFile.filename(), "MATHE.seq.age");
}

TEST_F(EncryptionTest, TheNextStartAsksForThePasswordAndOpensTheTests) {
  EncryptedFolder({{"MATHE.seq", kClass}});
  // Each run is a start of the program: the password first.
  RunProgram();
  EXPECT_TRUE(ScreenHas("Die Schülerdaten sind verschlüsselt.")) << Screen();
  EXPECT_TRUE(ScreenHas("Kennwort  :"));

  // A wrong password is said as such, and never shown.
  h.Type("falsch-falsch");
  h.Keys({ui::kKeyEnter});
  RunProgram();
  EXPECT_TRUE(ScreenHas("Falsches Kennwort ! Bitte noch einmal.")) << Screen();
  EXPECT_FALSE(ScreenHas("falsch")) << Screen();

  // The right one opens the chooser's file, listed by its plain name.
  h.Type("falsch-falsch");
  h.Keys({ui::kKeyEnter});
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter});
  RunProgram();
  EXPECT_TRUE(ScreenHas("MATHE.seq")) << Screen();
  EXPECT_FALSE(ScreenHas("MATHE.seq.age")) << Screen();
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
  RunProgram();
  EXPECT_TRUE(ScreenHas("Test: MATHE.seq.age")) << Screen();
  EXPECT_EQ(ExamFileBytes(h.z.exam), ExamFileBytes(ParseExamFile(ReadAll(kClass))));
}

TEST_F(EncryptionTest, AWrongPasswordACutAndADamagedFileEachSayTheirOwnAndLoseNothing) {
  EncryptedFolder({{"A.seq", kClass}, {"B.seq", kThree}, {"C.seq", kThree}});
  WriteAll(h.tmp.path() / "D.seq.age", AgeEncrypt(ReadAll(kThree), Secret("ein-anderes-Kennwort"), kFastWorkFactor));
  std::string cut = ReadAll(h.tmp.path() / "B.seq.age");
  cut.resize(cut.find("\n---") + 49 + 8);  // inside the payload's nonce
  WriteAll(h.tmp.path() / "B.seq.age", cut);
  std::string flipped = ReadAll(h.tmp.path() / "C.seq.age");
  flipped[flipped.size() - 40] ^= 0x04;
  WriteAll(h.tmp.path() / "C.seq.age", flipped);
  std::map<std::string, std::string> before;
  for (const char* n : {"A.seq.age", "B.seq.age", "C.seq.age", "D.seq.age"}) before[n] = ReadAll(h.tmp.path() / n);
  const std::string a = ExamFileBytes(ParseExamFile(ReadAll(kClass)));

  struct Case {
    int down;  // in the chooser: A B C D
    std::vector<const char*> said;
    bool otherPassword;
  } cases[] = {
      {1, {"Fehler Nr. 62", "Verschlüsselte Datei ist abgeschnitten (unvollständig)"}, false},
      {2, {"Fehler Nr. 75", "Verschlüsselte Datei ist beschädigt"}, false},
      {3, {"Fehler Nr. 70", "Falsches Kennwort: Datei nicht geöffnet"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said.back());
    // The password, A opened, then the other one.
    h.Type(kPassword);
    h.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
    h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter});
    for (int i = 0; i < c.down; ++i) h.Keys({ui::kKeyDown});
    h.Keys({ui::kKeyEnter});
    if (c.otherPassword) {
      RunProgram();
      EXPECT_TRUE(ScreenHas("Diese Datei hat ein anderes Kennwort.")) << Screen();
      h.Type(kPassword);
      h.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
      h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter});
      for (int i = 0; i < c.down; ++i) h.Keys({ui::kKeyDown});
      h.Keys({ui::kKeyEnter, ui::kKeyEsc});
    }
    RunProgram();
    for (const char* text : c.said) EXPECT_TRUE(ScreenHas(text)) << text << "\n" << Screen();
    EXPECT_EQ(ExamFileBytes(h.z.exam), a) << "the test in memory stays";
  }
  for (const auto& [name, bytes] : before) EXPECT_EQ(ReadAll(h.tmp.path() / name), bytes) << name;
}

TEST_F(EncryptionTest, ASaveWritesOnlyTheEncryptedFile) {
  EncryptedFolder({{"MATHE.seq", kClass}});
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
  // Saved under a new name, and over the one it came from.
  Dateiverwaltung("a");
  h.Type("NEU");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  Dateiverwaltung("a");
  h.Type("MATHE");
  h.Keys({ui::kKeyEnter});
  h.Type("j");
  h.Keys({ui::kKeyEnter});
  RunProgram();
  const std::string expected = ExamFileBytes(h.z.exam);
  for (const char* name : {"NEU.seq", "MATHE.seq"}) {
    EXPECT_FALSE(fs::exists(h.tmp.path() / name)) << name;
    std::string plain;
    ASSERT_EQ(AgeDecrypt(ReadAll(h.tmp.path() / (std::string(name) + ".age")), Secret(kPassword), plain),
              AgeStatus::kOk)
        << name;
    EXPECT_EQ(plain, expected) << name;
  }
}

TEST_F(EncryptionTest, TurningItOffConvertsBackToTheVeryBytes) {
  EncryptedFolder({{"MATHE.seq", kClass}, {"DEUTSCH.seq", kThree}});
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  Dateiverwaltung("v");
  h.Type("a");
  RunProgram();
  EXPECT_TRUE(ScreenHas("Verschlüsselung ausschalten und alles unverschlüsselt speichern ? (j/n)")) << Screen();
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  Dateiverwaltung("v");
  h.Type("aj");
  RunProgram();
  EXPECT_TRUE(ScreenHas("2 Datei(en) wieder unverschlüsselt.")) << Screen();
  EXPECT_EQ(ReadAll(h.tmp.path() / "MATHE.seq"), ReadAll(kClass));
  EXPECT_EQ(ReadAll(h.tmp.path() / "DEUTSCH.seq"), ReadAll(kThree));
  EXPECT_FALSE(fs::exists(h.tmp.path() / "MATHE.seq.age"));
  EXPECT_FALSE(fs::exists(h.tmp.path() / "DEUTSCH.seq.age"));
  // A settings file that uses nothing else is the shipped one again, byte
  // for byte.
  EXPECT_EQ(ReadAll(h.tmp.path() / "NUTZER40.DAT"), ReadAll(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT"));
  EXPECT_FALSE(TheVault().On());
}

// Exports while encryption is on: the table and the printouts that become
// files ask first; "u" writes them as they are, "v" as age files, Esc not
// at all. The system printer prints without asking.
TEST_F(EncryptionTest, ExportsAskHowTheyAreWritten) {
  struct Case {
    uint16_t key;
    std::vector<std::string> files;  // besides the test and the settings
    const char* note;
  } cases[] = {
      {0x1675, {"K7B.csv", "ZEVA.PRN"}, "Angehängt an ZEVA.PRN"},
      {0x2F76, {"K7B.csv.age", "ZEVA.PRN.age"}, "Verschlüsselt angehängt an ZEVA.PRN.age"},
      {ui::kKeyEsc, {}, "Nicht gedruckt: keine unverschlüsselte Datei gewünscht"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Harness x;
    EncryptedFolderOf(x, {{"MATHE.seq", kClass}});
    x.z.SetPrinter(std::make_unique<printer::FilePrinter>(x.tmp.path()));
    x.Type(kPassword);
    x.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
    // The table.
    x.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
    x.Type("t");
    x.Type("K7B");
    x.Keys({ui::kKeyEnter, c.key});
    if (c.key != ui::kKeyEsc) x.Keys({ui::kKeyEnter});
    // The class list with grades, to the printer file.
    x.Keys({ui::kKeyRight, ui::kKeyRight});
    x.Type("k");
    x.Keys({c.key});
    ASSERT_TRUE(x.Run([&] { RunZeva(x.z); }));
    bool noted = false;
    for (int r = 1; r <= 25; ++r) noted = noted || x.Row(r).find(c.note) != std::string::npos;
    EXPECT_TRUE(noted);
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(x.tmp.path())) {
      const std::string n = e.path().filename().string();
      if (n != "MATHE.seq.age" && n != "NUTZER40.DAT") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.files);
    for (const std::string& n : names) {
      if (!n.ends_with(".age")) continue;
      std::string plain;
      ASSERT_EQ(AgeDecrypt(ReadAll(x.tmp.path() / n), Secret(kPassword), plain), AgeStatus::kOk) << n;
      // The printer's CP437, the table's UTF-8.
      EXPECT_TRUE(plain.find(ui::Cp("Müller")) != std::string::npos || plain.find("Müller") != std::string::npos) << n;
    }
  }
  TheVault().SetOn(false);
}

// After the minutes the teacher set without input the screen is covered and
// the password forgotten: only the right one (not Esc, not F1) gives the
// screen back as it was; a signal meanwhile still rescues encrypted.
TEST_F(EncryptionTest, TheIdleLockCoversTheScreenUntilThePasswordComes) {
  EncryptedFolder({{"A.seq", kClass}});
  std::string settings = ReadAll(h.tmp.path() / "NUTZER40.DAT");
  WriteAll(h.tmp.path() / "NUTZER40.DAT", settings + "sperre 5\r\n");
  const auto toTheGrid = [&] {
    h.Type(kPassword);
    h.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
    h.Keys({ui::kKeyUp, ui::kKeyEnter});  // Eingabe / Punktetabelle
  };
  toTheGrid();
  RunProgram();
  ASSERT_TRUE(ScreenHas("Müller")) << Screen();

  toTheGrid();
  h.dev.PushIdle();
  RunProgram();
  EXPECT_TRUE(ScreenHas("ZEVA ist gesperrt: die Schülerdaten sind")) << Screen();
  EXPECT_TRUE(ScreenHas("Kennwort  :"));
  for (const char* shown : {"Müller", "Klassenarbeit", "Summe"}) EXPECT_FALSE(ScreenHas(shown)) << shown;

  toTheGrid();
  h.dev.PushIdle();
  h.Type("falsch-falsch");
  h.Keys({ui::kKeyEnter, ui::kKeyF1, ui::kKeyEsc});
  RunProgram();
  EXPECT_TRUE(ScreenHas("ZEVA ist gesperrt: die Schülerdaten sind")) << Screen();
  EXPECT_TRUE(ScreenHas("Falsches Kennwort ! Bitte noch einmal.")) << Screen();
  EXPECT_FALSE(ScreenHas("Müller"));

  toTheGrid();
  h.dev.PushIdle();
  h.Type("falsch-falsch");
  h.Keys({ui::kKeyEnter, ui::kKeyF1});
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  RunProgram();
  EXPECT_TRUE(ScreenHas("Müller")) << Screen();
  EXPECT_FALSE(ScreenHas("gesperrt"));

  // A point typed, then the lock, then the end: the rescue is encrypted with
  // the header kept for it, and there is no plain copy.
  toTheGrid();
  h.Type("7");
  h.Keys({ui::kKeyEnter});
  h.dev.PushIdle();
  h.dev.PushSignal(SIGTERM);
  EXPECT_THROW(RunZeva(h.z), ui::EndSignal);
  EXPECT_FALSE(fs::exists(h.tmp.path() / files::kRescueName));
  std::string plain;
  ASSERT_EQ(AgeDecrypt(ReadAll(h.tmp.path() / (std::string(files::kRescueName) + ".age")), Secret(kPassword), plain),
            AgeStatus::kOk);
  EXPECT_EQ(ParseExamFile(plain).TestName, ParseExamFile(ReadAll(kClass)).TestName);
}

// A grade book is pupils' data as a test is: turning encryption on converts
// it, it is opened from its .age file and saved and rescued only encrypted.
TEST_F(EncryptionTest, AGradeBookIsEncryptedAsATestIs) {
  GradeBook book;
  book.ClassName = "7b";
  book.Subject = "Mathematik";
  book.SchoolYear = "2026/27";
  const std::string plainBytes = GradeBookBytes(book);
  const fs::path dir = h.tmp.path();
  WriteAll(dir / "7b.notenbuch", plainBytes);
  TheVault().Unlock(Secret(kPassword));
  EXPECT_EQ(TheVault().EncryptFolder(dir), 1);
  EXPECT_FALSE(fs::exists(dir / "7b.notenbuch"));
  std::string plain;
  ASSERT_EQ(AgeDecrypt(ReadAll(dir / "7b.notenbuch.age"), Secret(kPassword), plain), AgeStatus::kOk);
  EXPECT_EQ(plain, plainBytes);

  h.z.dir = dir;
  gradebook::OpenBook(h.z, dir / "7b.notenbuch");
  EXPECT_EQ(h.z.book.ClassName, "7b");
  h.z.book.Teacher = "Frau Jäger";
  gradebook::WriteBook(h.z);
  EXPECT_FALSE(fs::exists(dir / "7b.notenbuch"));
  ASSERT_EQ(AgeDecrypt(ReadAll(dir / "7b.notenbuch.age"), Secret(kPassword), plain), AgeStatus::kOk);
  EXPECT_EQ(ParseGradeBook(plain).Teacher, "Frau Jäger");

  h.z.book.Teacher = "Herr Ober";
  ASSERT_TRUE(gradebook::RescueBook(h.z));
  EXPECT_FALSE(fs::exists(dir / "RETTUNG.notenbuch"));
  ASSERT_EQ(AgeDecrypt(ReadAll(dir / "RETTUNG.notenbuch.age"), Secret(kPassword), plain), AgeStatus::kOk);
  EXPECT_EQ(ParseGradeBook(plain).Teacher, "Herr Ober");
  TheVault().Forget();
}

// While the program is locked, a signal rescues each unsaved file, each
// encrypted with a header kept for it: the test in memory and the grade book
// whose change could not be written (another program had changed its file).
TEST_F(EncryptionTest, WhileLockedASignalRescuesTheTestAndTheGradeBook) {
  EncryptedFolder({{"A.seq", kClass}});
  WriteAll(h.tmp.path() / "NUTZER40.DAT", ReadAll(h.tmp.path() / "NUTZER40.DAT") + "sperre 5\r\n");
  GradeBook book;
  book.ClassName = "7b";
  book.Subject = "Mathematik";
  book.SchoolYear = "2026/27";
  const fs::path bookFile = h.tmp.path() / "7b.notenbuch.age";
  WriteAll(bookFile, AgeEncrypt(GradeBookBytes(book), Secret(kPassword), kFastWorkFactor));
  // The test read, the book opened.
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter, ui::kKeyEsc});
  RunProgram();
  ASSERT_EQ(h.z.book.ClassName, "7b");

  // Another program writes the book; a point typed in the grid, then H in
  // the book, whose change is kept in memory only ("n").
  book.Teacher = "Herr Ober";
  WriteAll(bookFile, AgeEncrypt(GradeBookBytes(book), Secret(kPassword), kFastWorkFactor));
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
  h.Keys({ui::kKeyUp, ui::kKeyEnter});  // Eingabe / Punktetabelle
  h.Type("7");
  h.Keys({ui::kKeyEnter, ui::kKeyEsc, ui::kKeyF2});
  h.Type("h");
  h.Keys({kKeyNein, ui::kKeyEnter});
  h.dev.PushIdle();
  h.dev.PushSignal(SIGTERM);
  EXPECT_THROW(RunZeva(h.z), ui::EndSignal);
  EXPECT_TRUE(ScreenHas("ZEVA ist gesperrt")) << Screen();

  for (const char* plain : {"RETTUNG.seq", "RETTUNG.notenbuch"}) EXPECT_FALSE(fs::exists(h.tmp.path() / plain)) << plain;
  std::string plain;
  ASSERT_EQ(AgeDecrypt(ReadAll(h.tmp.path() / "RETTUNG.seq.age"), Secret(kPassword), plain), AgeStatus::kOk);
  EXPECT_EQ(ParseExamFile(plain).TestName, ParseExamFile(ReadAll(kClass)).TestName);
  ASSERT_EQ(AgeDecrypt(ReadAll(h.tmp.path() / "RETTUNG.notenbuch.age"), Secret(kPassword), plain), AgeStatus::kOk);
  EXPECT_EQ(ParseGradeBook(plain).CurrentHalf, 2);
}

// The lock covers a chart as it covers a text screen: the graphics go, and
// the password gives the chart back.
TEST_F(EncryptionTest, TheIdleLockCoversAChartToo) {
  EncryptedFolder({{"A.seq", kClass}});
  WriteAll(h.tmp.path() / "NUTZER40.DAT", ReadAll(h.tmp.path() / "NUTZER40.DAT") + "sperre 5\r\n");
  const auto toTheChart = [&] {
    h.Type(kPassword);
    h.Keys({ui::kKeyEnter, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
    h.Keys({ui::kKeyRight, ui::kKeyRight, ui::kKeyEnter});  // Auswertung / 1) Noten
  };
  toTheChart();
  RunProgram();
  ASSERT_EQ(h.dev.presented().mode, ui::Screen::Mode::Graphics);
  const ui::Screen chart = h.dev.presented();

  toTheChart();
  h.dev.PushIdle();
  RunProgram();
  EXPECT_EQ(h.dev.presented().mode, ui::Screen::Mode::Text);
  EXPECT_TRUE(ScreenHas("ZEVA ist gesperrt: die Schülerdaten sind")) << Screen();

  toTheChart();
  h.dev.PushIdle();
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  RunProgram();
  ASSERT_EQ(h.dev.presented().mode, ui::Screen::Mode::Graphics);
  EXPECT_EQ(h.dev.presented().pixels, chart.pixels);
}

// "Dateiverwaltung / Datenschutzblatt" prints what the approval asks to be
// described, as the folder has it now: encrypted or not.
TEST_F(EncryptionTest, TheApprovalSheetSaysWhatIsStoredAndHow) {
  struct Case {
    bool encrypted;
    std::vector<std::string> said;
  } cases[] = {
      {true,
       {"3. Verschlüsselung: eingeschaltet", "Nach 10 Minuten ohne Eingabe", "scrypt mit N = 2^18, r = 8, p = 1",
        "ChaCha20-Poly1305", "age -d -o NAME.seq NAME.seq.age", "ZEVA sendet keine Daten",
        std::string("libgcrypt ") + base::CryptoLibraryVersion(), std::string("ZEVA ") + ZEVA_VERSION,
        "Unterschrift Schulleitung", "Frist: NRW: 1 Jahr nach Ende des Kalenderjahres",
        "Notenbücher NAME.notenbuch", "Zeugnisnoten der Lehrkraft", "Klassenjahr löschen",
        "Kopie (NAME.json.gz.age) und löscht die unverschlüsselte"}},
      {false, {"3. Verschlüsselung: AUSGESCHALTET", "scrypt mit N = 2^18", "Frist: keine eingestellt"}},
  };
  for (const Case& c : cases) {
    Harness x;
    if (c.encrypted) {
      EncryptedFolderOf(x, {{"A.seq", kClass}});
      WriteAll(x.tmp.path() / "NUTZER40.DAT",
               ReadAll(x.tmp.path() / "NUTZER40.DAT") + "sperre 10\r\nloeschfrist nrw\r\n");
      x.Type(kPassword);
      x.Keys({ui::kKeyEnter});
    } else {
      ShipSettings(x);
    }
    x.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
    x.Type("d");
    ASSERT_TRUE(x.Run([&] { RunZeva(x.z); }));
    ASSERT_EQ(x.printer->jobs().size(), 1u);
    const std::string sheet = Cp437ToUtf8(x.printer->jobs()[0]);
    for (const std::string& text : c.said) EXPECT_NE(sheet.find(text), std::string::npos) << text << "\n" << sheet;
    // Every line fits the page's 80 columns.
    for (const std::string& line : base::SplitLines(x.printer->jobs()[0])) EXPECT_LE(line.size(), 80u) << line;
    // One sheet, signed at its foot.
    EXPECT_EQ(printer::LayOut(x.printer->jobs()[0]).size(), 1u);
    TheVault().SetOn(false);
  }
}

// The real program in a terminal: a signal in the middle of work rescues the
// unsaved test encrypted, and no plain copy is written. A logout sends
// SIGTERM and then SIGHUP, a closed terminal SIGHUP from the shell and from
// the kernel: the signal that follows while the rescue is written (half a
// second of key derivation) must not cut it off.
TEST_F(EncryptionTest, ASignalWritesAnEncryptedRescue) {
  const struct {
    int first, second;  // second 0: one signal only
  } ends[] = {{SIGTERM, 0}, {SIGTERM, SIGHUP}, {SIGHUP, SIGHUP}, {SIGHUP, SIGTERM}};
  EncryptedFolder({{"MATHE.seq", kClass}});
  for (const auto& end : ends) {
    SCOPED_TRACE(std::string(strsignal(end.first)) + (end.second ? std::string(", then ") + strsignal(end.second) : ""));
    const fs::path rescue = h.tmp.path() / (std::string(files::kRescueName) + ".age");
    fs::remove(rescue);
    PtyProgram p(h.tmp.path());
    ASSERT_TRUE(p.WaitFor("Kennwort")) << p.output();
    p.Send(std::string(kPassword) + "\r");
    ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
    p.Send("\r");
    ASSERT_TRUE(p.WaitFor("Name der Arbeit")) << p.output();
    const size_t typed = p.output().size();
    p.Send("Q");
    ASSERT_TRUE(p.WaitFor("Q", typed));
    p.Signal(end.first);
    if (end.second != 0) p.Signal(end.second);
    // Ended by a signal it was sent, as without a handler.
    const int status = p.WaitExit(60000);
    EXPECT_TRUE(status == 128 + end.first || (end.second != 0 && status == 128 + end.second)) << status;
    EXPECT_FALSE(fs::exists(h.tmp.path() / files::kRescueName));
    ASSERT_TRUE(fs::exists(rescue));
    std::string plain;
    ASSERT_EQ(AgeDecrypt(ReadAll(rescue), Secret(kPassword), plain), AgeStatus::kOk);
    EXPECT_EQ(plain.substr(0, 1), "Q");
  }
}

// Values a form held but had not taken are set aside in words beside the
// rescue: with encryption on those words are encrypted too, never plain.
TEST_F(EncryptionTest, TheWordsBesideAnEncryptedRescueAreEncryptedToo) {
  EncryptedFolder({{"MATHE.seq", kClass}});
  PtyProgram p(h.tmp.path());
  ASSERT_TRUE(p.WaitFor("Kennwort")) << p.output();
  p.Send(std::string(kPassword) + "\r");
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
  p.Send("\r");
  ASSERT_TRUE(p.WaitFor("Name der Arbeit")) << p.output();
  // A name, then 7 tasks typed into the count, which the form has not taken.
  size_t seen = p.output().size();
  p.Send("Q");
  ASSERT_TRUE(p.WaitFor("Q", seen));
  for (int field = 0; field < 4; ++field) {
    p.Send("\r");
    ASSERT_TRUE(p.WaitForMore()) << p.output();
  }
  seen = p.output().size();
  p.Send("7");
  ASSERT_TRUE(p.WaitFor("7", seen));
  p.Signal(SIGTERM);
  EXPECT_NE(p.WaitExit(60000), -1);
  const fs::path rescue = h.tmp.path() / (std::string(files::kRescueName) + ".age");
  ASSERT_TRUE(fs::exists(rescue));
  EXPECT_FALSE(fs::exists(h.tmp.path() / "RETTUNG.txt")) << "the typed values lie beside it in the clear";
  const fs::path words = h.tmp.path() / "RETTUNG.txt.age";
  ASSERT_TRUE(fs::exists(words));
  std::string plain;
  ASSERT_EQ(AgeDecrypt(ReadAll(words), Secret(kPassword), plain), AgeStatus::kOk);
  EXPECT_NE(plain.find("Anzahl Aufgaben  : 7"), std::string::npos) << plain;
}

// The grade books made from the school's grade file are pupils' data as
// every book is: with encryption on they are written encrypted, never plain.
TEST_F(EncryptionTest, GradeBooksFromTheSchoolsFileAreEncrypted) {
  EncryptedFolder({{"A.seq", kClass}});
  const gradebook::SchoolTime now = gradebook::SchoolTimeNow();
  const fs::path fixture = fs::path(ZEVA_SOURCE_DIR) / "tests/fixtures/grade_file/enm_rev2.json";
  WriteAll(h.tmp.path() / "notendatei.json",
           Shell("jq '.schuljahr = " + std::to_string(now.Year) + " | .aktuellerAbschnitt = " +
                 std::to_string(now.Half) + "' '" + fixture.string() + "'"));
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  // F2: "Neues Notenbuch", then "Notendatei einlesen", then the file.
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter});
  RunProgram();
  int plain = 0, sealed = 0;
  for (const auto& e : fs::directory_iterator(h.tmp.path())) {
    const std::string name = e.path().filename().string();
    plain += name.ends_with(".notenbuch");
    sealed += name.ends_with(".notenbuch.age");
  }
  EXPECT_EQ(plain, 0) << "a grade book in the clear";
  EXPECT_EQ(sealed, 2) << Screen();
}

// A new grade book of the name of an encrypted one is refused: the
// encrypted book stays as it was.
TEST_F(EncryptionTest, ANewBookOfAnEncryptedBooksNameIsRefused) {
  EncryptedFolder({{"A.seq", kClass}});
  const gradebook::SchoolTime now = gradebook::SchoolTimeNow();
  const fs::path fixture = fs::path(ZEVA_SOURCE_DIR) / "tests/fixtures/grade_file/enm_rev2.json";
  WriteAll(h.tmp.path() / "notendatei.json",
           Shell("jq '.schuljahr = " + std::to_string(now.Year) + " | .aktuellerAbschnitt = " +
                 std::to_string(now.Half) + "' '" + fixture.string() + "'"));
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  // The books read from the school's file; the plain file is kept.
  h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, testing::kKeyNein});
  RunProgram();
  const std::string year = std::to_string(now.Year) + "/" + std::to_string(now.Year % 100 + 101).substr(1);
  const fs::path book = h.tmp.path() / ("7b_Mathematik_" + year.substr(0, 4) + "-" + year.substr(5) + ".notenbuch.age");
  ASSERT_TRUE(fs::exists(book)) << Screen();
  const std::string before = ReadAll(book);
  // Each run is a start, with the password: F2, "Neues Notenbuch".
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter, ui::kKeyF2, ui::kKeyEnter});
  for (const std::string& line : {std::string("7b"), std::string("Mathematik"), year, std::string()}) {
    h.Type(line);
    h.Keys({ui::kKeyEnter});
  }
  h.Keys({ui::kKeyEnter});
  RunProgram();
  EXPECT_TRUE(ScreenHas("gibt es schon")) << Screen();
  EXPECT_EQ(ReadAll(book), before);
}

// The school's grade file is pupils' data while encryption is on: read, it
// is kept as an encrypted copy beside the books and the plain file can go;
// written back from the copy, the school gets the plain file, named with its
// folder, which can go at once or later; turned off, the copy is plain again.
TEST_F(EncryptionTest, TheSchoolsGradeFileIsKeptEncryptedAndThePlainOneCanGo) {
  EncryptedFolder({{"A.seq", kClass}});
  const gradebook::SchoolTime now = gradebook::SchoolTimeNow();
  const fs::path fixture = fs::path(ZEVA_SOURCE_DIR) / "tests/fixtures/grade_file/enm_rev2.json";
  const std::string handedOut = Shell("jq '.schuljahr = " + std::to_string(now.Year) + " | .aktuellerAbschnitt = " +
                                      std::to_string(now.Half) + "' '" + fixture.string() + "'");
  const fs::path plain = h.tmp.path() / "notendatei.json";
  const fs::path copy = h.tmp.path() / "notendatei.json.age";
  WriteAll(plain, handedOut);
  // The notice's lines (inside its frame, columns 11 to 68) without blanks.
  const auto said = [&] {
    std::string all;
    for (int r = 1; r <= 25; ++r)
      for (char c : h.dev.presented().RowText(r, 11, 58))
        if (c != ' ') all += c;
    return all;
  };
  const auto folderPath = [&](const fs::path& p) {
    std::string s = fs::absolute(p).lexically_normal().string();
    std::erase(s, ' ');
    return s;
  };

  // F2: "Neues Notenbuch", "Notendatei einlesen", the file.
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter, ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter});
  RunProgram();
  EXPECT_NE(said().find("VerschlüsselteKopiederNotendatei:" + folderPath(copy)), std::string::npos) << Screen();
  ASSERT_TRUE(fs::exists(copy));
  std::string opened;
  ASSERT_EQ(AgeDecrypt(ReadAll(copy), Secret(kPassword), opened), AgeStatus::kOk);
  EXPECT_EQ(opened, handedOut);
  EXPECT_TRUE(fs::exists(plain)) << "deleted before she was asked";

  // Read again (each run is a start, with the password): the notice, then
  // the question; j deletes the plain file.
  const auto entry = [&](int down) {
    h.Type(kPassword);
    h.Keys({ui::kKeyEnter, ui::kKeyF2});
    for (int i = 0; i < down; ++i) h.Keys({ui::kKeyDown});
    h.Keys({ui::kKeyEnter});
  };
  entry(3);  // "Neues Notenbuch", the two books, "Notendatei einlesen"
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, kKeyJa});
  RunProgram();
  EXPECT_TRUE(ScreenHas("Gelöscht: notendatei.json")) << Screen();
  EXPECT_FALSE(fs::exists(plain));
  EXPECT_TRUE(fs::exists(copy));

  // Written back from the copy (listed by the plain name): the list of what
  // is open, "j", and the plain file for the school with its place.
  entry(4);  // ..., "Notendatei schreiben"
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, kKeyJa});
  RunProgram();
  EXPECT_NE(said().find("Notendateigeschrieben,unverschlüsseltfürdieSchule:" + folderPath(plain)), std::string::npos)
      << Screen();
  ASSERT_TRUE(fs::exists(plain));
  EXPECT_EQ(ReadAll(plain), handedOut);  // no grade changed: the same document
  // Written again, the notice and the question: the default keeps it.
  entry(4);
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, kKeyJa, ui::kKeyEnter, kKeyNein});
  RunProgram();
  EXPECT_TRUE(fs::exists(plain));

  // Later: F2, "Unverschlüsselte Notendatei löschen", the file, j.
  entry(5);
  h.Keys({ui::kKeyEnter, kKeyJa});
  RunProgram();
  EXPECT_TRUE(ScreenHas("Gelöscht: notendatei.json")) << Screen();
  EXPECT_FALSE(fs::exists(plain));
  ASSERT_EQ(AgeDecrypt(ReadAll(copy), Secret(kPassword), opened), AgeStatus::kOk);
  EXPECT_EQ(opened, handedOut);

  // Encryption turned off: the copy is the plain file again.
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  Dateiverwaltung("v");
  h.Type("aj");
  RunProgram();
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(ReadAll(plain), handedOut);
}

// One file that does not open stops turning encryption off before anything
// is converted: the file is named, the folder stays encrypted as it was.
TEST_F(EncryptionTest, TurningItOffStopsBeforeAnyFileWhenOneDoesNotOpen) {
  EncryptedFolder({{"MATHE.seq", kClass}, {"DEUTSCH.seq", kThree}, {"KAPUTT.seq", kThree}});
  std::string broken = ReadAll(h.tmp.path() / "KAPUTT.seq.age");
  broken[broken.size() - 20] ^= 0x01;
  WriteAll(h.tmp.path() / "KAPUTT.seq.age", broken);
  const std::string settings = ReadAll(h.tmp.path() / "NUTZER40.DAT");
  h.Type(kPassword);
  h.Keys({ui::kKeyEnter});
  Dateiverwaltung("v");
  h.Type("aj");
  RunProgram();
  EXPECT_TRUE(ScreenHas("KAPUTT.seq.age")) << Screen();
  for (const char* name : {"MATHE.seq", "DEUTSCH.seq", "KAPUTT.seq"}) {
    EXPECT_FALSE(fs::exists(h.tmp.path() / name)) << name;
    EXPECT_TRUE(fs::exists(h.tmp.path() / (std::string(name) + ".age"))) << name;
  }
  EXPECT_EQ(ReadAll(h.tmp.path() / "KAPUTT.seq.age"), broken);
  EXPECT_EQ(ReadAll(h.tmp.path() / "NUTZER40.DAT"), settings);
}

}  // namespace
}  // namespace zeva::testing
