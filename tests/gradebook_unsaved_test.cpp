// SPDX-License-Identifier: GPL-3.0-or-later
// No change of a grade book is lost: a change another ZEVA in the folder
// kept from being written is asked for again on the way out and at
// "Beenden", and kept in RETTUNG.notenbuch when the teacher ends anyway; a
// value typed into the grid and not yet taken goes into the rescue at a
// signal (the real program in a pseudo-terminal), a refused one in words
// beside it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "every_folder.h"
#include "base/fileio.h"
#include "core/gradebook.h"
#include "gradebook/book_file.h"
#include "gradebook_util.h"
#include "harness.h"
#include "pty_program.h"
#include "shell/shell.h"
#include "store/gradebook_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;
using testing::kKeyJa;
using testing::kKeyNein;

const fs::path kBookName = "7b_Mathematik_2026-27.notenbuch";

using testing::OralBook;

// The value of the oral mark a book file gives its first student; "" when none.
std::string FirstValue(const fs::path& file) {
  const GradeBook b = gradebook::ReadBook(file);
  const auto& e = b.Marks.at(0).Entries;
  const auto it = e.find(b.Students.at(0).Id);
  return it == e.end() ? std::string() : it->second.Value;
}

bool Ended(Harness& h) {
  try {
    RunZeva(h.z);
  } catch (const ui::ScriptEnd&) {
    return false;
  }
  return true;
}

// Two programs in one folder: A gives the first student a 1 while B has the
// book open; B's 3 then meets A's file. B says n to replacing it: the
// change is asked for again when B leaves the book and at "Beenden", and
// ending anyway keeps it in RETTUNG.notenbuch, which the next start names.
TEST(GradeBookUnsaved, AChangeAnotherProgramKeptFromTheFileIsAskedForAgainAndKept) {
  Harness b;
  testing::ShipSettings(b);
  const fs::path file = b.tmp.path() / kBookName;
  WriteFileAtomic(file, store::GradeBookBytes(OralBook()));
  b.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  ASSERT_FALSE(Ended(b));

  Harness a;
  a.z.dir = b.tmp.path();
  a.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
  a.Type("g1");
  a.Keys({ui::kKeyEnter, ui::kKeyEsc, ui::kKeyEsc});
  ASSERT_FALSE(Ended(a));
  ASSERT_EQ(FirstValue(file), "1");

  b.Keys({ui::kKeyF2});
  b.Type("g3");
  b.Keys({ui::kKeyEnter, kKeyNein});
  ASSERT_FALSE(Ended(b));
  EXPECT_EQ(testing::BoxText(b.kit.screen(), "ZEVA-Hinweis"),
            "Die Änderung ist nicht gespeichert: ZEVA fragt beim nächsten Schritt wieder.");
  EXPECT_EQ(testing::CutBox(b.kit.screen()), "");

  // Each run goes on from the title screen. Leaving the book asks again.
  b.Keys({ui::kKeyF2, ui::kKeyEsc});
  ASSERT_FALSE(Ended(b));
  EXPECT_EQ(testing::BoxText(b.kit.screen(), "ZEVA-Rückfrage"),
            "7b_Mathematik_2026-27.notenbuch wurde inzwischen anderswo geändert. Trotzdem ersetzen ? (j/n)");

  // "Beenden" asks again, then whether to end without it; n stays.
  b.Keys({ui::kKeyPgDn, ui::kKeyEnter, kKeyNein, ui::kKeyEnter});
  ASSERT_FALSE(Ended(b));
  EXPECT_EQ(testing::BoxText(b.kit.screen(), "ZEVA-Rückfrage"),
            "Das Notenbuch ist nicht gespeichert. Trotzdem beenden ? (j/n)");
  b.Keys({ui::kKeyPgDn, ui::kKeyEnter, kKeyNein, ui::kKeyEnter, kKeyNein});
  ASSERT_FALSE(Ended(b));
  EXPECT_NE(b.Row(24).find("nicht gespeichert"), std::string::npos) << b.Row(24);
  EXPECT_EQ(FirstValue(file), "1") << "A's file stays as A wrote it";

  // Ended anyway: B's change is in the rescue, and said.
  b.Keys({ui::kKeyPgDn, ui::kKeyEnter, kKeyNein, ui::kKeyEnter, kKeyJa});
  ASSERT_FALSE(Ended(b));
  EXPECT_EQ(testing::BoxText(b.kit.screen(), "ZEVA-Hinweis"),
            "Das nicht gespeicherte Notenbuch steht in RETTUNG.notenbuch. F2 zeigt es in der Liste der Notenbücher.");
  ASSERT_TRUE(fs::exists(b.tmp.path() / "RETTUNG.notenbuch"));
  EXPECT_EQ(FirstValue(b.tmp.path() / "RETTUNG.notenbuch"), "3");
  EXPECT_EQ(FirstValue(file), "1");

  // The next start names the rescue.
  Harness next;
  next.z.dir = b.tmp.path();
  ASSERT_FALSE(Ended(next));
  EXPECT_NE(testing::BoxText(next.kit.screen(), "ZEVA-Hinweis").find("RETTUNG.notenbuch"), std::string::npos)
      << testing::BoxText(next.kit.screen(), "ZEVA-Hinweis");
}

// The window's close button in the grid: with nothing typed and the book
// written the program ends at once; with a value typed the book's question
// comes over the grid, n goes on typing, j takes the value into the file
// and ends.
TEST(GradeBookUnsaved, TheCloseButtonInTheGridAsksOnlyForWhatIsTyped) {
  struct Case {
    const char* typed;
    uint16_t answer;  // 0: no question
    bool ends;
    const char* inFile;
  };
  for (const Case& c : {Case{"", 0, true, ""}, Case{"2-", kKeyNein, false, ""}, Case{"2-", kKeyJa, true, "2-"}}) {
    SCOPED_TRACE(c.typed + std::string("/") + std::to_string(c.answer));
    Harness h;
    testing::ShipSettings(h);
    const fs::path file = h.tmp.path() / kBookName;
    WriteFileAtomic(file, store::GradeBookBytes(OralBook()));
    h.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
    h.Type(std::string("g") + c.typed);
    h.dev.PushClose();
    if (c.answer != 0) {
      // Each run starts at the title screen: the question is looked at in
      // a run of its own.
      Harness asked;
      asked.z.dir = h.tmp.path();
      asked.Keys({ui::kKeyF2, ui::kKeyDown, ui::kKeyEnter});
      asked.Type(std::string("g") + c.typed);
      asked.dev.PushClose();
      ASSERT_FALSE(Ended(asked));
      EXPECT_EQ(testing::BoxText(asked.kit.screen(), "ZEVA-Rückfrage"),
                "Das Notenbuch ist nicht gespeichert. Trotzdem beenden ? (j/n)");
      h.Keys({c.answer});
    }
    EXPECT_EQ(Ended(h), c.ends);
    if (!c.ends) {
      EXPECT_NE(h.Row(1).find("Notentabelle"), std::string::npos) << h.Row(1);
    }
    EXPECT_EQ(FirstValue(file), c.inFile);
    EXPECT_FALSE(fs::exists(h.tmp.path() / "RETTUNG.notenbuch"));
  }
}

constexpr char kF2[] = "\x1bOQ";
constexpr char kDown[] = "\x1b[B";
constexpr char kEnter[] = "\r";

// The real program with the book open in its grid, in a folder of its own.
void ToTheGrid(testing::PtyProgram& p) {
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor(kF2, "Neues Notenbuch")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor(std::string(kDown) + kEnter, "Vorschlag")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor("g", "Notentabelle")) << p.output();
}

// A value typed and not yet taken with Enter or an arrow goes into the
// rescue at SIGHUP and SIGTERM; one the grid refused, which stays in the
// cell, is set aside in words beside the rescue.
TEST(GradeBookUnsaved, AValueTypedInTheGridGoesIntoTheRescueAtASignal) {
  for (const int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    testing::TempDir dir;
    fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir.path() / "NUTZER40.DAT");
    WriteFileAtomic(dir.path() / kBookName, store::GradeBookBytes(OralBook()));
    testing::PtyProgram p(dir.path(), {}, 24, 80);
    ToTheGrid(p);
    ASSERT_TRUE(p.SendThenWaitFor("2-", "2-")) << p.output();
    p.Signal(sig);
    EXPECT_EQ(p.WaitExit(), 128 + sig);
    ASSERT_TRUE(fs::exists(dir.path() / "RETTUNG.notenbuch"));
    EXPECT_EQ(FirstValue(dir.path() / "RETTUNG.notenbuch"), "2-");
    EXPECT_EQ(FirstValue(dir.path() / kBookName), "") << "the book's file as it was";
    EXPECT_FALSE(fs::exists(dir.path() / "RETTUNG.notenbuch.txt"));
  }
  testing::TempDir dir;
  fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir.path() / "NUTZER40.DAT");
  WriteFileAtomic(dir.path() / kBookName, store::GradeBookBytes(OralBook()));
  testing::PtyProgram p(dir.path(), {}, 24, 80);
  ToTheGrid(p);
  ASSERT_TRUE(p.SendThenWaitFor(std::string("7") + kEnter, "keine Note")) << p.output();
  p.Signal(SIGTERM);
  EXPECT_EQ(p.WaitExit(), 128 + SIGTERM);
  ASSERT_TRUE(fs::exists(dir.path() / "RETTUNG.notenbuch"));
  EXPECT_EQ(FirstValue(dir.path() / "RETTUNG.notenbuch"), "");
  const std::string words = ReadFileBytes(dir.path() / "RETTUNG.notenbuch.txt");
  EXPECT_NE(words.find("7b Mathematik 2026/27, Adam, Ada, mündlich vom 01.10.2026: \"7\" ist keine Note"),
            std::string::npos)
      << words;
}

}  // namespace
}  // namespace zeva
