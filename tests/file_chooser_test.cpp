// SPDX-License-Identifier: GPL-3.0-or-later
// The chooser of test files: which entries it lists, in which order, and
// what the caller gets back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "files/file_chooser.h"
#include "files/exam_file.h"
#include "harness.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;
using ui::Cp;

// The expectations below rely on this exam having the title "Mathe 1" and two students.
const fs::path kFixture = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq";

void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

TEST(FileChooser, FilesSortedAfterTheSubdirectoryAndTheSecondLineOpensA) {
  Harness h;
  // The first 9 bytes are the title line, "Mathe 1" plus CR LF. Swapping them gives B.SEQ another
  // title, so the TestName check at the end can tell which file was opened.
  WriteBytes(h.tmp.path() / "B.SEQ", "Anders\r\n" + ReadFileBytes(kFixture).substr(9));
  fs::copy_file(kFixture, h.tmp.path() / "A.SEQ");
  fs::create_directory(h.tmp.path() / "X.SEQ");

  // The dialog as it waits: window at row 5, column 20, 40 x 16.
  ASSERT_TRUE(h.Run([&] { PickFile(h.z, Cp(" Welche Datei öffnen ?")); }));
  // The corners follow from the size: columns 20 to 20+40-1=59, rows 5 to 5+16-1=20.
  EXPECT_EQ(h.Row(5, 20, 1), "╔");
  EXPECT_EQ(h.Row(5, 59, 1), "╗");
  EXPECT_EQ(h.Row(20, 20, 1), "╚");
  EXPECT_NE(h.Row(5, 20, 40).find(" Welche Datei öffnen ?"), std::string::npos) << h.Row(5, 20, 40);
  // The directory sorts ahead of A.SEQ because its entry begins with a space, which is below the
  // letters.
  EXPECT_EQ(h.Row(8, 25, 30), " <X.SEQ>                      ");
  EXPECT_EQ(h.Row(9, 25, 30), "A.SEQ                         ");
  EXPECT_EQ(h.Row(10, 25, 30), "B.SEQ                         ");
  EXPECT_EQ(h.Row(11, 25, 30), std::string(30, ' '));
  EXPECT_EQ(h.Row(17, 29, 10), "    Ok    ");
  EXPECT_EQ(h.Row(17, 41, 11), "  Abbruch  ");

  std::optional<std::string> chosen;
  h.Keys({ui::kKeyDown, ui::kKeyEnter});
  // Run returns false when the queued keys end the dialog, and true when it is still waiting for
  // input, as above.
  EXPECT_FALSE(h.Run([&] { chosen = PickFile(h.z, "T"); }));
  EXPECT_EQ(chosen, "A.SEQ");

  // Esc, and Enter on Abbruch, choose nothing.
  for (std::initializer_list<uint16_t> cancel : {std::initializer_list<uint16_t>{ui::kKeyDown, ui::kKeyDown, ui::kKeyEsc},
                                                 {ui::kKeyDown, ui::kKeyTab, ui::kKeyTab, ui::kKeyEnter}}) {
    h.Keys(cancel);
    // Preset to a value, so that nullopt can come only from this call.
    chosen = "x";
    EXPECT_FALSE(h.Run([&] { chosen = PickFile(h.z, "T"); }));
    EXPECT_EQ(chosen, std::nullopt);
  }

  // Ok takes the entry the list shows chosen.
  h.Keys({ui::kKeyDown, ui::kKeyDown, ui::kKeyTab, ui::kKeyEnter});
  // Two Downs reach the third line, B.SEQ. Tab then moves to Ok without changing the list's
  // choice.
  EXPECT_FALSE(h.Run([&] { chosen = PickFile(h.z, "T"); }));
  EXPECT_EQ(chosen, "B.SEQ");

  // One Down reaches A.SEQ again although the last call ended on B.SEQ, so each call starts at the
  // first line.
  h.Keys({ui::kKeyDown, ui::kKeyEnter});
  EXPECT_FALSE(h.Run([&] { OpenTest(h.z); }));
  EXPECT_EQ(h.z.KeptFile.filename(), "A.SEQ");
  EXPECT_EQ(h.z.exam.TestName, "Mathe 1");
  EXPECT_EQ(h.z.exam.StudentCount, 2);
}

TEST(FileChooser, WhichEntriesAreListed) {
  Harness h;
  const fs::path d = h.tmp.path();
  for (const char* name : {"a.seq", "B.SEQ", "c.Seq", "Prüfung.seq", "d.seqx", "e.txt", ".f.seq", "seq", "g.se"})
    WriteBytes(d / name, "x\r\n");
  fs::create_directory(d / "sub");
  fs::create_directory(d / "Y.seq");
  fs::create_directory(d / ".Z.seq");
  // Asserted because the pipe's absence from the list would prove nothing if it had not been
  // created.
  ASSERT_EQ(::mkfifo((d / "p.seq").c_str(), 0644), 0);
  fs::create_symlink(d / "a.seq", d / "l.seq");
  fs::create_symlink(d / "nirgends", d / "tot.seq");
  // Names compare by byte, so capitals come before small letters: B, P, a. The link to a file is
  // listed under its own name, the dangling one is dropped.
  EXPECT_EQ(GatherFiles(d),
            (std::vector<std::string>{" <Y.seq> ", "B.SEQ", Cp("Prüfung.seq"), "a.seq", "c.Seq", "l.seq"}));
}

TEST(FileChooser, NameInAnotherCodingIsShownAndOpened) {
  // A name from an old disk, in CP437 bytes: shown with those bytes, opened by them.
  Harness h;
  // The literal is split because b and e are hex digits and would otherwise be read as part of the
  // escape.
  const std::string name = "\x81" "ber.seq";
  fs::copy_file(kFixture, h.tmp.path() / name);
  h.Keys({ui::kKeyEnter});
  EXPECT_FALSE(h.Run([&] { OpenTest(h.z); }));
  EXPECT_EQ(h.z.KeptFile.filename(), name);
  EXPECT_EQ(h.dev.presented().RowText(8, 25, 8), "über.seq");  // the chooser as it was shown
  EXPECT_EQ(h.z.exam.TestName, "Mathe 1");
}

TEST(FileChooser, SecondListingWithFewerFilesShowsOnlyThose) {
  Harness h;
  for (const char* n : {"1.seq", "2.seq", "3.seq", "4.seq", "5.seq"}) WriteBytes(h.tmp.path() / n, "x\r\n");
  h.Keys({ui::kKeyEsc});
  EXPECT_FALSE(h.Run([&] { PickFile(h.z, "T"); }));
  EXPECT_EQ(h.dev.presented().RowText(12, 25, 5), "5.seq");
  for (const char* n : {"1.seq", "3.seq", "5.seq"}) fs::remove(h.tmp.path() / n);

  ASSERT_TRUE(h.Run([&] { PickFile(h.z, "T"); }));
  EXPECT_EQ(h.Row(8, 25, 5), "2.seq");
  EXPECT_EQ(h.Row(9, 25, 5), "4.seq");
  // Row 10 held 3.seq in the first listing, so leftover text would show here.
  EXPECT_EQ(h.Row(10, 25, 30), std::string(30, ' '));
}

TEST(FileChooser, EmptyFolderGivesNothingToChoose) {
  for (std::initializer_list<uint16_t> keys : {std::initializer_list<uint16_t>{ui::kKeyEnter},
                                               {ui::kKeyTab, ui::kKeyEnter},
                                               {ui::kKeyEsc}}) {
    // A new harness for each key sequence gives each its own folder and screen.
    Harness h;
    WriteBytes(h.tmp.path() / "notiz.txt", "x");
    h.Keys(keys);
    std::optional<std::string> chosen = "x";
    EXPECT_FALSE(h.Run([&] { chosen = PickFile(h.z, "T"); }));
    EXPECT_EQ(chosen, std::nullopt);
    EXPECT_EQ(h.dev.presented().RowText(8, 25, 30), std::string(30, ' '));
  }
}

TEST(FileChooser, ListIsCutAfter3001Entries) {
  Harness h;
  char name[16];
  for (int i = 0; i < 3005; ++i) {
    // Names are created in descending order, f3004 first, so creation order cannot pass for
    // sorting.
    std::snprintf(name, sizeof name, "f%04d.seq", 3004 - i);
    WriteBytes(h.tmp.path() / name, "");
  }
  const std::vector<std::string> listed = GatherFiles(h.tmp.path());
  ASSERT_EQ(listed.size(), 3001u);
  EXPECT_EQ(listed.front(), "f0000.seq");
  // f0000 to f3000 make 3001 names. The four highest are dropped, so the cut has to respect sorted
  // order, not the order in which the directory is read.
  EXPECT_EQ(listed.back(), "f3000.seq");
}

}  // namespace
}  // namespace zeva
