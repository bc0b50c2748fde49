// SPDX-License-Identifier: GPL-3.0-or-later
// A program run to its end with stdin from /dev/null and stdout and stderr
// into one file; shell commands and child processes waited for with a time
// limit, so that a program or outside tool that never ends fails its test
// with its name instead of hanging the run.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "every_folder.h"

namespace zeva::testing {

// How long a test waits for a program or an outside tool before it takes it
// as hung. Generous: LibreOffice's or Wine's first start on a busy machine
// takes a minute or two.
inline constexpr int kHangSeconds = 300;

// command run by sh under timeout(1): past the limit its process group is
// ended (TERM, then KILL 10 s later), and it exits with 124 or 137.
inline std::string Bounded(const std::string& command, int seconds = kHangSeconds) {
  std::string quoted = "'";
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return "timeout -k 10 " + std::to_string(seconds) + " sh -c " + quoted + "'";
}

// True, after failing the test with the command, when a status of a Bounded
// command (from system or pclose) says that it was ended at its limit.
inline bool HungAtLimit(int status, const std::string& command, int seconds = kHangSeconds) {
  if (status == -1 || !WIFEXITED(status) || (WEXITSTATUS(status) != 124 && WEXITSTATUS(status) != 137)) return false;
  ADD_FAILURE() << "did not end within " << seconds << " s and was ended: " << command;
  return true;
}

// What a shell command writes to its standard output. A command that runs
// longer than seconds is ended and fails the test.
inline std::string Shell(const std::string& command, int seconds = kHangSeconds) {
  std::string out;
  FILE* p = popen(Bounded(command, seconds).c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  HungAtLimit(pclose(p), command, seconds);
  return out;
}

// std::system of a Bounded command: its status as std::system gives it.
inline int System(const std::string& command, int seconds = kHangSeconds) {
  const int status = std::system(Bounded(command, seconds).c_str());
  HungAtLimit(status, command, seconds);
  return status;
}

// Waits for the child pid to end, at most seconds: its status as waitpid
// gives it. A child still running then is killed (with its process group
// when it leads one), reaped, and fails the test as what: -1 then.
inline int WaitForChild(pid_t pid, const std::string& what, int seconds = kHangSeconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  auto left = [&] {
    return static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count()));
  };
  // No fork: nothing to wait for (and -1 would name every process).
  if (pid <= 0) {
    ADD_FAILURE() << what << " was not started";
    return -1;
  }
  int status = 0;
  bool ended = false;
  // Called directly: glibc's header declares pidfd_open without C linkage.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    // The pidfd becomes readable when the child ends.
    struct pollfd p {fd, POLLIN, 0};
    int r;
    while ((r = poll(&p, 1, left())) < 0 && errno == EINTR) {
    }
    close(fd);
    ended = r > 0;
  } else {
    // A kernel without pidfds: ask again every few milliseconds.
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && left() > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended) return status;
  }
  if (!ended) {
    if (getpgid(pid) == pid) kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
  }
  pid_t got;
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (!ended) {
    ADD_FAILURE() << what << " did not end within " << seconds << " s and was killed";
    return -1;
  }
  return got == pid ? status : -1;
}


// Runs argv (argv[0] a path) with exactly the variables env; returns its
// exit status, 128 + the signal that ended it, or -1 when it could not run.
inline int RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::filesystem::path& output) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) return -1;
  std::string what;
  for (const std::string& a : argv) what += (what.empty() ? "" : " ") + a;
  const int status = WaitForChild(pid, what);
  if (status == -1) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace zeva::testing
