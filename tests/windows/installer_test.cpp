// SPDX-License-Identifier: GPL-3.0-or-later
// The installer's folders on Windows: the profile, "~" and %USERPROFILE%,
// the medium beside the program.
#include <gtest/gtest.h>

#include <string>

#include "every_folder.h"
#include "base/fileio.h"
#include "base/path_text.h"
#include "harness.h"
#include "windows/held_file.h"
#include "installer/installer.h"
#include "ui/kit.h"

namespace zeva {
namespace {

using installer::DefaultTargetDir;
using installer::TargetPath;

// The result is text for the screen, in CP437 where the profile comes in as UTF-8. A character
// that CP437 has becomes its one byte, and a profile it cannot write is named by its variable
// instead.
TEST(WindowsInstaller, TheDefaultFolderIsZevaprogInTheProfile) {
  EXPECT_EQ(DefaultTargetDir("C:\\Users\\anna"), "C:\\Users\\anna\\zevaprog");
  // A backslash already at the end of the profile is not doubled.
  EXPECT_EQ(DefaultTargetDir("C:\\Users\\anna\\"), "C:\\Users\\anna\\zevaprog");
  EXPECT_EQ(DefaultTargetDir("C:\\Users\\j\xC3\xB6rg"), "C:\\Users\\j\x94rg\\zevaprog");  // CP437
  // The three bytes are one character that CP437 lacks, so spelling the path out would lose it;
  // TargetPath below turns the variable back into the real folder.
  EXPECT_EQ(DefaultTargetDir("C:\\Users\\\xE5\xA4\xAA"), "%USERPROFILE%\\zevaprog");
  // With no profile known the default is a relative name.
  EXPECT_EQ(DefaultTargetDir(""), "zevaprog");
  // The default, taken as typed, is the folder in the profile.
  EXPECT_EQ(Utf8OfPath(TargetPath(DefaultTargetDir("C:\\Users\\\xE5\xA4\xAA"), "C:\\Users\\\xE5\xA4\xAA")),
            "C:\\Users\\\xE5\xA4\xAA\\zevaprog");
}

// The short forms count only at the very start, and the variable in either case. What follows is
// kept as typed, so "~/zeva" keeps its forward slash, and a %USERPROFILE% further in stays plain
// text.
TEST(WindowsInstaller, TildeAndUserprofileAtTheStartMeanTheProfile) {
  const std::string home = "C:\\Users\\anna";
  const struct {
    const char* typed;
    const char* want;
  } cases[] = {
      {"~", "C:\\Users\\anna"},
      {"~\\zeva", "C:\\Users\\anna\\zeva"},
      {"~/zeva", "C:\\Users\\anna/zeva"},
      {"%USERPROFILE%\\zeva", "C:\\Users\\anna\\zeva"},
      {"%userprofile%\\zeva", "C:\\Users\\anna\\zeva"},
      {"D:\\Schule\\%USERPROFILE%", "D:\\Schule\\%USERPROFILE%"},
      {"D:\\Schule", "D:\\Schule"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8OfPath(TargetPath(c.typed, home)), c.want) << c.typed;
}

TEST(WindowsInstaller, TheMediumIsTheProgramsFolderAndTheHomeTheProfile) {
  const std::filesystem::path medium = installer::MediumFolder();
  EXPECT_TRUE(std::filesystem::exists(medium / "zeva_win_tests.exe")) << Utf8OfPath(medium);
  EXPECT_FALSE(installer::HomeFolder().empty());
}

// The default target in a profile with an umlaut: the medium's files copied
// byte for byte, and the teacher's own settings kept by a second install.
TEST(WindowsInstaller, InstallsIntoZevaprogInTheProfileAndKeepsOwnSettings) {
  namespace fs = std::filesystem;
  testing::TempDir tmp;
  const fs::path medium = tmp.path() / "medium";
  const fs::path home = tmp.path() / PathOfUtf8("J\xC3\xBCrgen");
  fs::create_directories(medium);
  fs::create_directories(home);
  // The length is given because the content holds a zero byte: as a plain literal it would end
  // after three bytes, and a copy cut short there would go unnoticed.
  WriteFileAtomic(medium / "zeva.exe", std::string("MZ\x90\0programm", 11));
  WriteFileAtomic(medium / "NUTZER40.DAT", "Schule\r\n");
  // No key types a path, so files found in zevaprog show that the default was taken. Each call has
  // its own device and kit, and ScriptEnd only means that the keys are used up.
  auto install = [&] {
    ui::HeadlessDevice dev;
    dev.PushKeys({ui::kKeyEnter, ui::KeyOfChar('i')});
    ui::Kit kit(dev);
    try {
      installer::RunInstaller(kit, medium, Utf8OfPath(home));
    } catch (const ui::ScriptEnd&) {
    }
  };
  install();
  const fs::path target = home / "zevaprog";
  EXPECT_EQ(ReadFileBytes(target / "zeva.exe"), std::string("MZ\x90\0programm", 11));
  EXPECT_EQ(ReadFileBytes(target / "NUTZER40.DAT"), "Schule\r\n");
  WriteFileAtomic(target / "nutzer40.dat", "Eigene Schule\r\n");  // the same file on Windows
  // The program changes on the medium too, so the second install has to show both rules at once:
  // programs are replaced, settings are not.
  WriteFileAtomic(medium / "zeva.exe", "neu");
  install();
  EXPECT_EQ(ReadFileBytes(target / "NUTZER40.DAT"), "Eigene Schule\r\n");
  EXPECT_EQ(ReadFileBytes(target / "zeva.exe"), "neu");
  // Two entries are zeva.exe and the settings.
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2) << "a temporary file stayed";
}

// Over a ZEVA that still runs from the target (its program file held), the
// installer copies nothing, says why and what to do, and fails; once it has
// ended, the same install copies.
TEST(WindowsInstaller, ARunningZevaInTheTargetIsSaidAndNothingIsCopied) {
  namespace fs = std::filesystem;
  testing::TempDir tmp;
  const fs::path medium = tmp.path() / "medium";
  const fs::path target = tmp.path() / "zevaprog";
  fs::create_directories(medium);
  fs::create_directories(target);
  WriteFileAtomic(medium / "zeva.exe", "neu");
  // This one is not in the target yet, and nobody holds it: if it turns up there, the installer
  // began copying before it noticed the running program.
  WriteFileAtomic(medium / "zeva-install.exe", "neu");
  WriteFileAtomic(medium / "NUTZER40.DAT", "Schule\r\n");
  WriteFileAtomic(target / "zeva.exe", "alt");
  // The kit comes from the caller, who reads its screen afterwards. A false can only be Install's
  // own answer, as ok stays true when ScriptEnd cuts it short; the file contents tell the rest.
  auto install = [&](ui::Kit& kit) {
    bool ok = true;
    try {
      ok = installer::Install(kit, Utf8OfPath(target), medium, Utf8OfPath(tmp.path()));
    } catch (const ui::ScriptEnd&) {
    }
    return ok;
  };
  {
    // Held only within this block: the destructor waits for the holding process to end, so the
    // second install finds the file free.
    testing::HeldFile running(target / "zeva.exe");
    ASSERT_TRUE(running.held());
    ui::HeadlessDevice dev;
    dev.PushKeys({ui::kKeyEnter});
    ui::Kit kit(dev);
    EXPECT_FALSE(install(kit));
    std::string shown;
    // Rows are joined with line ends, so a text searched for below has to stand within one row.
    for (int r = 1; r <= 25; ++r) shown += kit.screen().RowText(r, 1, 80) + "\n";
    EXPECT_NE(shown.find("Fehler: zeva.exe im Zielverzeichnis läuft noch: bitte ZEVA beenden"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("0 Datei(en) kopiert"), std::string::npos) << shown;
    EXPECT_EQ(ReadFileBytes(target / "zeva.exe"), "alt");
    EXPECT_FALSE(fs::exists(target / "zeva-install.exe")) << "a new installer beside the old program";
  }
  ui::HeadlessDevice dev;
  dev.PushKeys({ui::kKeyEnter});
  ui::Kit kit(dev);
  EXPECT_TRUE(install(kit));
  EXPECT_EQ(ReadFileBytes(target / "zeva.exe"), "neu");
  EXPECT_EQ(ReadFileBytes(target / "zeva-install.exe"), "neu");
}

}  // namespace
}  // namespace zeva
