// SPDX-License-Identifier: GPL-3.0-or-later
// The built program in a pseudo-terminal: what a user's terminal receives.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include "every_folder.h"
#include "base/fileio.h"
#include "files/exam_file.h"
#include "harness.h"
#include "pty_program.h"
#include "shell/shell.h"

namespace zeva {
namespace {

void ShipSettingsTo(const std::filesystem::path& dir) {
  std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir / "NUTZER40.DAT");
}

using Program = testing::PtyProgram;

TEST(EndToEnd, TitleScreenThenBeendenRestoresTheTerminal) {
  testing::TempDir dir;
  ShipSettingsTo(dir.path());
  Program p(dir.path());
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
  EXPECT_NE(p.output().find("\x1b[?1049h"), std::string::npos);  // the alternate screen
  EXPECT_NE(p.output().find("Grundgrößen"), std::string::npos);
  EXPECT_NE(p.output().find("Auswertungsprogramm für Klausuren und Klassenarbeiten"), std::string::npos);
  const size_t before = p.output().size();
  ASSERT_TRUE(p.SendThenWaitFor("\x1b[6~", "ZEVA beenden"));  // PgDn: the last title, "Beenden"
  p.Send("\r");
  EXPECT_EQ(p.WaitExit(), 0);
  const std::string tail = p.output().substr(before);
  const size_t leave = tail.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos) << "alternate screen not left";
  EXPECT_NE(tail.rfind("\x1b[?25h"), std::string::npos) << "cursor not shown again";
  EXPECT_LT(tail.rfind("\x1b[?25h"), leave);
  EXPECT_NE(tail.find("\x1b[?1000l"), std::string::npos) << "mouse left on";
}

TEST(EndToEnd, MissingSettingsAreMadeAnewThenTheTitleScreen) {
  testing::TempDir dir;
  Program p(dir.path());
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("NUTZER40.DAT fehlte: mit den Grundwerten neu angelegt !")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor("\r", "Notenblick V 4.0"));
  p.Send("\x1b[6~\r");
  EXPECT_EQ(p.WaitExit(), 0);
  EXPECT_EQ(ReadFileBytes(dir.path() / "NUTZER40.DAT"),
            ReadFileBytes(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT"));
}

TEST(EndToEnd, MouseChoosesFromTheMenu) {
  testing::TempDir dir;
  ShipSettingsTo(dir.path());
  Program p(dir.path());
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0"));
  p.Send("\x1b[<0;19;1M\x1b[<0;19;1m");  // press and release on "Maßstab"
  // Only changed cells are sent, so the list's texts need not arrive whole;
  // the frame that opens it is enough.
  ASSERT_TRUE(p.WaitForMore());
  // On "Betrachten": refused without basic data.
  ASSERT_TRUE(p.SendThenWaitFor("\x1b[<0;20;4M\x1b[<0;20;4m", "Zuerst müssen die Grundgrößen bekannt sein !"))
      << p.output();
  p.Send("\x1b[<0;11;5M");  // the close box of the error box
  p.Send("\x1b[6~\r");
  EXPECT_EQ(p.WaitExit(), 0);
}

TEST(EndToEnd, SigtermRestoresTheTerminal) {
  testing::TempDir dir;
  ShipSettingsTo(dir.path());
  Program p(dir.path());
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0"));
  const size_t before = p.output().size();
  p.Signal(SIGTERM);
  int code = p.WaitExit();
  EXPECT_EQ(code, 128 + SIGTERM);
  EXPECT_NE(p.output().substr(before).find("\x1b[?1049l"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kRescueName)) << "nothing unsaved, nothing rescued";
}

// A test typed in and not saved, then SIGTERM or SIGHUP to the real process:
// RETTUNG.seq holds the very bytes the same keys leave on the headless device,
// the terminal is restored and the program ends by that signal.
TEST(EndToEnd, ASignalRescuesTheUnsavedTest) {
  testing::Harness h;
  testing::ShipSettings(h);
  h.Keys({ui::kKeyEnter});
  h.Type("Mathe ä");
  h.dev.PushSignal(SIGTERM);
  EXPECT_THROW(RunZeva(h.z), ui::EndSignal);
  const std::string expected = ReadFileBytes(h.tmp.path() / kRescueName);
  ASSERT_NE(expected.find("Mathe \x84"), std::string::npos);

  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    testing::TempDir dir;
    ShipSettingsTo(dir.path());
    Program p(dir.path());
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.WaitFor("Notenblick V 4.0"));
    ASSERT_TRUE(p.SendThenWaitFor("\r", "Name der Arbeit")) << p.output();
    // Each key shows only its own cell: wait for each glyph to be drawn after
    // its key was sent (the blank in a blank field moves only the cursor), so
    // the signal comes after the program has taken the last key.
    for (const char* key : {"M", "a", "t", "h", "e", " ", "\xc3\xa4"}) {
      const size_t sent = p.output().size();
      p.Send(key);
      if (*key == ' ') ASSERT_TRUE(p.WaitForMore()) << "blank";
      else ASSERT_TRUE(p.WaitFor(key, sent)) << key << ":\n" << p.output().substr(sent);
    }
    const size_t at = p.output().size();
    p.Signal(sig);
    EXPECT_EQ(p.WaitExit(), 128 + sig);
    EXPECT_NE(p.output().substr(at).rfind("\x1b[?1049l"), std::string::npos) << "alternate screen not left";
    ASSERT_TRUE(std::filesystem::exists(dir.path() / kRescueName));
    EXPECT_EQ(ReadFileBytes(dir.path() / kRescueName), expected);
  }
}

// Student names full of terminal controls: an OSC title change, a screen clear,
// BEL, backspace, DEL. The program shows each byte as its glyph and never lets
// one through to the terminal.
TEST(EndToEnd, ControlBytesInNamesReachTheTerminalAsGlyphs) {
  testing::TempDir dir;
  ShipSettingsTo(dir.path());
  // The list shows the first name's initial and the whole last name.
  const std::string first = "\x1b[31m";
  const std::string last = "\x1b]0;pwned\x07\x1b[2J\x01\x08\x7f";
  {
    std::ofstream f(dir.path() / "steuer.seq", std::ios::binary);
    f << "Kontrolle\r\nBytes\r\n01.02.24\r\n7a\r\n 1 \r\n 2 \r\n 1 \r\n 1 \r\n"
         " 50 \r\n 40 \r\n 30 \r\n 20 \r\n 10 \r\nAufgabe\r\n 10 \r\n"
      << first << "\r\n" << last << "\r\n 5 \r\n";
  }
  Program p(dir.path());
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0"));
  ASSERT_TRUE(p.SendThenWaitFor("\x1b[D\x1b[D\x1b[D\r", "steuer")) << p.output();  // Dateiverwaltung, Einlesen
  // The file is read when the title screen comes back from under the chooser.
  ASSERT_TRUE(p.SendThenWaitFor("\r", "Notenblick V 4.0")) << p.output();
  const size_t listFrom = p.output().size();
  p.Send("\x1b[C\x1b[C\x1b[B\x1b[B\x1b[B\r");  // Auswertung, 4) Schülerliste nach Eingabe
  ASSERT_TRUE(p.WaitFor("pwned", listFrom)) << p.output().substr(listFrom);
  ASSERT_TRUE(p.WaitFor("\xe2\x86\x90[2J", listFrom)) << "0x1B of the last name as its arrow glyph";
  const std::string out = p.output();
  EXPECT_EQ(out.find("\x1b]"), std::string::npos) << "no OSC sequence reached the terminal";
  EXPECT_EQ(out.find("\x1b[2J", listFrom), std::string::npos) << "no screen clear from the data";
  EXPECT_NE(out.find("\xe2\x86\x90.\xe2\x86\x90]0;pwned\xe2\x80\xa2\xe2\x86\x90[2J\xe2\x98\xba\xe2\x97\x98\xe2\x8c\x82"),
            std::string::npos)
      << "every byte of the names as its glyph";
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<uint8_t>(out[i]);
    if (c == 0x01 || c == 0x08 || c == 0x7F) ADD_FAILURE() << "raw control byte " << int(c) << " at " << i;
  }
  p.Send("\x1b");
  p.Signal(SIGTERM);
  EXPECT_EQ(p.WaitExit(), 128 + SIGTERM);
}

// Hang-up and Ctrl-C while a dialog is open: the terminal comes back whole.
TEST(EndToEnd, HangupAndInterruptInADialogRestoreTheTerminal) {
  for (int sig : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    testing::TempDir dir;
    ShipSettingsTo(dir.path());
    Program p(dir.path());
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.WaitFor("Notenblick V 4.0"));
    // A fresh pseudo-terminal has the settings the program found at start.
    termios before{};
    {
      int m = -1, sl = -1;
      ASSERT_EQ(openpty(&m, &sl, nullptr, nullptr, nullptr), 0);
      ASSERT_EQ(tcgetattr(sl, &before), 0);
      close(sl);
      close(m);
    }
    ASSERT_TRUE(p.SendThenWaitFor("\r", "Name der Arbeit")) << p.output();  // the basic-data form
    termios raw{};
    ASSERT_EQ(tcgetattr(p.master(), &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u) << "raw while the dialog is open";
    const size_t at = p.output().size();
    p.Signal(sig);
    EXPECT_EQ(p.WaitExit(), 128 + sig);
    const std::string tail = p.output().substr(at);
    const size_t leave = tail.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << "alternate screen not left";
    EXPECT_NE(tail.rfind("\x1b[?25h"), std::string::npos) << "cursor not shown again";
    termios after{};
    ASSERT_EQ(tcgetattr(p.master(), &after), 0);
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON), ECHO | ICANON) << "echo and line mode back";
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
  }
}

}  // namespace
}  // namespace zeva
