// SPDX-License-Identifier: GPL-3.0-or-later
// The built program in terminals as users have them: the usual 80 x 24, one
// too small for anything, a multiplexer, a terminal that goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/fileio.h"
#include "eval_fixture.h"
#include "files/exam_file.h"
#include "harness.h"
#include "pty_program.h"
#include "run_program.h"
#include "store/exam_file_format.h"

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
  EXPECT_TRUE(p.WaitFor("\x1b[8;25;80t")) << "asked to grow, once the terminal answered";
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

// The built program in a tmux pane of its own (a server on a socket of the
// test's), read back as the pane shows it.
class TmuxPane {
 public:
  // env: set (or, as "-u NAME", taken away) for the program, as env(1) takes it.
  TmuxPane(const std::filesystem::path& dir, int rows, int cols, const std::string& env = "")
      : socket_("zeva-test-" + std::to_string(getpid()) + "-" + std::to_string(++count_)) {
    Tmux("-f /dev/null new-session -d -s zeva -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -c '" +
         dir.string() + "' 'exec env " + env + " LC_ALL=C.UTF-8 " ZEVA_BINARY "'");
  }
  ~TmuxPane() { Tmux("kill-server"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  static bool Available() { return std::system("command -v tmux > /dev/null 2>&1") == 0; }

  void Keys(const std::string& keys) { Tmux("send-keys -t zeva " + keys); }
  // The pane's title, which a program may set with an escape sequence.
  std::string Title() { return Tmux("display-message -p -t zeva '#{pane_title}'"); }
  void Resize(int rows, int cols) {
    Tmux("resize-window -t zeva -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  // The pane's rows as it shows them now (trailing blanks left out).
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    std::istringstream in(Tmux("capture-pane -p -t zeva"));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  }
  // Waits until the pane shows what shows() looks for; the wait is a guard
  // against a hang.
  bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& shows) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
      last = Rows();
      if (shows(last)) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool WaitForText(const std::string& text) {
    return WaitFor([&](const std::vector<std::string>& rows) {
      for (const std::string& r : rows)
        if (r.find(text) != std::string::npos) return true;
      return false;
    });
  }
  std::string Shown() const {
    std::string all;
    for (size_t i = 0; i < last.size(); ++i) all += std::to_string(i + 1) + ": " + last[i] + "\n";
    return all;
  }

  std::vector<std::string> last;  // the rows read last

 private:
  std::string Tmux(const std::string& args) {
    return testing::Shell("LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " " + args + " 2>/dev/null");
  }
  std::string socket_;
  static inline int count_ = 0;
};

bool StartsWith(const std::vector<std::string>& rows, size_t row, const std::string& text) {
  return rows.size() >= row && rows[row - 1].starts_with(text);
}

// In a terminal of 120 x 40 the grid of points shows 34 students and every
// task of a class of 36 x 12; made smaller, it is laid out for 100 x 30;
// Esc gives the title screen in 80 x 25 back.
TEST(TerminalProgram, GridOfPointsUsesALargerTerminal) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "no tmux";
  testing::TempDir dir;
  ShipTo(dir.path());
  {
    testing::Harness h;
    testing::SetTest(h.z, std::vector<int>(12, 10), std::vector<std::vector<double>>(36, std::vector<double>(12, 1)));
    WriteFileAtomic(dir.path() / "klasse.seq", ExamFileBytes(h.z.exam));
  }
  TmuxPane pane(dir.path(), 40, 120);
  ASSERT_TRUE(pane.WaitForText("Notenblick V 4.0")) << pane.Shown();
  pane.Keys("Right Right Right Enter");  // Dateiverwaltung / Einlesen
  ASSERT_TRUE(pane.WaitForText("klasse")) << pane.Shown();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForText("Test: klasse.seq")) << pane.Shown();
  pane.Keys("Down Down Down Down Down Enter");  // Eingabe / Punktetabelle
  ASSERT_TRUE(pane.WaitForText("Punktetabelle: Klassenarbeit")) << pane.Shown();
  ASSERT_TRUE(pane.WaitFor([](const auto& rows) { return StartsWith(rows, 37, " 34 Nach34, Vor34"); }))
      << pane.Shown();
  EXPECT_NE(pane.last[1].find(" A11  A12 Summe Anteil Note"), std::string::npos) << pane.Shown();
  EXPECT_NE(pane.last[37].find("Schülerzahl : 36"), std::string::npos) << pane.Shown();
  EXPECT_NE(pane.last[38].find("Esc zurück"), std::string::npos) << pane.Shown();

  pane.Resize(30, 100);
  ASSERT_TRUE(pane.WaitFor([](const auto& rows) {
    return StartsWith(rows, 27, " 24 Nach24, Vor24") && rows.size() >= 28 && rows[27].find("Schülerzahl") != std::string::npos;
  })) << pane.Shown();

  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor([](const auto& rows) {
    for (const std::string& r : rows)
      if (r.find("Punktetabelle:") != std::string::npos) return false;
    return !rows.empty() && std::any_of(rows.begin(), rows.end(), [](const std::string& r) {
      return r.find("Notenblick V 4.0") != std::string::npos;
    });
  })) << pane.Shown();
  for (size_t r = 0; r < pane.last.size(); ++r) {
    EXPECT_LE(Utf8ToCp437(pane.last[r]).size(), 80u) << "row " << r + 1 << " inside 80 columns\n" << pane.Shown();
    if (r >= 25) {
      EXPECT_EQ(pane.last[r], "") << "row " << r + 1 << " below the 25 rows\n" << pane.Shown();
    }
  }
}

// A chart in half blocks in a tmux pane of 80 x 24, where 30 rows of text
// share 24 rows of the terminal: beside a text nothing stands but what the
// chart draws, no piece of the letters of a neighbouring row ("2.8" of the
// average below "Note 6 : 0 x").
TEST(TerminalProgram, HalfBlocksShowNoPiecesOfLettersBesideATextInTwentyFourRows) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "no tmux";
  testing::TempDir dir;
  ShipTo(dir.path());
  {
    testing::Harness h;  // grades 1, 2, 3, 4, 4: the average 2.8, nobody with a 5 or a 6
    testing::SetTest(h.z, {100}, {{95}, {85}, {75}, {65}, {65}});
    WriteFileAtomic(dir.path() / "klasse.seq", ExamFileBytes(h.z.exam));
  }
  TmuxPane pane(dir.path(), 24, 80);
  ASSERT_TRUE(pane.WaitForText("Notenblick V 4.0")) << pane.Shown();
  pane.Keys("Right Right Right Enter");  // Dateiverwaltung / Einlesen
  ASSERT_TRUE(pane.WaitForText("klasse")) << pane.Shown();
  pane.Keys("Enter");
  ASSERT_TRUE(pane.WaitForText("Test: klasse.seq")) << pane.Shown();
  pane.Keys("Right Right Enter");  // Auswertung / 1) Noten
  ASSERT_TRUE(pane.WaitForText("Beliebige Taste")) << pane.Shown();
  ASSERT_TRUE(pane.WaitForText("Durchschnitt : 2.8")) << pane.Shown();
  int checked = 0;
  for (const std::string& row : pane.last) {
    if (!row.starts_with("    Note ") && !row.starts_with("    Durchschnitt") && !row.starts_with("    Anteil")) continue;
    // The cells from the end of the text to column 40, left of the chart:
    // blanks, no half block (0xDF in CP437).
    const std::string cells = Utf8ToCp437(row);
    const size_t left = std::min<size_t>(cells.size(), 40);
    size_t end = 0;
    for (size_t c = 0; c < left; ++c)
      if (cells[c] != ' ' && cells[c] != '\xDF') end = c + 1;
    for (size_t c = end; c < left; ++c)
      EXPECT_EQ(cells[c], ' ') << "column " << c + 1 << " of \"" << row << "\"\n" << pane.Shown();
    ++checked;
  }
  EXPECT_GE(checked, 10) << pane.Shown();
  pane.Keys("x");
}

// Inside tmux without $TMUX (as after an ssh from a tmux pane, or with the
// variable cleared) and a TERM that names another terminal, tmux still
// answers for itself: the probe sends it nothing it would show, and the pane
// keeps its title and shows no stray text.
TEST(TerminalProgram, TmuxUnnamedInTheEnvironmentKeepsNoTraceOfTheProbe) {
  if (!TmuxPane::Available()) GTEST_SKIP() << "no tmux";
  testing::TempDir dir;
  ShipTo(dir.path(), true);
  TmuxPane pane(dir.path(), 25, 80, "-u TMUX -u STY TERM=xterm-256color");
  const std::string title = pane.Title();
  ASSERT_TRUE(pane.WaitForText("Notenblick V 4.0")) << pane.Shown();
  // Keys taken: the program waited for them, and so took the probe's answers.
  pane.Keys("Right Right Right Enter");  // Dateiverwaltung / Einlesen
  ASSERT_TRUE(pane.WaitForText("mathe7b")) << pane.Shown();
  EXPECT_EQ(pane.Title().find("Gi="), std::string::npos) << pane.Title();
  EXPECT_EQ(pane.Title(), title);
  for (const std::string& r : pane.last) EXPECT_EQ(r.find("Gi="), std::string::npos) << pane.Shown();
}

// zeva --help says how to free F1 and F10 in the terminals that keep them.
TEST(TerminalProgram, HelpTellsHowToFreeF1AndF10) {
  FILE* f = popen(testing::Bounded(ZEVA_BINARY " --help").c_str(), "r");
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
