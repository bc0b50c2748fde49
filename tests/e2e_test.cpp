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

#include "base/fileio.h"
#include "files/test_file.h"
#include "harness.h"
#include "shell/shell.h"

namespace zeva {
namespace {

void ShipSettingsTo(const std::filesystem::path& dir) {
  std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT", dir / "NUTZER40.DAT");
}

class Program {
 public:
  explicit Program(const std::filesystem::path& dir) {
    struct winsize ws {};
    ws.ws_row = 30;
    ws.ws_col = 100;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("COLORTERM");
      execl(ZEVA_BINARY, ZEVA_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  void Signal(int sig) { kill(pid_, sig); }

  // Reads until the output holds text or the time is up.
  bool WaitFor(const std::string& text, int ms = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (output_.find(text) == std::string::npos) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0 || !ReadSome(left)) return false;
    }
    return true;
  }
  // Waits until the program writes something new.
  bool WaitForMore(int ms = 15000) {
    const size_t before = output_.size();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (output_.size() == before) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0 || !ReadSome(left)) return false;
    }
    return true;
  }
  void Send(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // Waits for the end of the program, reading what it still writes.
  int WaitExit(int ms = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        while (ReadSome(50)) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > end) return -1;
      ReadSome(20);
    }
  }
  const std::string& output() const { return output_; }
  int master() const { return master_; }

 private:
  bool ReadSome(int ms) {
    struct pollfd p {master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<size_t>(n));
    // Answer the probe's device attributes as a terminal does, so the start
    // does not wait for them.
    if (!answered_ && output_.find("\x1b[c") != std::string::npos) {
      answered_ = true;
      Send("\x1b[?62;22c");
    }
    return true;
  }
  bool answered_ = false;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
};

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
  p.Send("\x1b[6~");  // PgDn: the last title, "Beenden"
  ASSERT_TRUE(p.WaitFor("ZEVA beenden"));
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
  p.Send("\r");
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0"));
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
  p.Send("\x1b[<0;20;4M\x1b[<0;20;4m");  // on "Betrachten": refused without basic data
  ASSERT_TRUE(p.WaitFor("Zuerst müssen die Grundgrößen bekannt sein !")) << p.output();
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
    p.Send("\r");
    ASSERT_TRUE(p.WaitFor("Name der Arbeit")) << p.output();
    // Each key shows only its own cell: wait for each to be drawn.
    for (const char* key : {"M", "a", "t", "h", "e", " ", "\xc3\xa4"}) {
      p.Send(key);
      ASSERT_TRUE(p.WaitForMore()) << key;
    }
    ASSERT_TRUE(p.WaitFor("\xc3\xa4"));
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
  p.Send("\x1b[D\x1b[D\x1b[D\r");  // Dateiverwaltung, Einlesen
  ASSERT_TRUE(p.WaitFor("steuer")) << p.output();
  p.Send("\r");
  ASSERT_TRUE(p.WaitForMore());
  const size_t listFrom = p.output().size();
  p.Send("\x1b[C\x1b[C\x1b[B\x1b[B\x1b[B\r");  // Auswertung, 4) Schülerliste nach Eingabe
  ASSERT_TRUE(p.WaitFor("pwned")) << p.output().substr(listFrom);
  ASSERT_TRUE(p.WaitFor("\xe2\x86\x90[2J")) << "0x1B of the last name as its arrow glyph";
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
    p.Send("\r");  // the basic-data form
    ASSERT_TRUE(p.WaitFor("Name der Arbeit")) << p.output();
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
