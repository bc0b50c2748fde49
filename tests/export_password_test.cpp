// SPDX-License-Identifier: GPL-3.0-or-later
// zeva --export and --rueckmeldung on an encrypted test, --notenliste on an
// encrypted grade book: the real program in a pseudo-terminal, the password
// typed there without echo.
#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <string>
#include <vector>

#include "every_folder.h"
#include "harness.h"
#include "pty_program.h"
#include "run_program.h"
#include "base/age.h"
#include "base/fileio.h"
#include "base/secret.h"
#include "core/gradebook.h"
#include "store/gradebook_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Klasse-7b-2027!";
const fs::path kTest = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq";

std::string ReadAll(const fs::path& p) {
  std::string bytes;
  EXPECT_EQ(base::ReadWholeFile(p, bytes), 0) << p;
  return bytes;
}

// The fixture in dir as MATHE.seq.age (the password's), a grade book of two
// students as 7b.notenbuch.age, and the export the same command makes of the
// plain file.
struct Folder {
  testing::TempDir tmp;
  Folder() {
    base::WriteFileAtomic(tmp.path() / "MATHE.seq.age",
                          base::AgeEncrypt(ReadAll(kTest), base::Secret(kPassword), 10));
    GradeBook book;
    book.ClassName = "7b";
    book.Subject = "Mathematik";
    book.SchoolYear = "2026/27";
    for (const char* name : {"Adam", "Berg"}) {
      BookStudent s;
      s.Id = NewStudentId(book);
      s.LastName = name;
      book.Students.push_back(s);
    }
    base::WriteFileAtomic(tmp.path() / "7b.notenbuch.age",
                          base::AgeEncrypt(store::GradeBookBytes(book), base::Secret(kPassword), 10));
  }
  std::string PlainExport(const std::string& option) {
    testing::TempDir plain;
    fs::copy_file(kTest, plain.path() / "MATHE.seq");
    const fs::path out = plain.path() / "out";
    EXPECT_EQ(testing::RunProgram({ZEVA_BINARY, option, (plain.path() / "MATHE.seq").string(), "-o", out.string()},
                                  {}, plain.path() / "said"),
              0)
        << ReadAll(plain.path() / "said");
    return ReadAll(out);
  }
};

bool Echoes(int master) {
  termios t{};
  return tcgetattr(master, &t) == 0 && (t.c_lflag & ECHO) != 0;
}

// The right password, typed without echo, gives what the plain file gives;
// the test may be named with or without its .age, and the message says the
// output is unencrypted.
TEST(ExportPassword, TheRightPasswordTypedWithoutEchoGivesTheExport) {
  const struct {
    const char* option;
    const char* named;
    const char* written;
  } cases[] = {
      {"--export", "MATHE.seq.age", "MATHE.csv"},
      {"--export", "MATHE.seq", "MATHE.csv"},
      {"--rueckmeldung", "MATHE.seq.age", "MATHE.pdf"},
      {"--notenliste", "7b.notenbuch.age", "7b.pdf"},
      {"--notenliste", "7b.notenbuch", "7b.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.named);
    Folder f;
    testing::PtyProgram zeva(f.tmp.path(), {}, 24, 80, ZEVA_BINARY, {c.option, c.named});
    ASSERT_TRUE(zeva.started());
    ASSERT_TRUE(zeva.WaitFor(std::string("Kennwort für ") + c.named)) << zeva.output();
    ASSERT_FALSE(Echoes(zeva.master()));
    zeva.Send(std::string(kPassword) + "\r");
    ASSERT_EQ(zeva.WaitExit(), 0) << zeva.output();
    EXPECT_EQ(zeva.output().find("Klasse-7b"), std::string::npos) << "the password was echoed: " << zeva.output();
    EXPECT_NE(zeva.output().find(std::string(c.written) + " geschrieben (unverschlüsselt, "), std::string::npos)
        << zeva.output();
    EXPECT_TRUE(Echoes(zeva.master())) << "the terminal was left without echo";
    const std::string made = ReadAll(f.tmp.path() / c.written);
    if (std::string(c.option) == "--export") {
      EXPECT_EQ(made, f.PlainExport(c.option));
    } else {
      EXPECT_TRUE(made.starts_with("%PDF")) << made.substr(0, 8);
    }
    if (std::string(c.option) == "--notenliste") {
      EXPECT_NE(zeva.output().find("(unverschlüsselt, 2 Schüler)"), std::string::npos) << zeva.output();
      EXPECT_NE(testing::Shell("pdftotext '" + (f.tmp.path() / c.written).string() + "' - 2>/dev/null").find("Adam"),
                std::string::npos);
    }
    // The encrypted files are as they were, and no plain copy appeared.
    EXPECT_FALSE(fs::exists(f.tmp.path() / "MATHE.seq"));
    EXPECT_TRUE(fs::exists(f.tmp.path() / "MATHE.seq.age"));
    EXPECT_FALSE(fs::exists(f.tmp.path() / "7b.notenbuch"));
    EXPECT_TRUE(fs::exists(f.tmp.path() / "7b.notenbuch.age"));
  }
}

// What goes wrong is said as such, with status 1, nothing written and the
// terminal as before: three wrong passwords, a cut file, Ctrl-C and Ctrl-D at
// the prompt; a Backspace takes a whole umlaut back.
TEST(ExportPassword, AWrongPasswordACutFileAndAnEndAtThePromptAreSaid) {
  const struct {
    const char* what;
    bool cut;
    std::vector<std::string> typed;
    int status;
    const char* said;
  } cases[] = {
      {"three wrong passwords", false, {"falsch\r", "falsch\r", "falsch\r"}, 1, "Falsches Kennwort: Datei nicht geöffnet"},
      {"a cut file", true, {std::string(kPassword) + "\r"}, 1, "Verschlüsselte Datei ist abgeschnitten"},
      {"Ctrl-C", false, {"Kla\x03"}, 1, "Ohne Kennwort nicht geöffnet"},
      {"Ctrl-D", false, {"\x04"}, 1, "Ohne Kennwort nicht geöffnet"},
      {"wrong once, then right after a Backspace over an umlaut", false,
       {"falsch\r", std::string(kPassword) + "ä\x7f\r"}, 0, "geschrieben"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    if (c.cut) {
      std::string bytes = ReadAll(f.tmp.path() / "MATHE.seq.age");
      bytes.resize(bytes.find("\n---") + 49 + 8);  // inside the payload's nonce
      base::WriteFileAtomic(f.tmp.path() / "MATHE.seq.age", bytes);
    }
    testing::PtyProgram zeva(f.tmp.path(), {}, 24, 80, ZEVA_BINARY, {"--export", "MATHE.seq.age"});
    ASSERT_TRUE(zeva.started());
    size_t from = 0;
    for (const std::string& t : c.typed) {
      ASSERT_TRUE(zeva.WaitFor("Kennwort für MATHE.seq.age: ", from)) << zeva.output();
      from = zeva.output().size();
      zeva.Send(t);
    }
    ASSERT_EQ(zeva.WaitExit(), c.status) << zeva.output();
    EXPECT_NE(zeva.output().find(c.said), std::string::npos) << zeva.output();
    EXPECT_EQ(zeva.output().find("falsch"), std::string::npos) << zeva.output();
    EXPECT_TRUE(Echoes(zeva.master()));
    EXPECT_EQ(fs::exists(f.tmp.path() / "MATHE.csv"), c.status == 0);
  }
}

// Without a terminal the password is not asked and nowhere else taken from:
// not from the environment, not from the input.
TEST(ExportPassword, WithoutATerminalItIsRefused) {
  for (const auto& [option, named] : {std::pair{"--export", "MATHE.seq.age"}, std::pair{"--rueckmeldung", "MATHE.seq.age"},
                                      std::pair{"--notenliste", "7b.notenbuch.age"}}) {
    SCOPED_TRACE(option);
    Folder f;
    const int status = testing::RunProgram(
        {ZEVA_BINARY, option, (f.tmp.path() / named).string()},
        {"AGE_PASSPHRASE=" + std::string(kPassword), "ZEVA_KENNWORT=" + std::string(kPassword)},
        f.tmp.path() / "said");
    EXPECT_EQ(status, 1);
    EXPECT_NE(ReadAll(f.tmp.path() / "said")
                  .find("ist verschlüsselt; das Kennwort wird nur am Terminal abgefragt, und die Eingabe ist keines"),
              std::string::npos)
        << ReadAll(f.tmp.path() / "said");
    EXPECT_FALSE(fs::exists(f.tmp.path() / "MATHE.csv"));
    EXPECT_FALSE(fs::exists(f.tmp.path() / "MATHE.pdf"));
    EXPECT_FALSE(fs::exists(f.tmp.path() / "7b.pdf"));
  }
}

}  // namespace
}  // namespace zeva
