// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a pseudo-terminal under storms of keys, resizes and
// ends of every kind (signals, a kill, the terminal gone, "Beenden"): every
// file it leaves behind, saved or rescued, opens again. A run of a few rounds
// is part of the tests; ZEVA_STORM_ROUNDS=N runs N rounds by hand.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "files/exam_file.h"
#include "harness.h"
#include "pty_program.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::PtyProgram;

const fs::path kSource = fs::path(ZEVA_SOURCE_DIR);

constexpr char kF1[] = "\x1bOP";
constexpr char kEnter[] = "\r";
constexpr char kLeft[] = "\x1b[D";
constexpr char kDown[] = "\x1b[B";
constexpr char kEnd[] = "\x1b[F";
constexpr char kBackspace[] = "\x7f";
constexpr char kPgDn[] = "\x1b[6~";

void Resize(const PtyProgram& p, int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(p.master(), TIOCSWINSZ, &ws);
}

// The program's output without its escape sequences, for a message.
std::string Plain(const std::string& out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b') {
      text += out[i];
      continue;
    }
    if (i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && !(out[i] >= '@' && out[i] <= '~')) ++i;
    } else {
      ++i;
    }
  }
  return text;
}

std::string Times(const std::string& keys, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += keys;
  return out;
}

// A folder with the settings and two tests.
void Prepare(const fs::path& dir) {
  fs::copy_file(kSource / "dist" / "NUTZER40.DAT", dir / "NUTZER40.DAT");
  fs::copy_file(kSource / "tools" / "shots" / "mathe7b.seq", dir / "mathe7b.seq");
  fs::copy_file(kSource / "tests" / "fixtures" / "three_columns.seq", dir / "b.seq");
}

// Every test file in dir opens, and saves back to the bytes it opens from;
// a file of words set aside stands beside its rescue. Returns what fails.
std::vector<std::string> FilesThatDoNotOpen(const fs::path& dir) {
  std::vector<std::string> bad;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::path& path = entry.path();
    const std::string name = path.filename().string();
    if (!entry.is_regular_file() || name.starts_with(".")) continue;
    if (path.extension() == ".txt") {
      std::filesystem::path rescue = path;
      if (!fs::exists(rescue.replace_extension(".seq"))) bad.push_back(name + ": no rescue beside it");
      continue;
    }
    if (path.extension() != ".seq") continue;
    try {
      const Exam exam = ParseExamFile(ReadFileBytes(path, kMaxExamFileBytes, ""));
      const std::string saved = ExamFileBytes(exam);
      if (ExamFileBytes(ParseExamFile(saved)) != saved) bad.push_back(name + ": does not save back the same");
    } catch (const RuntimeError& e) {
      bad.push_back(name + ": error " + std::to_string(e.code()));
    }
  }
  return bad;
}

// The basic data of the opened test with `tasks` tasks and the maxima entered
// through as they stand: from the title screen.
std::string RaiseTasks(const std::string& tasks, int maxima) {
  return std::string(kEnter) + Times(kEnter, 4) + kEnd + Times(kBackspace, 3) + tasks + kEnter + kEnter +
         Times(kEnter, maxima);
}

// "Einlesen einer Datei", the entry `entry` of the chooser, from the title.
std::string OpenEntry(int entry) {
  return std::string(kLeft) + kLeft + kLeft + kEnter + Times(kDown, entry) + kEnter + "j";
}

// "Abspeichern einer Datei" under name; "j" to replace a file of that name.
std::string SaveAs(const std::string& name, bool replace = true) {
  return std::string(kLeft) + kLeft + kLeft + kDown + kEnter + name + kEnter + (replace ? "j" : "") + kEnter;
}

// The real path of a close request taken back: the terminal made too small
// in the middle of the basic data, q, and n to "Trotzdem beenden ?". The form
// is as it was; saved afterwards, the test opens again as it was opened.
TEST(Storm, QuitAskedInATooSmallTerminalAndTakenBackKeepsTheForm) {
  testing::TempDir dir;
  Prepare(dir.path());
  PtyProgram p(dir.path(), {}, 24, 80);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor(std::string(kLeft) + kLeft + kLeft + kEnter, "Welche Datei")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor(Times(kDown, 1) + kEnter, "Test: mathe7b.seq")) << p.output();
  ASSERT_TRUE(p.SendThenWaitFor(RaiseTasks("7", 7), "Geben Sie bitte")) << p.output();
  const size_t before = p.output().size();
  Resize(p, 20, 80);
  ASSERT_TRUE(p.WaitFor("vergrößern", before)) << p.output().substr(before);
  ASSERT_TRUE(p.SendThenWaitFor("q", "Trotzdem beenden")) << p.output().substr(before);
  const size_t asked = p.output().size();
  p.Send("n");
  Resize(p, 24, 80);
  ASSERT_TRUE(p.WaitFor("Geben Sie bitte", asked)) << p.output().substr(asked);
  ASSERT_TRUE(p.SendThenWaitFor(kF1, "Notenblick V 4.0"));
  ASSERT_TRUE(p.SendThenWaitFor(SaveAs("neu", false), "Test: neu.seq")) << p.output();
  p.Send(std::string(kPgDn) + kEnter);
  EXPECT_EQ(p.WaitExit(), 0) << Plain(p.output().substr(asked));
  EXPECT_EQ(FilesThatDoNotOpen(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(ReadFileBytes(dir.path() / "neu.seq"), ReadFileBytes(dir.path() / "mathe7b.seq"));
}

// Random rounds: keys, the forms that change the test, saves, resizes, and
// one end; every file left opens.
TEST(Storm, EveryFileLeftOpensAgain) {
  const char* rounds_env = std::getenv("ZEVA_STORM_ROUNDS");
  const int rounds = rounds_env ? std::atoi(rounds_env) : 20;
  const std::vector<std::string> keys = {kEnter, kEnter, "\x1b", "\t", "\x1b[A", kDown, kLeft, "\x1b[C", kEnd,
                                         kBackspace, "\x1b[3~", kF1, "0", "1", "5", "7", "9", ",", "a", "j",
                                         "n", "f", "x", "ä"};
  std::map<std::string, int> left;
  for (int round = 0; round < rounds; ++round) {
    const uint32_t seed = 1000u + static_cast<uint32_t>(round);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    testing::TempDir dir;
    Prepare(dir.path());
    PtyProgram p(dir.path(), {}, 24, 80);
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.WaitFor("Notenblick V 4.0")) << p.output();
    // Most rounds work on a test opened from the folder.
    if (below(3) != 0) p.SendThenWaitFor(OpenEntry(below(2)), "Test: ", 2000);
    const int steps = 6 + below(20);
    for (int step = 0; step < steps; ++step) {
      std::string bytes;
      switch (below(10)) {
        case 0: bytes = std::string(kF1) + OpenEntry(below(3)); break;
        case 1: bytes = std::string(kF1) + SaveAs(below(2) ? "mathe7b" : "s" + std::to_string(below(3))); break;
        case 2: bytes = std::string(kF1) + RaiseTasks(std::to_string(1 + below(15)), below(9)); break;
        case 3:  // a new student, some points
          bytes = std::string(kF1) + kDown + kDown + kEnter + "Zora" + kEnter + "X" + kEnter;
          for (int i = below(5); i > 0; --i) bytes += std::to_string(below(12)) + kEnter;
          break;
        case 4:  // a change of the first student
          bytes = std::string(kF1) + kDown + kDown + kDown + kEnter + kEnter + kEnter + kEnter + kEnter +
                  std::to_string(below(12)) + kEnter;
          break;
        case 5:  // the grid, some cells
          bytes = std::string(kF1) + Times(kDown, 5) + kEnter;
          for (int i = below(6); i > 0; --i) bytes += std::to_string(below(12)) + kEnter;
          break;
        case 6: {  // too small for a moment, q and an answer
          Resize(p, 20, 80);
          p.WaitForMore(2000);
          bytes = std::string("q") + (below(3) ? "n" : "\x1b");
          p.Send(bytes);
          p.WaitForMore(2000);
          Resize(p, 24, 80);
          bytes.clear();
          break;
        }
        case 7:  // "Neue Arbeit", the names kept or not
          bytes = std::string(kF1) + kLeft + kLeft + kLeft + Times(kDown, 4) + kEnter + "j" + (below(2) ? "j" : "n");
          break;
        default:
          for (int i = 1 + below(8); i > 0; --i) bytes += keys[static_cast<size_t>(below(static_cast<int>(keys.size())))];
      }
      if (!bytes.empty()) p.Send(bytes);
      p.WaitForMore(2000);
    }
    // Often the end comes in the middle of a form that changes the test.
    if (below(2)) {
      p.Send(below(2) ? std::string(kF1) + RaiseTasks(std::to_string(1 + below(15)), below(9))
                      : std::string(kF1) + kDown + kDown + kEnter + "Yves" + kEnter + "Y" + kEnter +
                            std::to_string(below(12)) + kEnter);
      p.WaitForMore(2000);
    }
    switch (below(5)) {
      case 0: p.Signal(SIGTERM); break;
      case 1: p.Signal(SIGHUP); break;
      case 2: p.Signal(SIGKILL); break;
      case 3: p.CloseMaster(); break;
      default: p.Send(std::string(kF1) + kPgDn + kEnter + "j");
    }
    if (p.WaitExit() == -1) {
      p.Signal(SIGTERM);  // "Beenden" did not reach it: a signal ends the round
      ASSERT_NE(p.WaitExit(), -1) << "the program did not end";
    }
    EXPECT_EQ(FilesThatDoNotOpen(dir.path()), std::vector<std::string>{});
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("RETTUNG")) ++left[name.ends_with(".txt") ? "words beside a rescue" : "rescues"];
      else if (name.starts_with("s")) ++left["saved under a new name"];
    }
  }
  // What the rounds left, for a run by hand to show that they reached the saves and rescues.
  for (const auto& [what, count] : left) RecordProperty(what, count);
}

}  // namespace
}  // namespace zeva
