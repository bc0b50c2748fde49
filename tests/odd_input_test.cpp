// SPDX-License-Identifier: GPL-3.0-or-later
// Overlong and odd input in every field and prompt: a paste of 10 000
// characters, umlauts, every byte value, control bytes as keys, Backspace at
// the start. No field ever holds more than its length; nothing crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "files/settings_form.h"
#include "files/exam_file.h"
#include "core/results.h"
#include "harness.h"
#include "printing/cover_sheet.h"
#include "printing/evaluation_printout.h"
#include "scales/scale_editor.h"
#include "entry/basic_data.h"
#include "entry/students.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Event;

constexpr size_t kPaste = 10000;

// The pastes, each as a list of key codes.
struct Paste {
  const char* name;
  std::vector<uint16_t> keys;
};

std::vector<uint16_t> Typed(const std::string& cp437) {
  std::vector<uint16_t> keys;
  for (char c : cp437) keys.push_back(ui::KeyOfChar(static_cast<uint8_t>(c)));
  return keys;
}

std::vector<Paste> Pastes() {
  std::vector<Paste> p;
  p.push_back({"letters", Typed(std::string(kPaste, 'x'))});
  p.push_back({"digits", Typed(std::string(kPaste, '9'))});
  std::string umlauts;
  while (umlauts.size() < kPaste) umlauts += Utf8ToCp437("äöüßÄÖÜé.");
  p.push_back({"umlauts", Typed(umlauts)});
  // Every printable byte value, the upper half of CP437 included.
  std::string bytes;
  for (size_t i = 0; bytes.size() < kPaste; ++i) bytes += static_cast<char>(0x20 + i % 0xE0);
  p.push_back({"all bytes", Typed(bytes)});
  // Backspace and Del on an empty field, then a paste.
  std::vector<uint16_t> back(200, ui::kKeyBackspace);
  back.insert(back.end(), 50, ui::kKeyDel);
  back.push_back(ui::kKeyHome);
  back.insert(back.end(), 200, ui::kKeyBackspace);
  for (uint16_t k : Typed(std::string(kPaste, 'w'))) back.push_back(k);
  p.push_back({"backspace first", back});
  return p;
}

// --- The kit's fields --------------------------------------------------

struct KitField {
  const char* name;
  char type;  // 'T' text, 'N' numeric, 'D' date
  int length;
  int decimals;
};

constexpr KitField kKitFields[] = {
    {"text 1", 'T', 1, 0},    {"text 20", 'T', 20, 0},    {"text 30", 'T', 30, 0},
    {"text 61", 'T', 61, 0},  {"numeric 2", 'N', 2, 0},   {"numeric 5.1", 'N', 5, 1},
    {"date", 'D', 8, 0},
};

// Runs one field alone in a dialog until the script is used up; Enter and
// Esc end DlgRun, which is then called again.
std::string RunField(const KitField& f, const std::vector<uint16_t>& keys) {
  Harness h;
  for (uint16_t k : keys) h.dev.Push(Event::Key(k));
  int row = 0, col = 0;
  std::string var;
  h.kit.DlgBegin(row, col, 8, 70, "T", -1);
  if (f.type == 'T') h.kit.DlgText(2, 2, "Feld", 2, 8, f.length, var);
  else h.kit.DlgMask(2, 2, "Feld", 2, 8, f.type, f.length, f.decimals, var);
  EXPECT_TRUE(h.Run([&] {
    for (;;) h.kit.DlgRun();
  }));
  h.kit.DlgEnd();
  return var;
}

TEST(OddInput, KitFieldsHoldNoMoreThanTheirLength) {
  std::vector<Paste> pastes = Pastes();
  // Control bytes and 0xFF typed as keys without a scan code, and the same
  // bytes with a scan code the keyboard never sends.
  std::vector<uint16_t> control;
  for (int rep = 0; rep < 40; ++rep) {
    for (int b = 0; b < 0x20; ++b) control.push_back(static_cast<uint16_t>(b));
    control.push_back(0x00FF);
    control.push_back(0xFFFF);
    control.push_back(0x7F7F);
    control.push_back(0x0041);
  }
  pastes.push_back({"control bytes", control});
  for (const KitField& f : kKitFields) {
    for (const Paste& p : pastes) {
      SCOPED_TRACE(std::string(f.name) + " / " + p.name);
      const std::string var = RunField(f, p.keys);
      EXPECT_LE(var.size(), static_cast<size_t>(f.length));
      if (f.type == 'N') {
        for (char c : var) EXPECT_TRUE((c >= '0' && c <= '9') || c == '.') << static_cast<int>(c);
      }
      if (f.type == 'T' && std::string(p.name) == "backspace first") {
        EXPECT_EQ(var, std::string(static_cast<size_t>(f.length), 'w'));
      }
    }
  }
}

// --- The program's forms and prompts ------------------------------------

void SetTest(Exam& t) {
  t.TaskCount() = 3;
  t.BonusPoints() = 0;
  t.ColumnCount() = 3;
  t.MaxPoints(1) = 10;
  t.MaxPoints(2) = 8;
  t.MaxPoints(3) = 12;
  t.TotalPoints = 30;
  t.TestName = "Mathe";
}

// A string of the program's state and the most it may hold.
struct Bound {
  const char* what;
  const std::string* var;
  size_t max;
};

struct Screen {
  const char* name;
  bool withTest;  // basic data entered first
  std::vector<uint16_t> prefix;  // keys that lead to the fields under test
  std::function<void(Zeva&)> run;
  std::function<std::vector<Bound>(Zeva&)> bounds;
  // What the screen and the folder must show afterwards; empty for nothing.
  std::function<void(const Harness&)> check = {};
};

std::vector<Screen> Screens() {
  return {
      {"basic data", false, {}, BasicData,
       [](Zeva& z) {
         std::vector<Bound> b = {{"TestName", &z.exam.TestName, 20},     {"TestTopic", &z.exam.TestTopic, 20},
                                 {"TestDate", &z.exam.TestDate, 8},      {"ClassName", &z.exam.ClassName, 10}};
         return b;
       }},
      // Three tasks and no bonus, then the pastes into the maximum points.
      {"max-points form", false,
       {ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::KeyOfChar('3'), ui::kKeyEnter,
        ui::KeyOfChar('0'), ui::kKeyEnter},
       BasicData, [](Zeva&) { return std::vector<Bound>{}; }},
      {"student form", true, {}, NewStudent,
       [](Zeva& z) {
         std::vector<Bound> b;
         for (int s = 1; s <= 36; ++s) {
           b.push_back({"FirstName", &z.exam.FirstName[s], 20});
           b.push_back({"LastName", &z.exam.LastName[s], 20});
         }
         return b;
       }},
      {"settings form", false, {}, SettingsForm,
       [](Zeva& z) {
         return std::vector<Bound>{{"SchoolName", &z.settings.SchoolName, 30},
                                   {"SchoolStreet", &z.settings.SchoolStreet, 30},
                                   {"SchoolCity", &z.settings.SchoolCity, 30}};
       }},
      // Every name pasted is too long: the line keeps the first eight
      // characters a name may have, a file of at most that name is written,
      // and the typed text never reached the box's right frame in the rows
      // it used.
      {"save name prompt", true, {}, SaveTest, [](Zeva&) { return std::vector<Bound>{}; },
       [](const Harness& h) {
         for (int row = 15; row <= 19; ++row) EXPECT_EQ(h.Row(row, 63, 1), "\u2551") << row;
         for (const auto& entry : std::filesystem::directory_iterator(h.tmp.path()))
           if (entry.path().filename() != "NUTZER40.DAT") {
             EXPECT_EQ(entry.path().extension(), ".seq") << entry.path();
             EXPECT_LE(Utf8ToCp437(entry.path().stem().string()).size(), 8u) << entry.path();
           }
       }},
      {"cover-sheet form", true, {}, CoverForm,
       [](Zeva& z) {
         return std::vector<Bound>{{"Subject", &z.exam.Subject, 20},          {"ReturnDate", &z.cover.ReturnDate, 8},
                                   {"Duration", &z.cover.Duration, 3},         {"SheetDate", &z.cover.SheetDate, 8},
                                   {"SchoolName", &z.settings.SchoolName, 30},
                                   {"SchoolStreet", &z.settings.SchoolStreet, 30},
                                   {"SchoolCity", &z.settings.SchoolCity, 30}};
       }},
      // Pastes into the absent students prompt (what it keeps: AbsentNamesStayInsideTheirBox).
      {"absent students prompt", true, {}, [](Zeva& z) { PrintEvaluation(z, Results(z.exam)); }, [](Zeva&) { return std::vector<Bound>{}; }},
      {"scale editor", false, {}, [](Zeva& z) { ScaleEditor(z, 2); },
       [](Zeva& z) {
         std::vector<Bound> b;
         for (int m = 1; m <= 3; ++m) b.push_back({"ModelName", &z.settings.ModelName[m], 16});
         return b;
       }},
  };
}

TEST(OddInput, EveryFormAndPromptKeepsItsLengths) {
  const std::vector<Paste> pastes = Pastes();
  for (const Screen& screen : Screens()) {
    for (const Paste& p : pastes) {
      SCOPED_TRACE(std::string(screen.name) + " / " + p.name);
      Harness h;
      testing::ShipSettings(h);
      ReadSettings(h.z.settings, h.z.dir);
      if (screen.withTest) SetTest(h.z.exam);
      for (uint16_t k : screen.prefix) h.dev.Push(Event::Key(k));
      // The whole paste into the first position, its first 200 keys into
      // each of the next 13 (longer than any field), each ended by Enter.
      for (int field = 0; field < 14; ++field) {
        const size_t n = field == 0 ? p.keys.size() : 200;
        for (size_t i = 0; i < n; ++i) h.dev.Push(Event::Key(p.keys[i]));
        h.Keys({ui::kKeyEnter});
      }
      EXPECT_TRUE(h.Run([&] {
        for (;;) {
          try {
            screen.run(h.z);
          } catch (const RuntimeError&) {
            // An error for a refused value is an answer, not a fault.
          } catch (const Restart&) {
          }
        }
      }));
      for (const Bound& b : screen.bounds(h.z)) EXPECT_LE(b.var->size(), b.max) << b.what;
      if (screen.check) screen.check(h);
      EXPECT_LE(h.z.exam.StudentCount, 36);

    }
  }
}

TEST(OddInput, AbsentNamesStayInsideTheirBox) {
  Harness h;
  testing::ShipSettings(h);
  ReadSettings(h.z.settings, h.z.dir);
  SetTest(h.z.exam);
  h.z.exam.StudentCount = 1;  // the printout is reached only with students
  h.z.exam.FirstName[1] = "Anna";
  h.z.exam.LastName[1] = "Meier";
  h.z.exam.Points[1][1] = Tenths(50);
  h.Type(std::string(10000, 'x') + "y");
  EXPECT_TRUE(h.Run([&] { PrintEvaluation(h.z, Results(h.z.exam)); }));
  // While typing: the input's end in view, scrolled inside the box's
  // columns 17 to 73, the frame untouched.
  EXPECT_EQ(h.Row(11, 17, 57), "\u00ab" + std::string(55, 'x') + " ");
  EXPECT_EQ(h.Row(11, 74, 1), "\u2551");
  EXPECT_GT(h.dev.beeps(), 1000);  // a beep for each character beyond the most

  Harness p;
  p.z.exam = h.z.exam;
  p.z.settings = h.z.settings;
  p.Type(std::string(10000, 'x'));
  p.Keys({ui::kKeyEnter, ui::KeyOfChar('o')});
  EXPECT_FALSE(p.Run([&] { PrintEvaluation(p.z, Results(p.z.exam)); }));
  ASSERT_EQ(p.printer->jobs().size(), 1u);
  // The most characters reach the paper, in lines inside its 80 columns.
  size_t xs = 0;
  for (const std::string& line : SplitLines(p.printer->jobs()[0])) {
    EXPECT_LE(line.size(), 80u) << line;
    xs += static_cast<size_t>(std::count(line.begin(), line.end(), 'x'));
  }
  EXPECT_EQ(xs, kAbsentNamesMax);
}

}  // namespace
}  // namespace zeva
