// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not plain files, links, size limits and signals: the real
// program in a pseudo-terminal, and saves through the menu.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "store/settings.h"
#include "harness.h"
#include "pty_program.h"
#include "run_program.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::PtyProgram;

const fs::path kSource = fs::path(ZEVA_SOURCE_DIR);
const fs::path kFixture = kSource / "tests" / "fixtures" / "three_columns.seq";

const std::string kRight = "\x1b[C";
const std::string kDown = "\x1b[B";
const std::string kQuit = "\x1b[6~\r";  // PgDn to "Beenden", Enter

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A folder with the shipped settings and the fixture as a.seq.
void Prepare(const fs::path& dir) {
  fs::copy_file(kSource / "dist" / "NUTZER40.DAT", dir / "NUTZER40.DAT");
  fs::copy_file(kFixture, dir / "a.seq");
}

// From the title screen: "Einlesen einer Datei", the first file.
void OpenFirstFile(PtyProgram& p) {
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor(kRight + kRight + kRight + "\r", "Welche Datei")) << p.output();
  p.Send("\r");
}

TEST(UnusualFiles, ASettingsFileThatIsAFifoIsAnErrorNotAHang) {
  testing::TempDir dir;
  ASSERT_EQ(mkfifo((dir.path() / "NUTZER40.DAT").c_str(), 0644), 0);
  PtyProgram p(dir.path());
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("Es ist der Fehler Nr. 75 in Z.")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor("\r", "Notenblick V 4.0"));
  p.Send(kQuit);
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_TRUE(fs::is_fifo(dir.path() / "NUTZER40.DAT"));
}

// The scale printout from "Maßstab" / "Betrachten" with ZEVA.PRN in place of
// a printer file.
TEST(UnusualFiles, PrinterFileThatIsAFifoOrADevice) {
  struct Case {
    const char* name;
    bool fifo;  // else a link to /dev/null
  };
  for (const Case& c : {Case{"FIFO without a reader", true}, Case{"link to /dev/null", false}}) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    Prepare(dir.path());
    const fs::path prn = dir.path() / "ZEVA.PRN";
    if (c.fifo) ASSERT_EQ(mkfifo(prn.c_str(), 0644), 0);
    else fs::create_symlink("/dev/null", prn);
    PtyProgram p(dir.path(), [] { setenv("ZEVA_DRUCKER", "datei", 1); });
    ASSERT_TRUE(p.started());
    OpenFirstFile(p);
    ASSERT_TRUE(p.SendThenWaitFor(kRight + kDown + "\r", "Punktemaßstab")) << p.output();
    const size_t from = p.output().size();
    p.Send("m");
    if (c.fifo) {
      ASSERT_TRUE(p.WaitFor("Es ist der Fehler Nr. 25 in Z.", from)) << p.output().substr(from);
      p.Send("\r");
      ASSERT_TRUE(p.WaitFor("Grundgrößen", from));
    } else {
      ASSERT_TRUE(p.WaitFor("Grundgrößen", from)) << p.output().substr(from);
      EXPECT_EQ(p.output().find("Fehler Nr.", from), std::string::npos) << p.output().substr(from);
      EXPECT_TRUE(fs::is_symlink(prn));
    }
    p.Send(kQuit);
    EXPECT_EQ(p.WaitExit(), 0);
  }
}

// ulimit -f: the save fails like a full disk, the program goes on, no
// temporary file stays.
TEST(UnusualFiles, AFileSizeLimitEndsTheSaveInTheErrorBox) {
  testing::TempDir dir;
  Prepare(dir.path());
  PtyProgram p(dir.path(), [] {
    signal(SIGXFSZ, SIG_DFL);  // as a shell starts it
    rlimit lim{100, 100};      // smaller than the test file
    setrlimit(RLIMIT_FSIZE, &lim);
  });
  ASSERT_TRUE(p.started());
  OpenFirstFile(p);
  ASSERT_TRUE(p.SendThenWaitFor(kRight + kRight + kRight + kDown + "\r", "Name der neuen Datei")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor("neu\r", "Es ist der Fehler Nr. 61 in Z.")) << p.output();
  p.Send("\r");
  p.Send(kQuit);
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"NUTZER40.DAT", "a.seq"}));
}

// SIGTERM while a large file is replaced: the process ends, but only once
// the new file is whole and in place; no temporary file is left.
TEST(UnusualFiles, AnEndSignalDuringAReplaceLeavesNoTemporaryFile) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    testing::TempDir dir;
    const fs::path target = dir.path() / "gross.seq";
    std::ofstream(target, std::ios::binary) << "alt\r\n";
    const std::string bytes(96u << 20, 'x');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(sig, SIG_DFL);
      _exit(ReplaceFile(target, bytes, 0644) == 0 ? 0 : 1);
    }
    // The signal as soon as the temporary file is there.
    bool sent = false;
    for (int i = 0; i < 20000 && !sent; ++i) {
      for (const std::string& name : Entries(dir.path()))
        if (name != "gross.seq") sent = true;
      if (!sent) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    kill(child, sig);
    const int status = testing::WaitForChild(child, std::string("a replace sent ") + strsignal(sig));
    ASSERT_NE(status, -1);
    EXPECT_TRUE(sent) << "no temporary file seen";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"gross.seq"});
    EXPECT_EQ(fs::file_size(target), bytes.size());
  }
}

// A save through a symbolic link changes the file it names, and the link
// stays: a test file saved over a link, the settings behind a link.
TEST(UnusualFiles, SavingThroughALinkKeepsTheLink) {
  testing::Harness h;
  const fs::path d = h.tmp.path();
  fs::create_directories(d / "ablage");
  fs::copy_file(kSource / "dist" / "NUTZER40.DAT", d / "ablage" / "einstellungen.dat");
  fs::create_symlink("ablage/einstellungen.dat", d / "NUTZER40.DAT");
  fs::copy_file(kFixture, d / "a.seq");
  std::ofstream(d / "ablage" / "klasse.seq", std::ios::binary) << "alt\r\n";
  fs::permissions(d / "ablage" / "klasse.seq", fs::perms(0600));
  fs::create_symlink(d / "ablage" / "klasse.seq", d / "neu.seq");  // an absolute link
  // "Einlesen" a.seq; "Abspeichern" as "neu"; "Anwenderdatei" with a school name.
  h.Keys({ui::kKeyRight, ui::kKeyRight, ui::kKeyRight, ui::kKeyEnter, ui::kKeyEnter});
  h.Keys({ui::kKeyRight, ui::kKeyRight, ui::kKeyRight, ui::kKeyDown, ui::kKeyEnter});
  h.Type("neu");
  h.Keys({ui::kKeyEnter});
  h.Type("j");  // replace the file the name stands for
  h.Keys({ui::kKeyEnter});
  h.Keys({ui::kKeyDown, ui::kKeyEnter});
  h.Type("Gymnasium");
  h.Keys({ui::kKeyEsc});
  h.Type("j");  // keep the change
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.Row(17, 31, 16), "Notenblick V 4.0");
  ASSERT_TRUE(fs::is_symlink(d / "neu.seq"));
  EXPECT_EQ(fs::read_symlink(d / "neu.seq"), d / "ablage" / "klasse.seq");
  EXPECT_EQ(ReadFileBytes(d / "ablage" / "klasse.seq"), ReadFileBytes(kFixture));
  EXPECT_EQ(fs::status(d / "ablage" / "klasse.seq").permissions() & fs::perms::all, fs::perms(0600));
  ASSERT_TRUE(fs::is_symlink(d / "NUTZER40.DAT"));
  EXPECT_EQ(SplitLines(ReadFileBytes(d / "ablage" / "einstellungen.dat"))[0], "Gymnasium");
  // No temporary file in either folder.
  EXPECT_EQ(Entries(d), (std::vector<std::string>{"NUTZER40.DAT", "a.seq", "ablage", "neu.seq"}));
  EXPECT_EQ(Entries(d / "ablage"), (std::vector<std::string>{"einstellungen.dat", "klasse.seq"}));
}

TEST(UnusualFiles, LinksAreFollowedToTheEndAndALoopIsAnError) {
  testing::TempDir dir;
  const fs::path d = dir.path();
  fs::create_directories(d / "x");
  fs::create_symlink("x/b", d / "a");
  fs::create_symlink("c", d / "x" / "b");  // relative to its own folder
  ASSERT_EQ(ReplaceFile(d / "a", "neu", 0644), 0);
  EXPECT_EQ(ReadFileBytes(d / "x" / "c"), "neu");  // a dangling link's file is made
  EXPECT_TRUE(fs::is_symlink(d / "a"));
  EXPECT_TRUE(fs::is_symlink(d / "x" / "b"));
  fs::create_symlink("loop2", d / "loop1");
  fs::create_symlink("loop1", d / "loop2");
  EXPECT_EQ(ReplaceFile(d / "loop1", "x", 0644), ELOOP);
  EXPECT_TRUE(fs::is_symlink(d / "loop1"));
}

}  // namespace
}  // namespace zeva
