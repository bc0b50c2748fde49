// SPDX-License-Identifier: GPL-3.0-or-later
// make install: what lands where, and the desktop launcher that starts ZEVA in
// the user's ZEVA folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "harness.h"
#include "run_program.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

using testing::RunProgram;

std::string Read(const fs::path& p) {
  std::string data;
  EXPECT_EQ(ReadWholeFile(p, data), 0) << p;
  return data;
}

TEST(InstallRules, ProgramsSettingsDesktopEntryAndIcon) {
  testing::TempDir tmp;
  const fs::path prefix = tmp.path() / "prefix";
  const fs::path log = tmp.path() / "install.log";
  ASSERT_EQ(RunProgram({"/usr/bin/env", "cmake", "--install", ZEVA_BUILD_DIR, "--prefix", prefix.string()},
                       {"PATH=/usr/local/bin:/usr/bin:/bin"}, log),
            0)
      << Read(log);

  for (const char* program : {"bin/zeva", "bin/zeva-install", "bin/zeva-desktop"}) {
    const fs::path p = prefix / program;
    ASSERT_TRUE(fs::is_regular_file(p)) << program;
    EXPECT_EQ(access(p.c_str(), X_OK), 0) << program;
  }
  const fs::path dist = fs::path(ZEVA_SOURCE_DIR) / "dist";
  EXPECT_EQ(Read(prefix / "share/zeva/NUTZER40.DAT"), Read(dist / "NUTZER40.DAT"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps/zeva.svg"));

  const std::string entry = Read(prefix / "share/applications/zeva.desktop");
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nExec=zeva-desktop\n", "\nIcon=zeva\n",
                           "\nTerminal=false\n", "\nName=ZEVA\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  if (access("/usr/bin/desktop-file-validate", X_OK) == 0) {
    EXPECT_EQ(RunProgram({"/usr/bin/desktop-file-validate", (prefix / "share/applications/zeva.desktop").string()},
                         {}, log),
              0)
        << Read(log);
  }

  // The launcher: the first start creates ~/zevaprog with the shipped
  // settings and starts ZEVA there. Without a terminal and without a display
  // ZEVA says why it cannot run (with the window device or without it).
  const fs::path home = tmp.path() / "home";
  fs::create_directories(home);
  const std::vector<std::string> env = {"HOME=" + home.string(), "PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=x11",
                                        "SDL_AUDIODRIVER=dummy"};
  EXPECT_EQ(RunProgram({(prefix / "bin/zeva-desktop").string()}, env, log), 1);
  EXPECT_NE(Read(log).find("zeva: kein Terminal an Ein- und Ausgabe"), std::string::npos)
      << Read(log);
  EXPECT_EQ(Read(home / "zevaprog/NUTZER40.DAT"), Read(dist / "NUTZER40.DAT"));

  // A settings file of the user's, in whatever case, stays as it is.
  fs::remove(home / "zevaprog/NUTZER40.DAT");
  WriteFileAtomic(home / "zevaprog/nutzer40.dat", "mine\r\n");
  EXPECT_EQ(RunProgram({(prefix / "bin/zeva-desktop").string()}, env, log), 1);
  EXPECT_EQ(Read(home / "zevaprog/nutzer40.dat"), "mine\r\n");
  EXPECT_FALSE(fs::exists(home / "zevaprog/NUTZER40.DAT"));
}

}  // namespace
}  // namespace zeva
