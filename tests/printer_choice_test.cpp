// The printer chosen at start: --drucker=ZIEL, ZEVA_DRUCKER, and the program's
// answer to wrong ones.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.h"
#include "printer/cups_printer.h"
#include "printer/pdf_printer.h"
#include "printer/printer_choice.h"

namespace zeva {
namespace {

using printer::PrinterChoice;
using Kind = PrinterChoice::Kind;

TEST(PrinterChoice, OptionsAndVariable) {
  struct Case {
    std::vector<std::string> args;
    const char* env;
    std::optional<PrinterChoice> printer;
    bool error;
  };
  const Case cases[] = {
      {{"--drucker=system"}, nullptr, PrinterChoice{Kind::System, ""}, false},
      {{"--drucker=system:Büro_2"}, nullptr, PrinterChoice{Kind::System, "Büro_2"}, false},
      {{"--drucker=pdf"}, nullptr, PrinterChoice{Kind::Pdf, ""}, false},
      {{"--drucker=datei"}, nullptr, PrinterChoice{Kind::File, ""}, false},
      {{"--drucker", "pdf"}, nullptr, PrinterChoice{Kind::Pdf, ""}, false},
      {{}, "datei", PrinterChoice{Kind::File, ""}, false},
      {{}, "system:lp", PrinterChoice{Kind::System, "lp"}, false},
      {{"--drucker=pdf"}, "datei", PrinterChoice{Kind::Pdf, ""}, false},  // the option wins
      {{}, "", std::nullopt, false},                                       // empty: not set
      {{}, nullptr, std::nullopt, false},
      {{"--drucker=PDF"}, nullptr, std::nullopt, true},
      {{"--drucker=system:"}, nullptr, std::nullopt, true},
      {{"--drucker="}, nullptr, std::nullopt, true},
      {{"--drucker"}, nullptr, std::nullopt, true},
      {{"--drucker=drucker"}, "pdf", std::nullopt, true},
      {{}, "papier", std::nullopt, true},
      {{"--farbe"}, nullptr, std::nullopt, true},
  };
  for (const Case& c : cases) {
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    what += c.env ? std::string("ZEVA_DRUCKER=") + c.env : "";
    const printer::StartOptions o = printer::ParseStartOptions(c.args, c.env);
    EXPECT_EQ(o.printer, c.printer) << what;
    EXPECT_EQ(!o.error.empty(), c.error) << what;
    if (c.error) {
      EXPECT_EQ(o.error.find('\n'), std::string::npos) << what;
      EXPECT_EQ(o.error.rfind("zeva: ", 0), 0u) << what;
    }
  }
  EXPECT_TRUE(printer::ParseStartOptions({"--help"}, "falsch").help);
}

TEST(PrinterChoice, EachChoiceMakesItsPrinter) {
  testing::TempDir dir;
  EXPECT_NE(dynamic_cast<printer::PdfPrinter*>(printer::MakePrinter({Kind::Pdf, ""}, dir.path()).get()), nullptr);
  auto file = printer::MakePrinter({Kind::File, ""}, dir.path());
  ASSERT_NE(dynamic_cast<ui::FilePrinter*>(file.get()), nullptr);
  EXPECT_EQ(dynamic_cast<ui::FilePrinter*>(file.get())->path(), dir.path() / "ZEVA.PRN");
  auto cups = printer::MakePrinter({Kind::System, "Labor"}, dir.path());
  ASSERT_NE(dynamic_cast<printer::CupsPrinter*>(cups.get()), nullptr);
  EXPECT_EQ(dynamic_cast<printer::CupsPrinter*>(cups.get())->queue(), "Labor");
}

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs the built program with args and ZEVA_DRUCKER (null: unset), output to
// files.
Result RunZeva(const std::vector<std::string>& args, const char* env) {
  testing::TempDir dir;
  const std::filesystem::path out = dir.path() / "out", err = dir.path() / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    if (env) setenv("ZEVA_DRUCKER", env, 1);
    else unsetenv("ZEVA_DRUCKER");
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(ZEVA_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(ZEVA_BINARY, argv.data());
    _exit(127);
  }
  Result r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream o(out), e(err);
  r.out.assign(std::istreambuf_iterator<char>(o), {});
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  return r;
}

TEST(PrinterChoice, AWrongTargetEndsTheStartWithOneLineAndStatus2) {
  struct Case {
    std::vector<std::string> args;
    const char* env;
    const char* shown;
  };
  const Case cases[] = {
      {{"--drucker=laser"}, nullptr, "»laser«"},
      {{}, "Drucker1", "»Drucker1«"},
      {{"--unbekannt"}, nullptr, "»--unbekannt«"},
  };
  for (const Case& c : cases) {
    const Result r = RunZeva(c.args, c.env);
    EXPECT_EQ(r.status, 2) << c.shown;
    EXPECT_TRUE(r.out.empty()) << "the screen was taken: " << r.out;
    ASSERT_FALSE(r.err.empty()) << c.shown;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
  }
}

TEST(PrinterChoice, HelpListsTheOption) {
  const Result r = RunZeva({"--help"}, nullptr);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--drucker=ZIEL"), std::string::npos) << r.out;
  for (const char* t : {"system:NAME", "pdf", "datei", "ZEVA_DRUCKER"}) EXPECT_NE(r.out.find(t), std::string::npos) << t;
  EXPECT_EQ(r.out.find("\x1b["), std::string::npos);
}

}  // namespace
}  // namespace zeva
