// SPDX-License-Identifier: GPL-3.0-or-later
// The built program in terminals as users have them: the usual 80 x 24, one
// too small for anything, a multiplexer, a terminal that goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "every_folder.h"
#include "base/fileio.h"
#include "files/exam_file.h"
#include "harness.h"
#include "pty_program.h"

namespace zeva {
namespace {

using Program = testing::PtyProgram;

constexpr char kRight[] = "\x1b[C";
constexpr char kPgDn[] = "\x1b[6~";

void ShipTo(const std::filesystem::path& dir, bool withTest = false) {
  const std::filesystem::path source(ZEVA_SOURCE_DIR);
  std::filesystem::copy_file(source / "dist" / "NUTZER40.DAT", dir / "NUTZER40.DAT");
  if (withTest) std::filesystem::copy_file(source / "tools" / "shots" / "mathe7b.seq", dir / "mathe7b.seq");
}

void Resize(const Program& p, int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(p.master(), TIOCSWINSZ, &ws);
}

// A fresh 80 x 24 terminal: the program asks it for 25 rows, and where it
// stays at 24 the title screen and its menu are there and "Beenden" ends.
TEST(TerminalProgram, UsableInEightyByTwentyFour) {
  testing::TempDir dir;
  ShipTo(dir.path());
  Program p(dir.path(), {}, 24, 80);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
  EXPECT_NE(p.output().find("\x1b[8;25;80t"), std::string::npos) << "asked to grow";
  EXPECT_NE(p.output().find("Grundgrößen"), std::string::npos);
  EXPECT_EQ(p.output().find("vergrößern"), std::string::npos) << "no request to enlarge";
  p.Send(kPgDn);
  ASSERT_TRUE(p.WaitFor("ZEVA beenden"));
  p.Send("\r");
  EXPECT_EQ(p.WaitExit(), 0);
}

// A chart in 24 rows without pictures: 30 rows asked for while it is shown,
// its texts drawn into the 24 rows meanwhile, the rows given back after.
TEST(TerminalProgram, ChartAsksForRowsAndGivesThemBack) {
  testing::TempDir dir;
  ShipTo(dir.path(), true);
  Program p(dir.path(), {}, 24, 80);
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
  p.Send(std::string(kRight) + kRight + kRight + "\r");  // Dateiverwaltung / Einlesen
  ASSERT_TRUE(p.WaitFor("mathe7b")) << p.output();
  p.Send("\r");
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0", p.output().rfind("mathe7b")));
  size_t from = p.output().size();
  p.Send(std::string(kRight) + kRight + "\r");  // Auswertung / 1) Noten
  ASSERT_TRUE(p.WaitFor("Durchschnitt : 3.13", from)) << p.output().substr(from);
  ASSERT_TRUE(p.WaitFor("Beliebige Taste", from));
  EXPECT_NE(p.output().find("\x1b[8;30;80t", from), std::string::npos) << "asked for 30 rows";
  from = p.output().size();
  p.Send("x");
  ASSERT_TRUE(p.WaitFor("\x1b[8;24;80t", from)) << "the rows given back";
  p.Send(kPgDn);
  ASSERT_TRUE(p.WaitFor("ZEVA beenden", from));
  p.Send("\r");
  EXPECT_EQ(p.WaitExit(), 0);
}

// Smaller than 80 x 24: q ends the program; with a test not saved the
// question comes first, in the message, and j ends.
TEST(TerminalProgram, TooSmallStillQuitsTheUsualWay) {
  {
    testing::TempDir dir;
    ShipTo(dir.path());
    Program p(dir.path(), {}, 20, 70);
    ASSERT_TRUE(p.WaitFor("F1: Titelbild, q: Beenden")) << p.output();
    p.Send("q");
    EXPECT_EQ(p.WaitExit(), 0);
  }
  testing::TempDir dir;
  ShipTo(dir.path());
  Program p(dir.path());
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
  p.Send("\r");
  ASSERT_TRUE(p.WaitFor("Name der Arbeit")) << p.output();
  const size_t typed = p.output().size();
  p.Send("Q");  // no text of the form holds a Q: its echo shows that it was taken
  ASSERT_TRUE(p.WaitFor("Q", typed));
  size_t from = p.output().size();
  Resize(p, 20, 70);
  ASSERT_TRUE(p.WaitFor("q: Beenden", from)) << p.output().substr(from);
  from = p.output().size();
  p.Send("q");
  ASSERT_TRUE(p.WaitFor("Der Test ist nicht gespeichert. Trotzdem beenden ? (j/n)", from))
      << p.output().substr(from);
  p.Send("j");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kRescueName)) << "ended as asked, nothing to rescue";
}

// The terminal goes away without a hang-up signal (ZEVA is not its
// controlling process): the unsaved test is rescued and the end is no success.
TEST(TerminalProgram, TerminalGoneRescuesAndFails) {
  testing::TempDir dir;
  ShipTo(dir.path());
  Program p(dir.path(), [] {
    signal(SIGHUP, SIG_IGN);
    ioctl(0, TIOCNOTTY);
    signal(SIGHUP, SIG_DFL);
  });
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
  p.Send("\r");
  ASSERT_TRUE(p.WaitFor("Name der Arbeit")) << p.output();
  const size_t typed = p.output().size();
  p.Send("Q");  // no text of the form holds a Q: its echo shows that it was taken
  ASSERT_TRUE(p.WaitFor("Q", typed));
  p.CloseMaster();
  const int status = p.WaitExit();
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1) << "it ended";
  EXPECT_TRUE(std::filesystem::exists(dir.path() / kRescueName));
}

// Inside GNU screen or tmux the title screen in the pane of a 24-row
// terminal; no query that the multiplexer shows (the kitty graphics query
// as the pane title, the colour query) and no size request;
// on the way out the screen is cleared, since GNU screen has no alternate
// screen by default.
TEST(TerminalProgram, MultiplexerLeavesNoTrace) {
  for (const char* which : {"screen", "tmux"}) {
    SCOPED_TRACE(which);
    testing::TempDir dir;
    ShipTo(dir.path());
    const bool screen = std::string(which) == "screen";
    Program p(
        dir.path(),
        [screen] {
          setenv("TERM", screen ? "screen" : "tmux-256color", 1);
          setenv(screen ? "STY" : "TMUX", screen ? "4242.pts-3.host" : "/tmp/tmux-1000/default,4242,0", 1);
        },
        screen ? 24 : 23, 80);  // tmux keeps a row of a 24-row terminal for its status line
    ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
    p.Send(kPgDn);
    ASSERT_TRUE(p.WaitFor("ZEVA beenden"));
    const size_t before = p.output().size();
    p.Send("\r");
    EXPECT_EQ(p.WaitExit(), 0);
    const std::string& out = p.output();
    EXPECT_EQ(out.find("\x1b_"), std::string::npos) << "no APC";
    EXPECT_EQ(out.find("\x1bP"), std::string::npos) << "no DCS";
    EXPECT_EQ(out.find("\x1b[8;25;80t"), std::string::npos) << "no size request";
    const std::string tail = out.substr(before);
    const size_t clear = tail.find("\x1b[2J\x1b[H");
    ASSERT_NE(clear, std::string::npos) << "cleared on the way out";
    EXPECT_LT(clear, tail.rfind("\x1b[?1049l"));
    EXPECT_EQ(tail.find("Notenblick", clear), std::string::npos) << "nothing drawn after the clear";
  }
}

// zeva --help says how to free F1 and F10 in the terminals that keep them.
TEST(TerminalProgram, HelpTellsHowToFreeF1AndF10) {
  FILE* f = popen(ZEVA_BINARY " --help", "r");
  ASSERT_NE(f, nullptr);
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(f), 0);
  for (const char* words : {"xfce4-Terminal: Bearbeiten > Einstellungen > Erweitert",
                            "GNOME-Terminal: Einstellungen > Allgemein", "Hilfe > Inhalt (F1)",
                            "Im Fenster von ZEVA (ohne Terminal gestartet) gelten F1 und F10 immer."}) {
    EXPECT_NE(out.find(words), std::string::npos) << words << "\n" << out;
  }
}

}  // namespace
}  // namespace zeva
