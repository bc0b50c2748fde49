// SPDX-License-Identifier: GPL-3.0-or-later
// The file safety of the Windows build, run under Wine: temporary files held
// by their open handle and removed at start once their writer is gone, the
// lock file of a folder that a second program sees, a save over a file that
// another program changed, new files that never replace, and files too large
// to read.
#include <gtest/gtest.h>

#include <io.h>
#include <windows.h>
#undef ReplaceFile  // the Win32 macro, not the function of base/fileio.h

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "harness.h"
#include "windows/held_file.h"
#include "menu_path.h"
#include "shell/shell.h"
#include "store/exam_file_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::ChooseItem;
using testing::Harness;
using testing::kKeyJa;
using testing::kKeyNein;

// The program in a folder (the harness's, or one given) with the settings
// and mathe7b.seq.
struct Program : Harness {
  explicit Program(const fs::path& folder = {}) {
    if (!folder.empty()) z.dir = folder;
    fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", z.dir / "NUTZER40.DAT");
    fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "tools" / "shots" / "mathe7b.seq", z.dir / "mathe7b.seq");
  }
  // Runs the program from its start until the keys are used up.
  void Start() { ASSERT_TRUE(Run([&] { RunZeva(z); })); }
  // A row inside a box, without the frame and the blanks around it.
  std::string Line(int row) const {
    const std::string text = Row(row, 2, 78);
    const size_t from = text.find_first_not_of(" ║"), to = text.find_last_not_of(" ║");
    if (from == std::string::npos) return "";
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
  void ChangeTest(std::string_view name) {
    Keys({ui::kKeyEnter});  // Eingabe / Grundgrößen
    Type(name);
    Keys({ui::kKeyEsc, ui::kKeyEsc, ui::KeyOfChar('a')});
  }
  void SaveAs(std::string_view name) {
    ChooseItem(*this, 4, 2);
    Type(name);
    Keys({ui::kKeyEnter});
  }
};

// Whether the screen shows text in any row.
bool Shows(const Harness& h, std::string_view text) {
  for (int r = 1; r <= 25; ++r)
    if (h.Row(r).find(text) != std::string::npos) return true;
  return false;
}

int CodeOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RuntimeError& e) {
    return e.code();
  }
  return 0;
}

// The hidden names in dir, but for the folder's lock file and those given.
std::set<std::string> Temporaries(const fs::path& dir, const std::set<std::string>& own) {
  std::set<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.' && name != ".zeva-lock" && !own.contains(name)) found.insert(name);
  }
  return found;
}

// A run that ended in the middle of a save (on Windows every handle of an
// ended process is closed) leaves its temporary file; the next start removes
// it, but not the one a running program holds open now, nor files of other
// shapes.
TEST(WindowsFileSafety, AStartRemovesTheTemporaryFilesOfEndedRuns) {
  Program p;
  const fs::path dir = p.z.dir;
  for (const std::string name : {".mathe7b.seq.zeva-a1B2c3", ".noten.csv.zeva-Zx9y8w", ".NUTZER40.DAT.zeva-q1w2e3",
                                 ".Auswertung-Mathe-2026-03-12-1405.pdf.zeva-k9j8h7"})
    std::ofstream(dir / name) << "halb";
  // One that is written now.
  std::string held;
  const int fd = OpenTempFile(dir / "klasse.seq", held);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(_write(fd, "halb", 4), 4);
  EXPECT_EQ(fs::path(held).filename().string().rfind(".klasse.seq.zeva-", 0), 0u) << held;
  // Files of the user that only look alike, and hidden files of other
  // programs: a backup, a copy, and a copy program's file it still writes.
  const std::set<std::string> own = {".profile",          ".notizen.txt.abc123", "mathe7b.seq.Ab3dE9",
                                     ".kurz.seq.ab12",    ".noten.seq.backup",   ".klasse.csv.Kopie1",
                                     ".mathe.seq.a1B2c3", ".x.seq.zeva-ab12",    ".liste.txt.zeva-Ab3dE9"};
  for (const std::string& name : own) std::ofstream(dir / name) << "x";
  ASSERT_EQ(Temporaries(dir, own).size(), 5u);
  p.Start();
  const std::set<std::string> after = Temporaries(dir, own);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(*after.begin(), fs::path(held).filename().string()) << "the running writer's file stays";
  for (const std::string& name : own) EXPECT_TRUE(fs::exists(dir / name)) << name;
  // Once that writer has closed it without finishing, the next start removes it too.
  _close(fd);
  // Not deleted at the start either (a deletion waits for the last handle).
  EXPECT_TRUE(fs::exists(held)) << "the start deleted the running writer's file";
  Harness next;
  next.z.dir = dir;
  ASSERT_TRUE(next.Run([&] { RunZeva(next.z); }));
  EXPECT_TRUE(Temporaries(dir, own).empty());
}

// A second program in the folder is told so at start; once the other is
// gone, a new one is not.
TEST(WindowsFileSafety, ASecondProgramInTheFolderIsToldAtStart) {
  const std::string told = "In diesem Ordner arbeitet schon ein anderes ZEVA.";
  Program alone;
  alone.Start();
  EXPECT_FALSE(Shows(alone, told));
  {
    const FolderLock other(alone.z.dir);
    EXPECT_FALSE(other.taken());
    Harness second;
    second.z.dir = alone.z.dir;
    ASSERT_TRUE(second.Run([&] { RunZeva(second.z); }));
    EXPECT_TRUE(Shows(second, told));
  }
  Harness later;
  later.z.dir = alone.z.dir;
  ASSERT_TRUE(later.Run([&] { RunZeva(later.z); }));
  EXPECT_FALSE(Shows(later, told));
}

// A test file saved by another program since this one opened it: replacing
// it asks in those words, and "n" keeps the other's save.
TEST(WindowsFileSafety, SavingOverAFileAnotherProgramChangedSaysSo) {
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
    b.Keys({ui::kKeyEsc, ui::kKeyEsc, ui::KeyOfChar('a')});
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
  a.SaveAs("mathe7b");
  a.Keys({kKeyNein});
  EXPECT_FALSE(a.Run([&] { ShowTitle(a.z); }));
  EXPECT_EQ(ReadFileBytes(a.z.dir / "mathe7b.seq"), saved);
}

// A new file takes only a free name; a stamp tells a file written anew from
// the same one; a file beyond the limit is refused before it is read.
TEST(WindowsFileSafety, NewFilesStampsAndTooLargeFiles) {
  testing::TempDir dir;
  const fs::path p = dir.path() / "neu.seq";
  EXPECT_FALSE(StampOf(p).exists);
  EXPECT_EQ(CreateNewFile(p, "erste", PrivateMode()), 0);
  const FileStamp first = StampOf(p);
  EXPECT_TRUE(first.exists);
  EXPECT_EQ(first.size, 5u);
  EXPECT_EQ(StampOf(p), first);
  EXPECT_EQ(CreateNewFile(p, "zweite", PrivateMode()), EEXIST);
  EXPECT_EQ(ReadFileBytes(p), "erste");
  EXPECT_EQ(ReplaceFile(p, "dritte", PrivateMode()), 0);
  EXPECT_NE(StampOf(p), first);
  EXPECT_EQ(ReadFileBytes(p), "dritte");
  EXPECT_EQ(Temporaries(dir.path(), {}), std::set<std::string>{});

  const fs::path big = dir.path() / "gross.seq";
  {
    HANDLE h = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    size.QuadPart = 2 << 20;
    EXPECT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h));
    CloseHandle(h);
  }
  try {
    ReadFileBytes(big, 1 << 20, "zu gross");
    ADD_FAILURE() << "read a file beyond the limit";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kErrOutOfMemory);
    EXPECT_EQ(e.detail(), "zu gross");
  }
  EXPECT_EQ(ReadFileBytes(p, 6, "zu gross"), "dritte");
  EXPECT_EQ(CodeOf([&] { ReadFileBytes(p, 5, "zu gross"); }), kErrOutOfMemory);
}

// The error boxes of file operations say in their second line what failed,
// in the words of the Linux program.
// A test file or table that another program holds open is not saved, and
// the box says why in the words of that cause; the file stays as it was.
TEST(WindowsFileSafety, AFileHeldOpenByAnotherProgramIsSaidSo) {
  const struct {
    const char* name;
    const char* file;
    std::function<void(Program&)> keys;
  } kCases[] = {
      {"the test saved over", "mathe7b.seq",
       [](Program& p) {
         p.OpenMathe();
         p.ChangeTest("X");
         p.SaveAs("mathe7b");
         p.Keys({kKeyJa});
       }},
      {"the table exported over", "mathe7b.csv",
       [](Program& p) {
         p.OpenMathe();
         ChooseItem(p, 4, 4);
         p.Type("mathe7b");
         p.Keys({ui::kKeyEnter, kKeyJa});
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Program p;
    std::ofstream(p.z.dir / c.file, std::ios::binary | std::ios::app) << "";
    const std::string before = ReadFileBytes(p.z.dir / c.file);
    {
      testing::HeldFile holder(p.z.dir / c.file);
      ASSERT_TRUE(holder.held());
      c.keys(p);
      p.Start();
      ASSERT_TRUE(p.ErrorBox()) << p.Row(5);
      EXPECT_NE(p.Line(7).find("Nr. 70"), std::string::npos) << p.Line(7);
      EXPECT_EQ(p.Line(8), "Datei wird gerade von einem anderen Programm benutzt");
      EXPECT_EQ(Temporaries(p.z.dir, {}), std::set<std::string>{});
    }
    EXPECT_EQ(ReadFileBytes(p.z.dir / c.file), before);
  }
}

TEST(WindowsFileSafety, ErrorBoxesOfFileOperationsSayWhatFailed) {
  const struct {
    const char* name;
    std::function<void(Program&)> keys;
    const char* code;
    const char* words;
  } kCases[] = {
      {"a damaged test file",
       [](Program& p) {
         std::ofstream(p.z.dir / "mathe7b.seq", std::ios::binary | std::ios::trunc) << "Mathe\r\n";
         p.OpenMathe();
       },
       "Nr. 62", "Keine vollständige Testdatei: sie endet zu früh"},
      {"a folder opened",
       [](Program& p) {
         fs::create_directory(p.z.dir / "alt.seq");
         p.OpenMathe();
       },
       "Nr. 75", "Ein Ordner ist keine Testdatei"},
      {"a file too large",
       [](Program& p) {
         fs::remove(p.z.dir / "mathe7b.seq");
         std::ofstream(p.z.dir / "gross.seq", std::ios::binary) << std::string((1 << 20) + 1, 'x');
         p.OpenMathe();
       },
       "Nr. 7 ", "Datei zu groß für eine Testdatei (über 1 MB)"},
      {"a read-only file saved over",
       [](Program& p) {
         ASSERT_TRUE(SetFileAttributesW((p.z.dir / "mathe7b.seq").c_str(), FILE_ATTRIBUTE_READONLY));
         p.OpenMathe();
         p.SaveAs("mathe7b");
         p.Keys({kKeyJa});
       },
       "Nr. 70", "Nicht gespeichert: Datei ist schreibgeschützt"},
      // Saved, it would go to the device, not into a file.
      {"a device's name",
       [](Program& p) {
         p.OpenMathe();
         p.SaveAs("nul");
       },
       "Nr. 64", "Ungültiger Name: NUL ist unter Windows ein Gerätename"},
      {"a device's name with an extension",
       [](Program& p) {
         p.OpenMathe();
         p.SaveAs("COM3.alt");
       },
       "Nr. 64", "Ungültiger Name: COM3 ist unter Windows ein Gerätename"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Program p;
    c.keys(p);
    p.Start();
    ASSERT_TRUE(p.ErrorBox()) << p.Row(5);
    EXPECT_NE(p.Line(7).find(c.code), std::string::npos) << p.Line(7);
    EXPECT_EQ(p.Line(8), c.words);
    SetFileAttributesW((p.z.dir / "mathe7b.seq").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

}  // namespace
}  // namespace zeva
