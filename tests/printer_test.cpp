// SPDX-License-Identifier: GPL-3.0-or-later
// The printer: jobs appended whole to ZEVA.PRN, failures as run-time error 25.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "harness.h"
#include "print_paths.h"
#include "shell/shell.h"
#include "ui/device.h"
#include "ui/kit.h"
#include "printer/printer.h"

namespace zeva {
namespace {

using testing::TempDir;

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// The error code and line a print ends with; {0, 0} when it succeeds.
std::pair<int, int> PrintError(printer::Printer& printer, std::string_view job, int& line) {
  try {
    // The Print call must stay on the very next line, since __LINE__ + 1 names that line. The
    // value is stored before the call so that the caller has it even when Print throws, to compare
    // with the location in the error.
    line = __LINE__ + 1;
    printer.Print(job);
  } catch (const RuntimeError& e) {
    return {e.code(), e.location()};
  }
  return {0, 0};
}

TEST(Printer, JobsAreAppendedWholeAndUnchanged) {
  TempDir dir;
  // Bytes already in the file show that a job goes after them and does not replace them.
  WriteBytes(dir.path() / "ZEVA.PRN", "alt\r\n");
  printer::FilePrinter printer(dir.path());
  // Every byte goes out as it is: CP437 letters, tab, form feed, a NUL.
  const std::string first = std::string("Sch\x81ler\tNote 1\r\n\r\n") + std::string(1, '\0') + "\x0C";
  // Line() with no text adds a bare CR LF, and Line(text) adds the text and then CR LF, as the
  // expected bytes below spell out.
  printer::PrintJob second;
  second.Line();
  second.Line("Ma\xE1stab");
  printer.Print(first);
  printer.Print(second);
  EXPECT_EQ(ReadFileBytes(dir.path() / "ZEVA.PRN"), "alt\r\n" + first + "\r\nMa\xE1stab\r\n");
}

TEST(Printer, TheProgramPrintsIntoTheCurrentFolderAtFirst) {
  TempDir dir;
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is set before Zeva is built and put
  // back before the TempDir goes away.
  std::filesystem::current_path(dir.path());
  {
    ui::HeadlessDevice dev;
    ui::Kit kit(dev);
    Zeva z(kit);
    z.printer().Print("eins\r\n");
    z.printer().Print("zwei\r\n");
  }
  std::filesystem::current_path(before);
  EXPECT_EQ(ReadFileBytes(dir.path() / "ZEVA.PRN"), "eins\r\nzwei\r\n");
}

TEST(Printer, FailuresAreDeviceFaultAtTheCallersLine) {
  struct Case {
    const char* name;
    void (*setup)(const std::filesystem::path& dir);
  };
  const Case cases[] = {
      {"ZEVA.PRN is a folder", [](const std::filesystem::path& d) { std::filesystem::create_directory(d / "ZEVA.PRN"); }},
      {"folder missing", [](const std::filesystem::path& d) { std::filesystem::remove_all(d); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The folder is spoiled before the printer is built. Building it must therefore not throw:
    // only Print runs inside PrintError's try block.
    c.setup(dir.path());
    printer::FilePrinter printer(dir.path());
    int line = 0;
    const auto [code, location] = PrintError(printer, "Zeile\r\n", line);
    EXPECT_EQ(code, kErrDeviceFault) << c.name;
    EXPECT_EQ(location, line) << c.name;
  }
}

TEST(Printer, AJobStoppedPartWayIsTakenBack) {
  for (const std::string old : {"erster Ausdruck\r\n", ""}) {
  SCOPED_TRACE(old.empty() ? "no printer file before" : "a printer file before");
  TempDir dir;
  if (!old.empty()) WriteBytes(dir.path() / "ZEVA.PRN", old);
  printer::FilePrinter printer(dir.path());
  // The file may grow by 10 bytes only: the write stops inside the job.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {}, previous {};
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
  // error that Print can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again afterwards. With the 17 old
  // bytes the limit is 27, and 10 of the job's 202 bytes fit; with no old file it is 10.
  small.rlim_cur = old.size() + 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int code = 0;
  try {
    printer.Print(std::string(200, 'x') + "\r\n");
  } catch (const RuntimeError& e) {
    code = e.code();
  }
  // The limit is lifted before the signal's old handling returns, and before the next Print, which
  // needs room to grow the file.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(code, kErrDeviceFault);
  // The file is as it was; one the job made is gone again.
  if (old.empty()) {
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "ZEVA.PRN"));
  } else {
    EXPECT_EQ(ReadFileBytes(dir.path() / "ZEVA.PRN"), old);
  }
  // The next job is appended as usual.
  printer.Print("neu\r\n");
  EXPECT_EQ(ReadFileBytes(dir.path() / "ZEVA.PRN"), old + "neu\r\n");
  }
}


TEST(Printer, NoControlByteOfTheUsersDataReachesThePrinterFile) {
  for (const testing::PrintoutCase& c : testing::kPrintouts) {
    testing::Harness h;
    testing::HostileFiles(h);
    // The printer is replaced before Run, so the printout lands in the harness's own folder.
    h.z.SetPrinter(std::make_unique<printer::FilePrinter>(h.tmp.path()));
    testing::QueuePrintout(h, c.printout);
    EXPECT_TRUE(h.Run([&] { RunZeva(h.z); })) << c.name;
    const std::string prn = ReadFileBytes(h.tmp.path() / printer::kPrinterFileName);
    // An empty file would pass the byte loop without a single check.
    ASSERT_FALSE(prn.empty()) << c.name;
    // Only the printout's own CR, LF, tab and form feed.
    for (size_t i = 0; i < prn.size(); ++i) {
      // Where char is signed, a CP437 letter such as 0x81 would be negative and fail the >= 0x20
      // test; as unsigned it is 129 and passes.
      const auto b = static_cast<unsigned char>(prn[i]);
      const bool own = b == '\r' || b == '\n' || b == '\t' || b == '\f';
      EXPECT_TRUE((b >= 0x20 && b != 0x7F) || own) << c.name << ": byte " << int(b) << " at " << i << " in\n" << prn;
    }
    switch (c.printout) {
      case testing::Printout::Evaluation:
        EXPECT_NE(prn.find("     Auswertung der Ma?[2Jthe 1 (Bruch"), std::string::npos) << prn;
        EXPECT_NE(prn.find("An?]0;weg?na M\x81l?ler? :"), std::string::npos) << prn;
        break;
      case testing::Printout::Cover:
        // The three address lines take 18 + 16 + 19 = 53 bytes, CR LF included, so this also
        // proves that nothing precedes them.
        EXPECT_EQ(prn.substr(0, 53), "     Schule?E?(0\r\n     Weg?[5i 1\r\n     ?12345 Ort?c\r\n") << prn;
        EXPECT_NE(prn.find("     Klasse/Kurs : 7?b\r\n"), std::string::npos) << prn;
        EXPECT_EQ(prn.back(), '\f');
        break;
      // For this printout the byte loop above is the whole check.
      case testing::Printout::Scale:
        break;
    }
  }
}
// The result slips and the class list with grades, from a hostile test file:
// its control bytes reach the printer file as "?".
TEST(Printer, NoControlByteReachesTheSlipsOrTheClassList) {
  for (const char* item : {"r", "k"}) {
    testing::Harness h;
    testing::HostileFiles(h);
    h.z.SetPrinter(std::make_unique<printer::FilePrinter>(h.tmp.path()));
    // The hostile file has to be read in first, as the printout chosen next takes its names from
    // it.
    h.Keys({testing::AltKey('d'), ui::kKeyEnter, ui::kKeyEnter});  // Dateiverwaltung, Einlesen, the file
    h.Keys({testing::AltKey('a')});
    h.Type(item);
    if (std::string(item) == "r") h.Keys({ui::kKeyEsc});  // no subject
    EXPECT_TRUE(h.Run([&] { RunZeva(h.z); })) << item;
    const std::string prn = ReadFileBytes(h.tmp.path() / printer::kPrinterFileName);
    ASSERT_FALSE(prn.empty()) << item;
    for (size_t i = 0; i < prn.size(); ++i) {
      const auto b = static_cast<unsigned char>(prn[i]);
      // Unlike in the test before, a tab counts as a stray byte here.
      const bool own = b == '\r' || b == '\n' || b == '\f';
      EXPECT_TRUE((b >= 0x20 && b != 0x7F) || own) << item << ": byte " << int(b) << " at " << i;
    }
    // The slips put the given name first, the class list the surname and a comma, so each item
    // needs its own search text.
    const char* name = std::string(item) == "r" ? "An?]0;weg?na M\x81l?ler?" : "M\x81l?ler?, An?]0;weg?na";
    EXPECT_NE(prn.find(name), std::string::npos) << item << "\n" << prn;
  }
}
}  // namespace
}  // namespace zeva
