// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog for the school data and the settings file it writes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "store/settings.h"
#include "files/settings_form.h"
#include "harness.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Event;

// The shipped settings file in the harness's folder, read into memory.
void ShippedSettings(Harness& h) {
  testing::ShipSettings(h);
  ReadSettings(h.z.settings, h.z.dir);
}

std::vector<std::string> FileLines(const std::filesystem::path& p) { return SplitLines(ReadFileBytes(p)); }

// The folder's entries by name.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SettingsForm, DialogLayout) {
  Harness h;
  ShippedSettings(h);
  h.z.settings.SchoolName = "Gesamtschule am Stadtpark Nord";  // 30 characters
  h.kit.FieldViewMax = 8;
  ASSERT_TRUE(h.Run([&] { SettingsForm(h.z); }));
  EXPECT_EQ(h.kit.FieldViewMax, 30);
  EXPECT_EQ(h.z.settingsForm.row, 12);
  EXPECT_EQ(h.z.settingsForm.col, 5);
  EXPECT_EQ(h.Row(12, 5, 1), "╔");
  EXPECT_EQ(h.Row(22, 70, 1), "╝");  // 11 rows, 66 columns
  EXPECT_NE(h.Row(12).find("Unterprogramm >Benutzerdatei<"), std::string::npos) << h.Row(12);
  EXPECT_EQ(h.Row(14, 7, 15), "Name der Schule");
  EXPECT_EQ(h.Row(16, 7, 21), "Straße und Hausnummer");
  EXPECT_EQ(h.Row(18, 7, 11), "PLZ und Ort");
  EXPECT_EQ(h.Row(14, 30, 30), "Gesamtschule am Stadtpark Nord");
}

TEST(SettingsForm, WritesTheEditedTextsWhateverEndsTheDialog) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    const char* school;
    const char* street;
    const char* city;
  };
  auto keys = [](std::string_view utf8) {
    std::vector<Event> out;
    for (char c : Utf8ToCp437(utf8)) out.push_back(Event::Key(ui::KeyOfChar(static_cast<uint8_t>(c))));
    return out;
  };
  auto join = [](std::initializer_list<std::vector<Event>> parts) {
    std::vector<Event> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<Event> enter = {Event::Key(ui::kKeyEnter)};
  const Case cases[] = {
      {"Enter on the last field",
       join({keys("Gymnasium"), enter, keys("Hauptstraße 1"), enter, keys("12345 Köln"), enter}), "Gymnasium",
       "Hauptstraße 1", "12345 Köln"},
      {"Esc, then j", join({keys("Realschule"), enter, keys("Weg 2"), {Event::Key(ui::kKeyEsc)}, keys("j")}),
       "Realschule", "Weg 2", ""},
      {"close box, then j", join({keys("Schule"), {Event::Down(12, 7)}, keys("j")}), "Schule", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    ShippedSettings(h);
    const std::vector<std::string> before = FileLines(h.tmp.path() / "NUTZER40.DAT");
    ASSERT_EQ(before.size(), 22u);
    for (const Event& e : c.events) h.dev.Push(e);
    ASSERT_FALSE(h.Run([&] { SettingsForm(h.z); }));
    EXPECT_EQ(h.dev.remaining(), 0u);
    const std::vector<std::string> after = FileLines(h.tmp.path() / "NUTZER40.DAT");
    ASSERT_EQ(after.size(), 22u);
    EXPECT_EQ(after[0], ui::Cp(c.school));
    EXPECT_EQ(after[1], ui::Cp(c.street));
    EXPECT_EQ(after[2], ui::Cp(c.city));
    for (size_t i = 3; i < 22; ++i) EXPECT_EQ(after[i], before[i]) << "line " << i + 1;
    EXPECT_EQ(after[21], "ZEVA 4.0");
    EXPECT_EQ(h.z.settings.SchoolName, ui::Cp(c.school));
    EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{"NUTZER40.DAT"});
  }
}

TEST(SettingsForm, WritesUnderTheNameTheFileWasFoundUnder) {
  Harness h;
  std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT",
                             h.tmp.path() / "nutzer40.dat");
  ReadSettings(h.z.settings, h.z.dir);
  h.Type("X");
  h.Keys({ui::kKeyEsc, testing::kKeyJa});
  ASSERT_FALSE(h.Run([&] { SettingsForm(h.z); }));
  EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{"nutzer40.dat"});
  EXPECT_EQ(FileLines(h.tmp.path() / "nutzer40.dat")[0], "X");
}

// Esc after a change asks: "n" leaves file and settings as they were, Esc
// goes back into the form with the texts as typed; Esc without a change
// leaves without a question.
TEST(SettingsForm, EscAfterAChangeAsksWhetherToKeepIt) {
  {
    Harness h;
    ShippedSettings(h);
    const std::string before = ReadFileBytes(h.tmp.path() / "NUTZER40.DAT");
    h.Type("Tippfehler");
    h.Keys({ui::kKeyEsc});
    ASSERT_TRUE(h.Run([&] { SettingsForm(h.z); }));
    EXPECT_EQ(h.Row(5, 31, 18), " ZEVA-Rückfrage ! ");
    EXPECT_NE(h.Row(7).find("Die Änderungen übernehmen ? (j/n)"), std::string::npos) << h.Row(7);
    EXPECT_EQ(ReadFileBytes(h.tmp.path() / "NUTZER40.DAT"), before);
  }
  {
    Harness h;
    ShippedSettings(h);
    const std::string before = ReadFileBytes(h.tmp.path() / "NUTZER40.DAT");
    const std::string school = h.z.settings.SchoolName;
    h.Type("Tippfehler");
    h.Keys({ui::kKeyEsc, testing::kKeyNein});
    ASSERT_FALSE(h.Run([&] { SettingsForm(h.z); }));
    EXPECT_EQ(ReadFileBytes(h.tmp.path() / "NUTZER40.DAT"), before);
    EXPECT_EQ(h.z.settings.SchoolName, school);
    EXPECT_EQ(h.kit.WindowCount(), 0);
  }
  {
    // Esc on the question: the form again, the text typed still in it; a
    // second Esc asks again, and "j" keeps it.
    Harness h;
    ShippedSettings(h);
    h.Type("Schule am See");
    h.Keys({ui::kKeyEsc, ui::kKeyEsc});
    ASSERT_TRUE(h.Run([&] { SettingsForm(h.z); }));
    EXPECT_EQ(h.Row(14, 7, 15), "Name der Schule");
    EXPECT_EQ(h.Row(14, 30, 13), "Schule am See");
    EXPECT_EQ(h.kit.WindowCount(), 1) << "the form, the question closed";
    Harness k;
    ShippedSettings(k);
    k.Type("Schule am See");
    k.Keys({ui::kKeyEsc, ui::kKeyEsc});
    k.Type(" 2");
    k.Keys({ui::kKeyEsc, testing::kKeyJa});
    ASSERT_FALSE(k.Run([&] { SettingsForm(k.z); }));
    EXPECT_EQ(FileLines(k.tmp.path() / "NUTZER40.DAT")[0], "Schule am See 2");
  }
  {
    Harness h;
    ShippedSettings(h);
    h.Keys({ui::kKeyEsc});
    ASSERT_FALSE(h.Run([&] { SettingsForm(h.z); }));
    EXPECT_EQ(h.dev.remaining(), 0u);
    EXPECT_EQ(h.kit.WindowCount(), 0);
  }
}

TEST(SettingsForm, OpensWhereItWasLeft) {
  Harness h;
  ShippedSettings(h);
  // Drag it by the top border two rows up and three to the right, then Esc.
  h.dev.Push(Event::Down(12, 40));
  h.dev.Push(Event::Drag(10, 43));
  h.dev.Push(Event::Up(10, 43));
  h.Keys({ui::kKeyEsc});
  ASSERT_FALSE(h.Run([&] { SettingsForm(h.z); }));
  EXPECT_EQ(h.z.settingsForm.row, 10);
  EXPECT_EQ(h.z.settingsForm.col, 8);
  h.kit.screen().Clear();
  ASSERT_TRUE(h.Run([&] { SettingsForm(h.z); }));
  EXPECT_EQ(h.Row(10, 8, 1), "╔");
  EXPECT_EQ(h.Row(12, 10, 15), "Name der Schule");
  EXPECT_EQ(h.Row(12, 5, 1), " ");
}

// Limits the size of files this process writes while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(SettingsForm, AFailedWriteIsARunTimeErrorAndKeepsTheOldFile) {
  enum class Target { MissingFolder, NameTakenByAFolder, DiskFull, WriteProtectedFile };
  struct Case {
    const char* name;
    Target target;
    int code;
  };
  const Case cases[] = {
      {"missing folder", Target::MissingFolder, kErrPathAccess},
      {"name taken by a folder", Target::NameTakenByAFolder, kErrPathAccess},
      {"disk full", Target::DiskFull, kErrDiskFull},
      {"write-protected file", Target::WriteProtectedFile, kErrPermissionDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    ShippedSettings(h);
    const std::string oldBytes = ReadFileBytes(h.tmp.path() / "NUTZER40.DAT");
    std::filesystem::path folder = h.tmp.path();
    if (c.target == Target::MissingFolder) {
      h.z.dir = h.tmp.path() / "fehlt";
    } else if (c.target == Target::NameTakenByAFolder) {
      folder = h.tmp.path() / "andere";
      std::filesystem::create_directories(folder / "NUTZER40.DAT");
      std::ofstream(folder / "NUTZER40.DAT" / "inhalt") << "x";
      h.z.dir = folder;
      h.z.settings.FileName.clear();  // looked for afresh in the new folder
    } else if (c.target == Target::WriteProtectedFile) {
      std::filesystem::permissions(h.tmp.path() / "NUTZER40.DAT", std::filesystem::perms::owner_read |
                                                                      std::filesystem::perms::group_read |
                                                                      std::filesystem::perms::others_read);
    }
    const std::string stored = h.z.settings.SchoolName;
    ASSERT_NE(stored, "Neue Schule");
    h.Type("Neue Schule");
    h.Keys({ui::kKeyEsc, testing::kKeyJa});
    int code = 0;
    try {
      if (c.target == Target::DiskFull) {
        FileSizeLimit limit(16);
        SettingsForm(h.z);
      } else {
        SettingsForm(h.z);
      }
    } catch (const RuntimeError& e) {
      code = e.code();
    }
    EXPECT_EQ(code, c.code);
    // The settings in memory stay as stored; no file was replaced or left behind.
    EXPECT_EQ(h.z.settings.SchoolName, stored);
    EXPECT_EQ(ReadFileBytes(h.tmp.path() / "NUTZER40.DAT"), oldBytes);
    // The form shown again holds what is stored, not the change.
    ASSERT_TRUE(h.Run([&] { SettingsForm(h.z); }));
    EXPECT_EQ(h.Row(14).find("Neue Schule"), std::string::npos) << h.Row(14);
    if (!stored.empty()) {
      EXPECT_NE(h.Row(14).find(stored), std::string::npos) << h.Row(14);
    }
    if (c.target == Target::NameTakenByAFolder) {
      EXPECT_EQ(Entries(folder), std::vector<std::string>{"NUTZER40.DAT"});
      EXPECT_EQ(Entries(folder / "NUTZER40.DAT"), std::vector<std::string>{"inhalt"});
    } else {
      EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{"NUTZER40.DAT"});
    }
    EXPECT_FALSE(std::filesystem::exists(h.tmp.path() / "fehlt"));
  }
}

}  // namespace
}  // namespace zeva
