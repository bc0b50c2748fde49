// SPDX-License-Identifier: GPL-3.0-or-later
// The built program (or another) in a pseudo-terminal, started in a folder,
// with a step the child takes before it becomes the program (a resource
// limit, say).
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "every_folder.h"

namespace zeva::testing {

class PtyProgram {
 public:
  // program: the built ZEVA unless another program is named; args: its
  // arguments.
  explicit PtyProgram(const std::filesystem::path& dir, const std::function<void()>& beforeExec = {},
                      int rows = 30, int cols = 100, const std::string& program = ZEVA_BINARY,
                      const std::vector<std::string>& args = {}) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("COLORTERM");
      unsetenv("TMUX");  // not inside a multiplexer, unless beforeExec says so
      unsetenv("STY");
      if (beforeExec) beforeExec();
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execvp(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // Only a started program: kill(-1, ...) would reach every process.
  void Signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }
  int master() const { return master_; }
  // The terminal goes away: its side is closed.
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // Sends keys, then reads until what the program writes after them holds
  // text: text already on the screen does not count, as only changed cells
  // are written.
  bool SendThenWaitFor(const std::string& keys, const std::string& text, int ms = 15000) {
    const size_t from = output_.size();
    Send(keys);
    return WaitFor(text, from, ms);
  }
  // Reads until the output after `from` holds text or the time is up.
  bool WaitFor(const std::string& text, size_t from = 0, int ms = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (output_.find(text, std::min(from, output_.size())) == std::string::npos) {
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
  void Send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The exit code, 128 + the signal that ended it, -1 when it did not end.
  int WaitExit(int ms = 15000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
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

 private:
  bool ReadSome(int ms) {
    if (master_ < 0) return false;
    struct pollfd p {master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    output_.append(buf, static_cast<size_t>(n));
    // Answer every question for the device attributes (the probe asks in
    // each of its steps) as a terminal does, so the program does not wait.
    for (size_t at = output_.find("\x1b[c", asked_); at != std::string::npos; at = output_.find("\x1b[c", asked_)) {
      asked_ = at + 3;
      Send("\x1b[?62;22c");
    }
    return true;
  }
  size_t asked_ = 0;  // the output up to here was searched for the question
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string output_;
};

}  // namespace zeva::testing
