// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows installer zeva-setup-VERSION.exe run silently under Wine into
// a prefix of the test's own: the files, the Start-menu entry, the entry
// under "Apps" (the uninstall key), the file type of .seq, an installer run
// over a ZEVA that still runs, and the uninstaller, which leaves the
// teacher's tests. And the programs' texts in a Windows console.
#include <gtest/gtest.h>

#ifdef ZEVA_WINDOWS_BIN

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "harness.h"
#include "wine_prefix.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

const fs::path kBin = ZEVA_WINDOWS_BIN;
const std::string kSetup = (kBin / ("zeva-setup-" ZEVA_VERSION ".exe")).string();

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The names of the files in a folder.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
  return names;
}

// A text in UTF-16 (little-endian), as a shortcut holds its paths.
std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

bool Holds(const std::string& bytes, const std::string& ascii) {
  return bytes.find(ascii) != std::string::npos || bytes.find(Utf16(ascii)) != std::string::npos;
}

class WineSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kSetup)) << kSetup;
    ASSERT_TRUE(prefix_.Make(Log("prefix"))) << Bytes(Log("prefix"));
    user_ = prefix_.User();
    ASSERT_FALSE(user_.empty());
    program_ = user_ / "AppData" / "Local" / "Programs" / "ZEVA";
    menu_ = user_ / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs";
    teacher_ = user_ / "Documents" / "ZEVA";
  }
  void TearDown() override { prefix_.WaitForAll(Log("end")); }

  fs::path Log(const std::string& name) const { return dir_.path() / (name + ".log"); }
  int Install() const { return prefix_.Run({kSetup, "/S"}, Log("setup")); }
  std::string Reg(const std::string& key) const { return prefix_.Registry(key, Log("reg")); }

  testing::TempDir dir_;
  testing::WinePrefix prefix_{dir_.path() / "prefix"};
  fs::path user_, program_, menu_, teacher_;
};

constexpr const char* kUninstallKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEVA";
constexpr const char* kMachineUninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEVA";

// What the program folder holds after an installation.
const std::set<std::string> kInstalled = {"ANLEITUNG.html", "ANLEITUNG.txt", "FONT-LICENSE.txt", "LICENSE.txt",
                                          "NUTZER40.DAT",   "uninstall.exe", "zeva.com",         "zeva.exe"};

// The value NAME of a `reg query` text, or an empty text.
std::string Value(const std::string& query, const std::string& name) {
  const std::string head = "    " + name + "    REG_SZ    ";
  const size_t at = query.find(head);
  if (at == std::string::npos) return "";
  const size_t from = at + head.size();
  return query.substr(from, query.find("\r\n", from) - from);
}

// Installed for the user without asking for administrator rights: the
// programs, the settings, the guide and the licences in the user's program
// folder, ZEVA and its guide in the Start menu (ZEVA starting in the
// teacher's folder Dokumente\ZEVA), the entry under "Apps" with version and
// publisher, and .seq files opening in ZEVA.
TEST_F(WineSetup, InstallsForTheUserWithStartMenuAppsEntryAndFileType) {
  ASSERT_EQ(Install(), 0) << Bytes(Log("setup"));
  EXPECT_EQ(Names(program_), kInstalled);
  EXPECT_EQ(Bytes(program_ / "zeva.exe"), Bytes(kBin / "zeva.exe"));
  EXPECT_EQ(Bytes(program_ / "zeva.com"), Bytes(kBin / "zeva.com"));
  EXPECT_EQ(Bytes(program_ / "ANLEITUNG.txt"), Bytes(fs::path(ZEVA_SOURCE_DIR) / "docs" / "ANLEITUNG.md"));
  EXPECT_EQ(Bytes(program_ / "ANLEITUNG.html"), Bytes(kBin / "guide" / "ANLEITUNG.html"));
  EXPECT_TRUE(fs::is_directory(teacher_));

  const std::string link = Bytes(menu_ / "ZEVA.lnk");
  ASSERT_FALSE(link.empty()) << "no Start-menu entry; the menu holds " << ::testing::PrintToString(Names(menu_));
  EXPECT_TRUE(Holds(link, "\\AppData\\Local\\Programs\\ZEVA\\zeva.exe")) << "the entry starts no zeva.exe";
  EXPECT_TRUE(Holds(link, "\\Documents\\ZEVA")) << "the entry does not start in the teacher's folder";
  EXPECT_FALSE(Holds(link, "--dokumente"));
  EXPECT_TRUE(Holds(Bytes(menu_ / "ZEVA-Anleitung.lnk"), "\\AppData\\Local\\Programs\\ZEVA\\ANLEITUNG.html"))
      << "the guide's entry opens no ANLEITUNG.html";
  EXPECT_FALSE(fs::exists(user_ / "Desktop" / "ZEVA.lnk")) << "a desktop shortcut only when chosen";

  const std::string apps = Reg(kUninstallKey);
  std::cout << apps;
  for (const std::string& line : {std::string("DisplayName    REG_SZ    ZEVA\r\n"),
                                  std::string("DisplayVersion    REG_SZ    " ZEVA_VERSION "\r\n"),
                                  std::string("Publisher    REG_SZ    ZEVA-Projekt\r\n"),
                                  std::string("UninstallString    REG_SZ    \"C:\\users\\" +
                                              user_.filename().string() +
                                              "\\AppData\\Local\\Programs\\ZEVA\\uninstall.exe\" /CurrentUser\r\n"),
                                  std::string("DisplayIcon    REG_SZ    C:\\users\\" + user_.filename().string() +
                                              "\\AppData\\Local\\Programs\\ZEVA\\zeva.exe,0\r\n")})
    EXPECT_NE(apps.find(line), std::string::npos) << line << "\nin\n" << apps;
  EXPECT_NE(Reg("HKCU\\Software\\Classes\\.seq").find("(Default)    REG_SZ    ZEVA.Testdatei"), std::string::npos)
      << Reg("HKCU\\Software\\Classes\\.seq");
  const std::string open = Reg("HKCU\\Software\\Classes\\ZEVA.Testdatei\\shell\\open\\command");
  std::cout << open;
  EXPECT_NE(open.find("(Default)    REG_SZ    \"C:\\users\\" + user_.filename().string() +
                      "\\AppData\\Local\\Programs\\ZEVA\\zeva.exe\" \"%1\""),
            std::string::npos)
      << open;
  // Nothing went to the machine's part of the registry.
  EXPECT_EQ(Reg(kMachineUninstallKey), "");
}

// Chosen for all users (silently /AllUsers): the program folder under
// Program Files, ZEVA and its guide in the Start menu of all users (ZEVA
// started with --dokumente, so that each user works in a Dokumente\ZEVA of
// their own), the entry under "Apps" and the file type in the machine's
// part of the registry, nothing in the user's. The uninstaller, started as
// "Apps" starts it (the entry's command) or by a double-click on it in its
// folder, removes all of that and leaves the teacher's tests.
TEST_F(WineSetup, ForAllUsersIntoProgramFilesWithTheMachinesEntries) {
  const fs::path program = prefix_.path() / "drive_c" / "Program Files" / "ZEVA";
  const fs::path menu = prefix_.path() / "drive_c" / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs";
  for (const bool fromTheEntry : {true, false}) {
    SCOPED_TRACE(fromTheEntry ? "uninstalled by the entry's command" : "uninstall.exe started in its folder");
    ASSERT_EQ(prefix_.Run({kSetup, "/S", "/AllUsers"}, Log("setup")), 0) << Bytes(Log("setup"));
    EXPECT_EQ(Names(program), kInstalled);
    EXPECT_EQ(Bytes(program / "zeva.exe"), Bytes(kBin / "zeva.exe"));
    EXPECT_EQ(Bytes(program / "ANLEITUNG.html"), Bytes(kBin / "guide" / "ANLEITUNG.html"));
    EXPECT_FALSE(fs::exists(program_)) << "also installed for the user alone";
    const std::string link = Bytes(menu / "ZEVA.lnk");
    ASSERT_FALSE(link.empty()) << "no entry in the Start menu of all users; it holds "
                               << ::testing::PrintToString(Names(menu));
    EXPECT_TRUE(Holds(link, "C:\\Program Files\\ZEVA\\zeva.exe")) << "the entry starts no zeva.exe";
    EXPECT_TRUE(Holds(link, "--dokumente")) << "the entry does not start in each user's documents";
    EXPECT_TRUE(Holds(Bytes(menu / "ZEVA-Anleitung.lnk"), "C:\\Program Files\\ZEVA\\ANLEITUNG.html"));
    EXPECT_FALSE(fs::exists(menu_ / "ZEVA.lnk")) << "in the user's own Start menu";

    const std::string apps = Reg(kMachineUninstallKey);
    std::cout << apps;
    EXPECT_EQ(Value(apps, "DisplayName"), "ZEVA") << apps;
    EXPECT_EQ(Value(apps, "DisplayVersion"), ZEVA_VERSION) << apps;
    EXPECT_EQ(Value(apps, "Publisher"), "ZEVA-Projekt") << apps;
    EXPECT_EQ(Value(apps, "UninstallString"), "\"C:\\Program Files\\ZEVA\\uninstall.exe\" /AllUsers") << apps;
    EXPECT_EQ(Value(apps, "QuietUninstallString"), "\"C:\\Program Files\\ZEVA\\uninstall.exe\" /AllUsers /S")
        << apps;
    EXPECT_EQ(Value(Reg("HKLM\\Software\\Classes\\.seq"), "(Default)"), "ZEVA.Testdatei");
    EXPECT_EQ(Value(Reg("HKLM\\Software\\Classes\\ZEVA.Testdatei\\shell\\open\\command"), "(Default)"),
              "\"C:\\Program Files\\ZEVA\\zeva.exe\" \"%1\"");
    EXPECT_EQ(Reg(kUninstallKey), "");
    EXPECT_EQ(Reg("HKCU\\Software\\Classes\\.seq"), "");
    EXPECT_EQ(Reg("HKCU\\Software\\ZEVA"), "");

    fs::create_directories(teacher_);
    WriteFileAtomic(teacher_ / "MATHE7B.seq", "Mathe 7b\r\n");
    // The entry's command as Windows runs it: the quoted program, then its words.
    std::vector<std::string> uninstall = {(program / "uninstall.exe").string(), "/S"};
    if (fromTheEntry) {
      const std::string quiet = Value(apps, "QuietUninstallString");
      const size_t close = quiet.find('"', 1);
      ASSERT_TRUE(quiet.starts_with('"') && close != std::string::npos) << quiet;
      uninstall = {quiet.substr(1, close - 1)};
      std::istringstream words(quiet.substr(close + 1));
      for (std::string w; words >> w;) uninstall.push_back(w);
    }
    ASSERT_EQ(prefix_.Run(uninstall, Log("uninstall")), 0) << Bytes(Log("uninstall"));
    prefix_.WaitForAll(Log("wait"));
    EXPECT_FALSE(fs::exists(program)) << ::testing::PrintToString(Names(program));
    EXPECT_FALSE(fs::exists(menu / "ZEVA.lnk"));
    EXPECT_FALSE(fs::exists(menu / "ZEVA-Anleitung.lnk"));
    EXPECT_EQ(Reg(kMachineUninstallKey), "");
    EXPECT_EQ(Reg("HKLM\\Software\\Classes\\.seq"), "");
    EXPECT_EQ(Reg("HKLM\\Software\\Classes\\ZEVA.Testdatei"), "");
    EXPECT_EQ(Reg("HKLM\\Software\\ZEVA"), "");
    EXPECT_EQ(Bytes(teacher_ / "MATHE7B.seq"), "Mathe 7b\r\n");
  }
}

// The uninstaller removes what was installed, the Start-menu entries, the
// file type and the entry under "Apps", and leaves the teacher's tests and
// settings as they are (silently it keeps them; asked, it keeps them unless
// told otherwise). A .seq file type of another program stays too.
TEST_F(WineSetup, TheUninstallerRemovesItsFilesAndKeepsTheTeachersTests) {
  ASSERT_EQ(Install(), 0) << Bytes(Log("setup"));
  WriteFileAtomic(teacher_ / "MATHE7B.seq", "Mathe 7b\r\n");
  WriteFileAtomic(teacher_ / "NUTZER40.DAT", "eigene Einstellungen\r\n");
  ASSERT_EQ(prefix_.Run({(program_ / "uninstall.exe").string(), "/S"}, Log("uninstall")), 0)
      << Bytes(Log("uninstall"));
  prefix_.WaitForAll(Log("wait"));
  EXPECT_FALSE(fs::exists(program_)) << ::testing::PrintToString(Names(program_));
  EXPECT_FALSE(fs::exists(menu_ / "ZEVA.lnk"));
  EXPECT_FALSE(fs::exists(menu_ / "ZEVA-Anleitung.lnk"));
  EXPECT_EQ(Reg(kUninstallKey), "");
  EXPECT_EQ(Reg("HKCU\\Software\\Classes\\.seq"), "");
  EXPECT_EQ(Reg("HKCU\\Software\\Classes\\ZEVA.Testdatei"), "");
  EXPECT_EQ(Bytes(teacher_ / "MATHE7B.seq"), "Mathe 7b\r\n");
  EXPECT_EQ(Bytes(teacher_ / "NUTZER40.DAT"), "eigene Einstellungen\r\n");
}

// A silent installer without /AllUsers installs for the user alone, also
// where ZEVA is installed for all users already: its Start-menu entry starts
// in the teacher's folder, which it makes, and its entries are the user's.
TEST_F(WineSetup, ASilentRunAfterAnInstallationForAllUsersIsForTheUserAlone) {
  ASSERT_EQ(prefix_.Run({kSetup, "/S", "/AllUsers"}, Log("setup")), 0) << Bytes(Log("setup"));
  ASSERT_EQ(Install(), 0) << Bytes(Log("setup"));
  EXPECT_EQ(Names(program_), kInstalled);
  const std::string link = Bytes(menu_ / "ZEVA.lnk");
  ASSERT_FALSE(link.empty()) << "no entry in the user's Start menu";
  EXPECT_FALSE(Holds(link, "--dokumente"));
  EXPECT_TRUE(Holds(link, "\\Documents\\ZEVA"));
  EXPECT_TRUE(fs::is_directory(teacher_));
  EXPECT_EQ(Value(Reg(kUninstallKey), "QuietUninstallString"),
            "\"C:\\users\\" + user_.filename().string() + "\\AppData\\Local\\Programs\\ZEVA\\uninstall.exe\" /CurrentUser /S");
  EXPECT_EQ(Value(Reg(kMachineUninstallKey), "DisplayName"), "ZEVA") << "the installation for all users stays";
}

// An installer run while the installed ZEVA runs (its program file held
// open) says so and, silently, gives up with exit status 2 before it has
// changed anything; once ZEVA has ended the same run installs.
TEST_F(WineSetup, AnInstallOverARunningZevaChangesNothing) {
  ASSERT_EQ(Install(), 0) << Bytes(Log("setup"));
  fs::remove(program_ / "NUTZER40.DAT");
  const std::string winPath = "C:\\users\\" + user_.filename().string() + "\\AppData\\Local\\Programs\\ZEVA\\zeva.exe";
  const fs::path heldLog = Log("held");
  const std::string command = "ZEVA_WINE_TEMPLATE='" ZEVA_WINE_TEMPLATE "' '" ZEVA_WINE_RUN "' '" +
                              prefix_.path().string() + "' '" + (kBin / "zeva_hold_file.exe").string() + "' '" +
                              winPath + "' > '" + heldLog.string() + "' 2>&1";
  FILE* holder = popen(testing::Bounded(command).c_str(), "w");
  ASSERT_NE(holder, nullptr);
  // The holder says when it holds the file; the wait is a guard against a hang.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Bytes(heldLog).find("gehalten") == std::string::npos && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const bool held = Bytes(heldLog).find("gehalten") != std::string::npos;
  const int status = held ? Install() : -1;
  testing::HungAtLimit(pclose(holder), command);
  ASSERT_TRUE(held) << Bytes(heldLog);
  EXPECT_EQ(status, 2) << Bytes(Log("setup"));
  EXPECT_FALSE(fs::exists(program_ / "NUTZER40.DAT")) << "the installer went on over the running program";
  ASSERT_EQ(Install(), 0) << Bytes(Log("setup"));
  EXPECT_TRUE(fs::exists(program_ / "NUTZER40.DAT"));
}

// zeva.exe (a window program) and zeva.com (the console's) write their help
// and version into the console they are called from, with the umlauts
// right, and redirected as UTF-8; the console keeps its code page.
TEST(WineConsole, HelpAndVersionShowTheirUmlauts) {
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  testing::TempDir dir;
  const testing::WinePrefix prefix(dir.path() / "prefix");
  ASSERT_TRUE(prefix.Make(dir.path() / "prefix.log"));
  const std::string socket = "zeva-console-" + std::to_string(getpid());
  const std::string tmux = "LC_ALL=C.UTF-8 tmux -u -f /dev/null -L " + socket + " ";
  // The console of Wine on the pane's terminal, cmd in it calling both programs.
  const fs::path script = dir.path() / "console.sh";
  WriteFileAtomic(script, "cd '" + kBin.string() + "'\nZEVA_WINE_TEMPLATE='" ZEVA_WINE_TEMPLATE "' '" ZEVA_WINE_RUN
                              "' '" + prefix.path().string() +
                              "' cmd /c 'zeva.exe --version & zeva.com --help & chcp & echo fertig'\nexec sleep 600\n");
  testing::Shell(tmux + "new-session -d -s wine -x 100 -y 60 'sh " + script.string() + "' 2>&1");
  std::string shown;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (shown.find("fertig") == std::string::npos && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    shown = testing::Shell(tmux + "capture-pane -p -S -60 -t wine 2>/dev/null");
  }
  testing::Shell(tmux + "kill-server 2>/dev/null");
  ASSERT_NE(shown.find("fertig"), std::string::npos) << shown;
  for (const char* line : {"Dies ist freie Software: Sie d\u00fcrfen sie \u00e4ndern und weitergeben.",
                           "F1 f\u00fchrt zum Titelbild, F10 schlie\u00dft die Liste des Men\u00fcs, F11 schaltet",
                           "startet ZEVA in der Konsole (zeva.com), zeva.exe im eigenen Fenster.",
                           "Active code page: 437"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\nin\n" << shown;
  EXPECT_EQ(shown.find("\u00c3"), std::string::npos) << shown;  // "dÃ¼rfen"
  EXPECT_EQ(shown.find("\u251c"), std::string::npos) << shown;  // "d├╝rfen"
  // Redirected into a file: the same text in UTF-8.
  ASSERT_EQ(prefix.Run({(kBin / "zeva.exe").string(), "--version"}, dir.path() / "version.txt"), 0);
  EXPECT_NE(Bytes(dir.path() / "version.txt").find("Sie d\xC3\xBCrfen sie \xC3\xA4ndern"), std::string::npos)
      << Bytes(dir.path() / "version.txt");
}

// Signing as the maintainer does it (make windows-signed: tools/sign-windows),
// here with a certificate made for the test: the programs and the installer
// (its uninstaller signed inside it) carry signatures that verify against
// that certificate, a signed program still runs, and a wrong password signs
// nothing and leaves the file as it was.
TEST(WindowsSigning, ProgramsAndInstallerSignedWithATestCertificateVerify) {
  testing::TempDir dir;
  const fs::path d = dir.path();
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + d.string()};
  const auto run = [&](const std::vector<std::string>& argv, const std::string& log,
                       const std::vector<std::string>& more = {}) {
    std::vector<std::string> all = env;
    all.insert(all.end(), more.begin(), more.end());
    return testing::RunProgram(argv, all, d / (log + ".log"));
  };
  WriteFileAtomic(d / "pass.txt", "geheim 7b");
  WriteFileAtomic(d / "wrong.txt", "falsch");
  ASSERT_EQ(run({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", (d / "key.pem").string(),
                 "-out", (d / "cert.pem").string(), "-days", "2", "-subj", "/CN=ZEVA-Test/O=ZEVA-Projekt", "-addext",
                 "extendedKeyUsage=codeSigning"},
                "req"),
            0)
      << Bytes(d / "req.log");
  ASSERT_EQ(run({"/usr/bin/openssl", "pkcs12", "-export", "-inkey", (d / "key.pem").string(), "-in",
                 (d / "cert.pem").string(), "-out", (d / "zeva.p12").string(), "-passout",
                 "file:" + (d / "pass.txt").string()},
                "p12"),
            0)
      << Bytes(d / "p12.log");
  const std::vector<std::string> sign = {"ZEVA_SIGN_CERT=" + (d / "zeva.p12").string(),
                                         "ZEVA_SIGN_PASSWORD_FILE=" + (d / "pass.txt").string()};
  const std::string tool = std::string(ZEVA_SOURCE_DIR) + "/tools/sign-windows";
  const auto verify = [&](const fs::path& file) {
    return run({"/usr/bin/osslsigncode", "verify", "-CAfile", (d / "cert.pem").string(), "-in", file.string()},
               "verify-" + file.filename().string());
  };

  for (const char* name : {"zeva.exe", "zeva.com"}) fs::copy_file(kBin / name, d / name);
  EXPECT_NE(verify(d / "zeva.exe"), 0) << "unsigned, yet verified";
  // A wrong password: nothing signed, nothing changed.
  EXPECT_NE(run({tool, (d / "zeva.exe").string()}, "wrong",
                {"ZEVA_SIGN_CERT=" + (d / "zeva.p12").string(), "ZEVA_SIGN_PASSWORD_FILE=" + (d / "wrong.txt").string()}),
            0);
  EXPECT_EQ(Bytes(d / "zeva.exe"), Bytes(kBin / "zeva.exe"));
  EXPECT_EQ(Names(d).count("zeva.exe.signed"), 0u);

  ASSERT_EQ(run({tool, (d / "zeva.exe").string(), (d / "zeva.com").string()}, "sign", sign), 0)
      << Bytes(d / "sign.log");
  for (const char* name : {"zeva.exe", "zeva.com"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(verify(d / name), 0) << Bytes(d / ("verify-" + std::string(name) + ".log"));
    EXPECT_NE(Bytes(d / ("verify-" + std::string(name) + ".log")).find("Signature verification: ok"),
              std::string::npos);
    EXPECT_NE(Bytes(d / ("verify-" + std::string(name) + ".log")).find("ZEVA-Test"), std::string::npos);
  }
  // The installer, signed by makensis as it is written.
  ASSERT_EQ(run({"/usr/bin/makensis", "-V2", "-INPUTCHARSET", "UTF8", "-DVERSION=" ZEVA_VERSION,
                 "-DSTAGE=" + (kBin / "setup-stage").string(), "-DOUTFILE=" + (d / "setup.exe").string(),
                 "-DSIGN=" + tool, std::string(ZEVA_SOURCE_DIR) + "/dist/windows/zeva.nsi"},
                "makensis", sign),
            0)
      << Bytes(d / "makensis.log");
  EXPECT_EQ(verify(d / "setup.exe"), 0) << Bytes(d / "verify-setup.exe.log");
  // Signed twice while it was made: the uninstaller inside it, then itself.
  const std::string made = Bytes(d / "makensis.log");
  size_t signings = 0;
  for (size_t at = made.find("signed "); at != std::string::npos; at = made.find("signed ", at + 1)) ++signings;
  EXPECT_EQ(signings, 2u) << made;
  // Signed, the program runs as before.
  const testing::WinePrefix prefix(d / "prefix");
  ASSERT_EQ(prefix.Run({(d / "zeva.exe").string(), "--version"}, d / "version.txt"), 0) << Bytes(d / "version.txt");
  EXPECT_NE(Bytes(d / "version.txt").find("zeva " ZEVA_VERSION), std::string::npos);
}

}  // namespace
}  // namespace zeva

#endif
