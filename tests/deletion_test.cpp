// SPDX-License-Identifier: GPL-3.0-or-later
// Deletion on time: a test's school year from its date, the period of the
// Land, and at start the files past it named and deleted when the teacher
// agrees (rescue files of such a test too), from the title screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/age.h"
#include "base/secret.h"
#include "base/vault.h"
#include "core/deletion.h"
#include "harness.h"
#include "shell/shell.h"

namespace zeva::testing {
namespace {

namespace fs = std::filesystem;
using core::Day;
using core::DeletionPeriod;
using core::DeletionRule;

TEST(Deletion, TheSchoolYearOfADate) {
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"12.03.26", 2026}, {"31.07.25", 2025},   {"01.08.25", 2026}, {"1.8.2025", 2026}, {" 24.12.26 ", 2027},
      {"29.02.24", 2024}, {"29.02.25", std::nullopt}, {"31.02.26", std::nullopt}, {"12.13.26", std::nullopt},
      {"", std::nullopt}, {"März 26", std::nullopt},  {"12.03.126", std::nullopt},
  };
  for (const auto& [date, end] : cases) EXPECT_EQ(core::SchoolYearEnd(date), end) << date;
  EXPECT_EQ(core::SchoolYearText(2026), "2025/26");
  EXPECT_EQ(core::SchoolYearText(2000), "1999/00");
}

TEST(Deletion, TheLastDayEachPeriodKeeps) {
  const std::pair<DeletionPeriod, Day> cases[] = {
      {{DeletionRule::kNrw, 0}, {2027, 12, 31}},    {{DeletionRule::kHessen, 0}, {2027, 7, 31}},
      {{DeletionRule::kMonths, 5}, {2026, 12, 31}}, {{DeletionRule::kMonths, 6}, {2027, 1, 31}},
      {{DeletionRule::kMonths, 7}, {2027, 2, 28}},  {{DeletionRule::kMonths, 24}, {2028, 7, 31}},
  };
  for (const auto& [period, day] : cases) {
    const std::optional<Day> until = core::KeptUntil(period, 2026);
    ASSERT_TRUE(until);
    EXPECT_EQ(*until, day) << static_cast<int>(period.rule) << " " << period.months;
  }
  EXPECT_FALSE(core::KeptUntil({}, 2026));
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The class of the fixture, dated date.
std::string TestOf(const std::string& date) {
  std::string t = ReadAll(fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "class_24.seq");
  const size_t at = t.find("12.03.26\r\n");
  t.replace(at, 8, date);
  return t;
}

std::time_t Noon(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(Deletion, AtStartTheExpiredFilesAreNamedAndDeletedWhenAgreed) {
  struct Case {
    const char* period;  // the settings' line
    std::time_t today;
    uint16_t answer;
    std::vector<std::string> left;
  } cases[] = {
      // NRW keeps the school year 2023/24 until 31.12.2025.
      {"loeschfrist nrw", Noon(2026, 1, 4), kKeyJa, {"NEU.seq", "NUTZER40.DAT", "VORJAHR.seq"}},
      {"loeschfrist nrw", Noon(2025, 12, 31), 0, {"ALT.seq", "NEU.seq", "NUTZER40.DAT", "RETTUNG.seq", "RETTUNG.txt", "VORJAHR.seq"}},
      {"loeschfrist nrw", Noon(2026, 1, 4), kKeyNein,
       {"ALT.seq", "NEU.seq", "NUTZER40.DAT", "RETTUNG.seq", "RETTUNG.txt", "VORJAHR.seq"}},
      // Hessen keeps 2024/25 until 31.07.2026, 2023/24 until 31.07.2025.
      {"loeschfrist hessen", Noon(2026, 8, 1), kKeyJa, {"NEU.seq", "NUTZER40.DAT"}},
      {"loeschfrist monate 3", Noon(2025, 11, 1), kKeyJa, {"NEU.seq", "NUTZER40.DAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " " + std::to_string(c.today));
    Harness h;
    ShipSettings(h);
    WriteAll(h.tmp.path() / "NUTZER40.DAT",
             ReadAll(h.tmp.path() / "NUTZER40.DAT") + "ZEVA-Zusatzdaten 1\r\n" + c.period + "\r\n");
    WriteAll(h.tmp.path() / "ALT.seq", TestOf("12.03.24"));      // 2023/24
    WriteAll(h.tmp.path() / "RETTUNG.seq", TestOf("12.03.24"));  // its rescue
    WriteAll(h.tmp.path() / "RETTUNG.txt", "ZEVA musste enden, während ein Formular offen war. RETTUNG.seq\r\n");
    WriteAll(h.tmp.path() / "VORJAHR.seq", TestOf("20.09.24"));  // 2024/25
    WriteAll(h.tmp.path() / "NEU.seq", TestOf("12.03.26"));      // 2025/26
    h.z.now = [t = c.today] { return t; };
    h.Keys({ui::kKeyEnter});  // the notice of the rescue file
    if (c.answer != 0) h.Keys({ui::kKeyEnter, c.answer});  // the list, the question
    if (c.answer == kKeyJa) h.Keys({ui::kKeyEnter});        // "... gelöscht."
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
    EXPECT_NE(screen.find("Auswertungsprogramm für Klausuren und Klassenarbeiten"), std::string::npos) << screen;
    std::vector<std::string> left;
    // (Hidden files, such as the folder's lock on Windows, are not the teacher's.)
    for (const fs::directory_entry& e : fs::directory_iterator(h.tmp.path()))
      if (e.path().filename().string()[0] != '.') left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left);
  }
}

TEST(Deletion, TheNoticeNamesEachFileWithItsSchoolYear) {
  Harness h;
  ShipSettings(h);
  WriteAll(h.tmp.path() / "NUTZER40.DAT",
           ReadAll(h.tmp.path() / "NUTZER40.DAT") + "ZEVA-Zusatzdaten 1\r\nloeschfrist hessen\r\n");
  WriteAll(h.tmp.path() / "ALT.seq", TestOf("12.03.24"));
  WriteAll(h.tmp.path() / "KAPUTT.seq", "keine Testdatei\r\n");
  h.z.now = [] { return Noon(2026, 1, 4); };
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
  EXPECT_NE(screen.find("Frist: Hessen: 1 Jahr nach Ende des Schuljahres "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Die Löschfrist ist abgelaufen für:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("ALT.seq (Schuljahr 2023/24)"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("KAPUTT"), std::string::npos) << screen;
}

// "Dateiverwaltung / Fristen zum Löschen" sets the period in the settings'
// block; "0" takes it away, and the file is as shipped again.
TEST(Deletion, ThePeriodIsSetFromTheMenu) {
  struct Case {
    std::vector<uint16_t> keys;
    std::string line;
  } cases[] = {
      {{0x0231}, "loeschfrist nrw\r\n"},
      {{0x0332}, "loeschfrist hessen\r\n"},
      {{0x0433, 0x0332, 0x0534, ui::kKeyEnter}, "loeschfrist monate 24\r\n"},
      {{0x0B30}, ""},
  };
  for (const Case& c : cases) {
    Harness h;
    ShipSettings(h);
    const std::string shipped = ReadAll(h.tmp.path() / "NUTZER40.DAT");
    WriteAll(h.tmp.path() / "NUTZER40.DAT", shipped + "ZEVA-Zusatzdaten 1\r\nloeschfrist monate 6\r\n");
    h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
    h.Type("f");
    for (uint16_t k : c.keys) h.Keys({k});
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const std::string now = ReadAll(h.tmp.path() / "NUTZER40.DAT");
    if (c.line.empty()) {
      EXPECT_EQ(now, shipped);
    } else {
      EXPECT_TRUE(now.ends_with(c.line)) << now;
    }
  }
}

}  // namespace
}  // namespace zeva::testing

namespace zeva::testing {
namespace {

// The fixture of class className, dated date.
std::string TestOfClass(const std::string& className, const std::string& date) {
  std::string t = TestOf(date);
  const size_t at = t.find("\r\n7b\r\n");
  t.replace(at + 2, 2, className);
  return t;
}

// "Dateiverwaltung / Klassenjahr löschen": the classes and school years of
// the folder's tests listed; the chosen one's tests, rescues and the words
// beside a rescue named and deleted on "j", plain or encrypted; the class's
// name is the same in any case and with blanks around it; nothing goes on
// "n" or Esc.
TEST(Deletion, AClassesWholeYearInOneStep) {
  constexpr const char* kPassword = "Klasse-7b-2027!";
  struct Case {
    const char* what;
    bool encrypted;
    std::vector<uint16_t> keys;  // from the pick list on
    std::vector<std::string> left;
  };
  const std::vector<std::string> all{"7b.notenbuch", "A.seq", "B.seq", "C.seq", "D.seq", "E.seq", "NUTZER40.DAT",
                                     "RETTUNG.seq", "RETTUNG.txt"};
  const Case cases[] = {
      {"j", false, {ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter, kKeyJa, ui::kKeyEnter}, {"D.seq", "E.seq", "NUTZER40.DAT"}},
      {"j, encrypted", true, {ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter, kKeyJa, ui::kKeyEnter}, {"D.seq", "E.seq", "NUTZER40.DAT"}},
      {"n", false, {ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter, kKeyNein}, all},
      {"Esc at the list", false, {ui::kKeyEsc}, all},
      {"the first: one test", false, {ui::kKeyEnter, ui::kKeyEnter, kKeyJa, ui::kKeyEnter},
       {"7b.notenbuch", "A.seq", "B.seq", "C.seq", "D.seq", "NUTZER40.DAT", "RETTUNG.seq", "RETTUNG.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    ShipSettings(h);
    const auto put = [&](const std::string& name, const std::string& bytes) {
      if (c.encrypted) WriteAll(h.tmp.path() / (name + ".age"), base::AgeEncrypt(bytes, base::Secret(kPassword), 10));
      else WriteAll(h.tmp.path() / name, bytes);
    };
    if (c.encrypted)
      WriteAll(h.tmp.path() / "NUTZER40.DAT",
               ReadAll(h.tmp.path() / "NUTZER40.DAT") + "ZEVA-Zusatzdaten 1\r\nverschluesselung age\r\n");
    put("A.seq", TestOfClass("7b", "12.03.26"));        // 2025/26
    put("B.seq", TestOfClass("7b", "20.09.25"));        // 2025/26
    put("C.seq", TestOfClass(" 7B ", "01.02.26"));      // the same class
    put("D.seq", TestOfClass("8a", "12.03.26"));        // another class
    put("E.seq", TestOfClass("7b", "12.03.25"));        // the year before
    put("RETTUNG.seq", TestOfClass("7b", "12.03.26"));  // a rescue of 7b
    put("RETTUNG.txt", "ZEVA musste enden, während ein Formular offen war. RETTUNG.seq\r\n");
    put("7b.notenbuch", "{\"format\": \"zeva-notenbuch\", \"version\": 1, \"klasse\": \"7b\", \"fach\": \"Mathe\", "
                        "\"schuljahr\": \"2025/26\"}");  // the class's grade book of that year
    if (c.encrypted) h.Type(kPassword);
    h.Keys({ui::kKeyEnter});  // the password, or the notice of the rescue file
    if (c.encrypted) h.Keys({ui::kKeyEnter});
    h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
    h.Type("k");
    for (uint16_t k : c.keys) h.Keys({k});
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(h.tmp.path())) {
      std::string name = e.path().filename().string();
      if (name[0] == '.') continue;
      if (c.encrypted && name.ends_with(".age")) name.resize(name.size() - 4);
      left.push_back(name);
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << screen;
    base::TheVault().SetOn(false);
    base::TheVault().SetAsker({});
  }
}

// The list names each class and year with its tests and grade books, each
// counted apart; the files of the one chosen are named before the question.
TEST(Deletion, TheClassesYearIsListedThenItsFilesNamed) {
  Harness h;
  ShipSettings(h);
  WriteAll(h.tmp.path() / "A.seq", TestOfClass("7b", "12.03.26"));
  WriteAll(h.tmp.path() / "B.seq", TestOfClass("7b", "20.09.25"));
  WriteAll(h.tmp.path() / "D.seq", TestOfClass("8a", "12.03.26"));
  WriteAll(h.tmp.path() / "OHNE.seq", TestOfClass("7b", "irgendwann"));
  const auto book = [](const char* className, const char* subject) {
    return std::string("{\"format\": \"zeva-notenbuch\", \"version\": 1, \"klasse\": \"") + className +
           "\", \"fach\": \"" + subject + "\", \"schuljahr\": \"2025/26\"}";
  };
  WriteAll(h.tmp.path() / "7b_Mathe.notenbuch", book("7b", "Mathe"));
  WriteAll(h.tmp.path() / "9c_Mathe.notenbuch", book("9c", "Mathe"));
  WriteAll(h.tmp.path() / "9c_Physik.notenbuch", book("9c", "Physik"));
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
  h.Type("k");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  std::string screen;
  for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
  EXPECT_NE(screen.find("7b, Schuljahr 2025/26 (2 Tests, 1 Notenbuch)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("8a, Schuljahr 2025/26 (1 Test)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("9c, Schuljahr 2025/26 (2 Notenbücher)"), std::string::npos) << screen;
  EXPECT_EQ(testing::CutBox(h.kit.screen()), "") << screen;
  EXPECT_LT(screen.find("7b, Schuljahr"), screen.find("8a, Schuljahr")) << screen;
  EXPECT_EQ(screen.find("OHNE"), std::string::npos) << screen;

  // Each run is a start of the program.
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
  h.Type("k");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  screen.clear();
  for (int r = 1; r <= 25; ++r) screen += h.Row(r) + "\n";
  EXPECT_NE(screen.find("7b, Schuljahr 2025/26:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  A.seq"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  B.seq"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  7b_Mathe.notenbuch"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("D.seq"), std::string::npos) << screen;
}

}  // namespace
}  // namespace zeva::testing
