// SPDX-License-Identifier: GPL-3.0-or-later
// Printouts as PDF files: the pages as a typewriter printer lays them out,
// the text extractable, the file written whole or not at all.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "every_folder.h"
#include "base/fileio.h"
#include "print_paths.h"
#include "printer/pdf_page.h"
#include "printer/pdf_printer.h"
#include "shell/shell.h"
#include "pdf_text.h"
#include "run_program.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

// 2026-12-22 08:15 local time.
std::time_t FixedTime() {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 22;
  t.tm_hour = 8;
  t.tm_min = 15;
  // A negative value lets mktime find out whether summer time applies, so the local clock reads
  // 08:15 in any time zone and the expected names can end in 2026-12-22-0815.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// A PDF printer that also keeps the bytes of each job.
struct RecordingPdfPrinter : printer::PdfPrinter {
  explicit RecordingPdfPrinter(fs::path folder) : PdfPrinter(std::move(folder), FixedTime) {}
  std::vector<std::string> jobs;

 protected:
  std::string Send(std::string_view job, const printer::JobTitle& title, SourceLocation where) override {
    // The view is copied into a string of its own before the base class writes, so the job is kept
    // even when saving throws.
    jobs.emplace_back(job);
    return PdfPrinter::Send(job, title, where);
  }
};

using testing::PdfText;
using testing::Shell;

// The single quotes keep blanks and other special characters from the shell; the path itself must
// not contain a single quote.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Gives -1 when pdfinfo prints no page count, as for a missing file, so a comparison with the
// expected count fails instead of throwing.
int PageCount(const fs::path& pdf) {
  const std::string info = Shell("pdfinfo " + Quote(pdf) + " 2>/dev/null");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The printout's lines as they stand on paper: tabs expanded to stops of 8,
// CP437 decoded, trailing blanks dropped, leading and trailing empty lines
// left out (the text extractor does not see them), one list per sheet.
std::vector<std::vector<std::string>> PaperText(const std::string& job) {
  // The first sheet exists before any form feed, so a single form feed between texts gives two
  // sheets.
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  int col = 0;
  // Blanks are dropped while the line is still CP437, where one byte is one column; col counts in
  // the same unit and starts again with each line.
  auto endLine = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    pages.back().push_back(Cp437ToUtf8(line));
    line.clear();
    col = 0;
  };
  for (size_t i = 0; i < job.size(); ++i) {
    const char c = job[i];
    if (c == '\r') continue;
    if (c == '\n') endLine();
    else if (c == '\f') {
      // An unfinished line still belongs to the old sheet. After a line end there is nothing to
      // close, and no empty line is added.
      if (!line.empty()) endLine();
      pages.emplace_back();
    } else if (c == '\t') {
      // A tab gives at least one blank, even on a stop: at column 16 it adds eight and ends at 24,
      // as before "nach Tab" in the umlaut test.
      do {
        line += ' ';
        ++col;
      } while (col % 8 != 0);
    } else {
      line += c;
      ++col;
    }
  }
  if (!line.empty()) endLine();
  // Lines go first, since a sheet of blank lines counts as empty only afterwards. Empty sheets are
  // then dropped at the end alone; one in the middle stays and keeps the page numbers in step.
  for (auto& p : pages) {
    while (!p.empty() && p.back().empty()) p.pop_back();
    while (!p.empty() && p.front().empty()) p.erase(p.begin());
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

bool HaveTool(const char* tool) { return Shell(std::string("command -v ") + tool).size() > 0; }

// A macro, because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave only the helper and the test would run on.
#define NEED_POPPLER()                                                                   \
  if (!HaveTool("pdftotext") || !HaveTool("pdfinfo")) {                                 \
    GTEST_SKIP() << "pdftotext/pdfinfo missing: install poppler-utils";                 \
  }

// A harness whose program prints through a RecordingPdfPrinter into the temporary folder, or into
// sub below it. The subfolder is not created here, which the test of the missing folder relies on.
struct PdfHarness : Harness {
  explicit PdfHarness(const fs::path& sub = {}) {
    auto p = std::make_unique<RecordingPdfPrinter>(sub.empty() ? tmp.path() : tmp.path() / sub);
    // Taken before the move, after which p is empty.
    pdf = p.get();
    z.SetPrinter(std::move(p));
    testing::SettingsAndTest(*this);
  }
  // Borrowed: the printer was handed over to z, so this must not be deleted.
  RecordingPdfPrinter* pdf;
};

TEST(PdfPrinter, EachPrintoutFromTheMenuIsAPdfOfItsText) {
  NEED_POPPLER();
  for (const testing::PrintoutCase& c : testing::kPrintouts) {
    // A new harness for each printout, so the job list and the folder start without the files of
    // the case before.
    PdfHarness h;
    testing::QueuePrintout(h, c.printout);
    EXPECT_TRUE(h.Run([&] { RunZeva(h.z); })) << c.name;
    ASSERT_EQ(h.pdf->jobs.size(), 1u) << c.name;
    const std::string name = std::string(c.name) + "-Mathe_1-2026-12-22-0815.pdf";
    EXPECT_EQ(h.pdf->last(), h.tmp.path() / name);
    ASSERT_TRUE(fs::exists(h.tmp.path() / name)) << c.name;
    // Nothing else is left in the folder: no temporary file.
    int files = 0;
    for (const auto& e : fs::directory_iterator(h.tmp.path())) files += e.path().extension() != ".SEQ" && e.path().filename() != "NUTZER40.DAT";
    EXPECT_EQ(files, 1) << c.name;
    EXPECT_EQ(PageCount(h.tmp.path() / name), 1) << c.name;
    const auto paper = PaperText(h.pdf->jobs[0]);
    // Without this, an empty job and a failed extraction would agree in the comparison below.
    ASSERT_FALSE(paper.empty());
    EXPECT_EQ(PdfText(h.tmp.path() / name), paper) << c.name;
    EXPECT_NE(Shell("pdfinfo " + Quote(h.tmp.path() / name)).find(std::string(c.name) + " - Mathe 1"), std::string::npos);
    // Back on the title screen, one line tells where the printout went.
    EXPECT_NE(h.Row(17).find("Notenblick V 4.0"), std::string::npos) << c.name;
    const std::string note = " Gespeichert als " + name + " ";
    // The width is counted in cells, not in UTF-8 bytes. A note of 56 cells starts at column (80 -
    // 56) / 2 + 1 = 13.
    EXPECT_EQ(h.Row(23, (80 - static_cast<int>(testing::Cells(note))) / 2 + 1, static_cast<int>(testing::Cells(note))), note);
    EXPECT_EQ(h.Attr(23, 40), 0x2F);
  }
}

TEST(PdfPrinter, TheNoteIsShownOnceOnly) {
  PdfHarness h;
  testing::QueuePrintout(h, testing::Printout::Scale);
  h.Keys({ui::kKeyEsc, ui::kKeyEsc});  // the help box and back: the title screen drawn anew
  h.Keys({testing::AltKey('d'), ui::kKeyEnter, ui::kKeyEsc});  // into the chooser and out
  EXPECT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // Shows that something was printed; otherwise the missing note would prove nothing.
  ASSERT_EQ(h.pdf->jobs.size(), 1u);
  EXPECT_EQ(h.Row(23).find("Gespeichert"), std::string::npos) << h.Row(23);
}

TEST(PdfPrinter, UmlautsBoxLinesAndFormFeedsOnPaper) {
  NEED_POPPLER();
  testing::TempDir dir;
  printer::PdfPrinter p(dir.path(), FixedTime);
  // CP437: "Schüler Maß Größe", a box, a shade and a tab; a form feed
  // between two sheets and one at the end that adds no sheet.
  const std::string job =
      "     Sch\x81ler Ma\xE1 Gr\x94\xE1" "e \x8E\x99\x9A\r\n"
      "     \xC9\xCD\xCD\xBB \xDA\xC4\xBF \xB2\xB2\tnach Tab\r\n"
      "     \xC8\xCD\xCD\xBC \xC0\xC4\xD9\r\n\f"
      "Seite 2\r\n\f";
  // The literal is split because a hex escape takes every hex digit that follows, and the "f" of
  // "fung" is one.
  printer::PrintJob pj({"Test", "Pr\x81" "fung"});
  pj.Append(job);
  p.Print(pj);
  EXPECT_EQ(p.last().filename(), "Test-Prüfung-2026-12-22-0815.pdf");
  EXPECT_EQ(PageCount(p.last()), 2);
  const std::vector<std::vector<std::string>> expected = {
      {"     Schüler Maß Größe ÄÖÜ", "     ╔══╗ ┌─┐ ▓▓        nach Tab", "     ╚══╝ └─┘"}, {"Seite 2"}};
  EXPECT_EQ(PdfText(p.last()), expected);
  // The same hand-written text checks PaperText, which the menu test uses as its reference.
  EXPECT_EQ(PaperText(job), expected);
  // The font is embedded.
  const std::string fonts = Shell("pdffonts " + Quote(p.last()));
  EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
  // The three columns of pdffonts say embedded, subset and with a Unicode map.
  EXPECT_NE(fonts.find(" yes yes yes"), std::string::npos) << fonts;
}

TEST(PdfPrinter, FileNames) {
  const std::time_t t = FixedTime();
  struct Case {
    printer::JobTitle title;
    const char* name;
  };
  const Case cases[] = {
      {{"Auswertung", "Mathe"}, "Auswertung-Mathe-2026-12-22-0815.pdf"},
      {{"Ma\xE1stab", "Gr\x94\xE1" "e 7/8"}, "Maßstab-Größe_7_8-2026-12-22-0815.pdf"},
      {{"Deckblatt", "a\\b:c*d?e\"f<g>h|i\tj"}, "Deckblatt-a_b_c_d_e_f_g_h_i_j-2026-12-22-0815.pdf"},
      {{"Deckblatt", ".."}, "Deckblatt-_.-2026-12-22-0815.pdf"},
      {{"Auswertung", ""}, "Auswertung-2026-12-22-0815.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(printer::PdfFileName(c.title, t), c.name);
}

TEST(PdfPrinter, ASecondPrintoutInTheSameMinuteKeepsTheFirst) {
  testing::TempDir dir;
  printer::PdfPrinter p(dir.path(), FixedTime);
  printer::PrintJob first({"Auswertung", "Mathe"});
  first.Line("erste");
  printer::PrintJob second({"Auswertung", "Mathe"});
  second.Line("zweite");
  p.Print(first);
  // Read before the second print, after which last() names the other file.
  const std::string firstBytes = ReadFileBytes(p.last());
  p.Print(second);
  EXPECT_EQ(p.last(), dir.path() / "Auswertung-Mathe-2026-12-22-0815-2.pdf");
  EXPECT_EQ(ReadFileBytes(dir.path() / "Auswertung-Mathe-2026-12-22-0815.pdf"), firstBytes);
  EXPECT_NE(ReadFileBytes(p.last()), firstBytes);
}

// The error and its second line after a print that fails, and the folder's
// entries afterwards.
struct Failure {
  int code = 0;
  std::string detail;
};
// A print that goes through returns code 0 and no detail, so the callers' comparisons fail.
// Exceptions of other types pass through.
Failure PrintFails(printer::Printer& p) {
  printer::PrintJob job({"Auswertung", "Mathe"});
  for (int i = 0; i < 50; ++i) job.Line("     eine Zeile mit etwas Text, damit die Datei wächst " + std::to_string(i));
  try {
    p.Print(job);
  } catch (const RuntimeError& e) {
    return {e.code(), e.detail()};
  }
  return {};
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(PdfPrinter, AFolderThatMayNotBeWrittenIsError25AndLeavesNoFile) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / "nurlesen";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Root may write anywhere: the print runs as an ordinary user then.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The group changes first, since after setuid the process may no longer change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    printer::PdfPrinter p(folder, FixedTime);
    const Failure f = PrintFails(p);
    // The child reports by exit status alone, as its expectations would not reach the parent.
    // _exit skips the exit handlers and destructors it shares as copies with the test process.
    _exit(f.code == kErrDeviceFault && f.detail == "PDF nicht gespeichert: keine Schreibrechte im Ordner" ? 0 : 1);
  }
  const int status = testing::WaitForChild(pid, "a print as an ordinary user");
  ASSERT_TRUE(status != -1 && WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not error 25 with its words (99: could not become another user)";
  EXPECT_TRUE(Entries(folder).empty());
}

TEST(PdfPrinter, AFullDiskIsError25AndLeavesNoPartialFile) {
  testing::TempDir dir;
  printer::PdfPrinter p(dir.path(), FixedTime);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {}, previous {};
  // A write beyond the limit raises SIGXFSZ, which ends the process by default. Ignored, the write
  // fails with an error the printer can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit small = saved;
  // Only the soft limit is lowered, so it can be raised again without special rights.
  small.rlim_cur = 2000;  // the PDF is larger
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Failure f = PrintFails(p);
  // Restored before the expectations, so that neither a failing one nor a later test runs under
  // the small limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(f.code, kErrDeviceFault);
  EXPECT_EQ(f.detail, "PDF nicht gespeichert: Datentr\x84ger voll");
  EXPECT_TRUE(Entries(dir.path()).empty());
}

TEST(PdfPrinter, AMissingFolderEndsInTheErrorBoxWithItsReason) {
  PdfHarness h("weg");  // a folder that is not there
  testing::QueuePrintout(h, testing::Printout::Evaluation);
  EXPECT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(7).find("Es ist der Fehler Nr. 25 in Z."), std::string::npos) << h.Row(7);
  const std::string detail = "PDF nicht gespeichert: Ordner nicht gefunden";
  // The detail has 44 characters, so it starts at column 8 + 10 = 18.
  EXPECT_EQ(h.Row(8, (60 - 44) / 2 + 10, 44), detail);  // centred like the line above
  // The printer reports the missing folder and does not create it.
  EXPECT_FALSE(fs::exists(h.tmp.path() / "weg"));
}

}  // namespace
}  // namespace zeva
