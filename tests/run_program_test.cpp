// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' own waits for programs and outside tools: a command or child
// that never ends fails its test with its name and is gone afterwards,
// rather than hanging the run; one that ends gives its output and status.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "every_folder.h"
#include "run_program.h"

namespace zeva {
namespace {

TEST(TestWaits, AShellCommandKeepsItsQuotesAndOutput) {
  EXPECT_EQ(testing::Shell("echo 'a  b'; echo \"it's\"; printf '%s\\n' \\$HOME"), "a  b\nit's\n$HOME\n");
  EXPECT_EQ(WEXITSTATUS(testing::System("exit 3")), 3);
}

TEST(TestWaits, AShellCommandThatNeverEndsFailsNamingIt) {
  // The pipe stays open in a child of the command too: the whole group ends.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(testing::Shell("sleep 1000 & echo started; wait", 1), "started\n"),
                          "did not end within 1 s and was ended: sleep 1000 & echo started; wait");
  EXPECT_NONFATAL_FAILURE(testing::System("exec sleep 1001", 1), "exec sleep 1001");
}

TEST(TestWaits, AChildThatNeverEndsIsKilledAndNamed) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (;;) pause();
  }
  int status = 0;
  EXPECT_NONFATAL_FAILURE(status = testing::WaitForChild(pid, "a child that waits for ever", 1),
                          "a child that waits for ever did not end within 1 s and was killed");
  EXPECT_EQ(status, -1);
  EXPECT_EQ(kill(pid, 0), -1) << "the child is still there";
  EXPECT_EQ(errno, ESRCH);
}

TEST(TestWaits, AChildThatEndsGivesItsStatus) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) _exit(7);
  const int status = testing::WaitForChild(pid, "a child that ends");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
}  // namespace zeva
