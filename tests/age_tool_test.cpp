// SPDX-License-Identifier: GPL-3.0-or-later
// ZEVA's age files and the real age tool, driven in a pseudo-terminal, where
// it reads the password: each opens what the other wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "age_kit.h"
#include "base/age.h"
#include "base/secret.h"
#include "harness.h"
#include "pty_program.h"

namespace zeva::testing {
namespace {

using base::AgeDecrypt;
using base::AgeEncrypt;
using base::AgeStatus;
using base::Secret;

bool HaveAge() { return std::system("command -v age >/dev/null 2>&1") == 0; }

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// age run in a terminal of its own with args, answering each of its password
// prompts with password; its exit code.
int RunAge(const std::filesystem::path& dir, const std::vector<std::string>& args, const std::string& password,
           int prompts, std::string* output = nullptr) {
  PtyProgram age(dir, {}, 24, 80, "age", args);
  EXPECT_TRUE(age.started());
  size_t from = 0;
  for (int i = 0; i < prompts; ++i) {
    EXPECT_TRUE(age.WaitFor("passphrase", from)) << age.output();
    from = age.output().size();
    age.Send(password + "\r");
  }
  const int rc = age.WaitExit(60000);
  if (output != nullptr) *output = age.output();
  return rc;
}

TEST(AgeTool, DecryptsWhatZevaWrote) {
  if (!HaveAge()) GTEST_SKIP() << "age is not installed";
  TempDir tmp;
  // An umlaut in the password: its UTF-8 bytes, as the terminal types them.
  const std::string password = "Zeugnis-Prüfung 2027";
  struct Case {
    const char* name;
    std::string plain;
  } cases[] = {{"MATHE.seq", "Mathe 7b\r\nMüller\r\nAnna\r\n12.5\r\n"},
               {"LEER.seq", ""},
               {"GROSS.seq", std::string(2 * 65536 + 77, 'x')},
               {"GENAU.seq", std::string(65536, 'y')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string(c.name) + ".age";
    WriteAll(tmp.path() / name, AgeEncrypt(c.plain, Secret(password)));
    std::string out;
    ASSERT_EQ(RunAge(tmp.path(), {"-d", "-o", c.name, name}, password, 1, &out), 0) << out;
    EXPECT_EQ(ReadAll(tmp.path() / c.name), c.plain);
  }
  // The test kit's plain case, as built here, opens in the age tool too.
  WriteAll(tmp.path() / "kit.age", KitScryptFile());
  ASSERT_EQ(RunAge(tmp.path(), {"-d", "-o", "kit", "kit.age"}, "password", 1), 0);
  EXPECT_EQ(ReadAll(tmp.path() / "kit"), "age");
  // And a wrong password fails there as here.
  EXPECT_NE(RunAge(tmp.path(), {"-d", "-o", "nothing", "MATHE.seq.age"}, "falsch", 1), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "nothing") &&
               !ReadAll(tmp.path() / "nothing").empty());
}

TEST(AgeTool, ZevaOpensWhatAgeWrote) {
  if (!HaveAge()) GTEST_SKIP() << "age is not installed";
  TempDir tmp;
  const std::string password = "Notenbuch-Ä 9c";
  const std::string plain = std::string("Deutsch 9c\r\nÖzdemir\r\nLeyla\r\n") + std::string(70000, 'z');
  WriteAll(tmp.path() / "DEUTSCH.seq", plain);
  std::string out;
  ASSERT_EQ(RunAge(tmp.path(), {"-p", "-o", "DEUTSCH.seq.age", "DEUTSCH.seq"}, password, 2, &out), 0) << out;
  const std::string file = ReadAll(tmp.path() / "DEUTSCH.seq.age");
  ASSERT_TRUE(base::IsAgeFile(file));
  std::string back;
  ASSERT_EQ(AgeDecrypt(file, Secret(password), back), AgeStatus::kOk);
  EXPECT_EQ(back, plain);
  EXPECT_EQ(AgeDecrypt(file, Secret("Notenbuch-A 9c"), back), AgeStatus::kWrongPassword);
  EXPECT_TRUE(back.empty());
}

}  // namespace
}  // namespace zeva::testing
