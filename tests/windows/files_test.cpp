// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows parts of files and printing, run under Wine: atomic writes
// by a rename of the held temporary file, names in UTF-16, ZEVA.PRN and the PDF files from the
// title screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/path_text.h"
#include "harness.h"
#include "menu_path.h"
#include "print_paths.h"
#include "printer/pdf_printer.h"
#include "printer/printer_choice.h"
#include "printer/system_printer.h"
#include "printer/printer.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

std::vector<std::wstring> Entries(const fs::path& dir) {
  std::vector<std::wstring> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

int CodeOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RuntimeError& e) {
    return e.code();
  }
  return 0;
}

TEST(WindowsFiles, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
  testing::TempDir dir;
  const fs::path p = dir.path() / PathOfUtf8("Prüfung ß.seq");
  WriteFileAtomic(p, "alt");
  WriteFileAtomic(p, std::string("neu\r\n\x1A", 6));
  EXPECT_EQ(ReadFileBytes(p), std::string("neu\r\n\x1A", 6));
  // The name reaches Windows as UTF-16 of its UTF-8 text.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::wstring>{L"Pr\u00FCfung \u00DF.seq"});
  EXPECT_NE(GetFileAttributesW((dir.path() / L"Pr\u00FCfung \u00DF.seq").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A name typed with an umlaut (CP437 on the screen) is saved under its
// Unicode name and opens again from the list, whatever code page the C
// library has: no narrow conversion of the typed name on the way.
TEST(WindowsFiles, ANameWithAnUmlautIsSavedAndOpensAgain) {
  testing::Harness h;
  testing::SettingsAndTest(h);
  testing::ChooseItem(h, 4, 1);
  h.Keys({ui::kKeyEnter});  // MATHE.SEQ
  testing::ChooseItem(h, 4, 2);
  h.Type("Prüfung");
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});  // the name, "Weiter..."
  testing::ChooseItem(h, 4, 1);
  h.Keys({ui::kKeyDown, ui::kKeyEnter});  // the second entry: Prüfung.seq
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  const fs::path saved = h.tmp.path() / L"Pr\u00FCfung.seq";
  EXPECT_EQ(ReadFileBytes(saved), ReadFileBytes(h.tmp.path() / "MATHE.SEQ"));
  EXPECT_EQ(h.z.KeptFile, saved);
  const std::vector<std::wstring> names = Entries(h.tmp.path());
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::wstring& n) { return n.starts_with(L"Pr"); }), 1)
      << "saved under a second name";
}

TEST(WindowsFiles, ReadOnlyMissingFolderAndMissingFileAreTheirErrors) {
  testing::TempDir dir;
  const fs::path p = dir.path() / "fest.seq";
  WriteFileAtomic(p, "bleibt");
  ASSERT_TRUE(SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(CodeOf([&] { WriteFileAtomic(p, "neu"); }), ErrnoToCode(EACCES));
  SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileBytes(p), "bleibt");
  EXPECT_EQ(CodeOf([&] { WriteFileAtomic(dir.path() / "fehlt" / "x.seq", "x"); }), ErrnoToCode(ENOTDIR));
  EXPECT_EQ(CodeOf([&] { ReadFileBytes(dir.path() / "nicht.seq"); }), kErrFileNotFound);
  // A folder in the file's place is refused, and a device is no file.
  EXPECT_NE(CodeOf([&] { ReadFileBytes(dir.path()); }), 0);
  std::string out;
  EXPECT_EQ(ReadWholeFile("NUL", out), kNotARegularFile);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::wstring>{L"fest.seq"});
}

TEST(WindowsFiles, APrintoutFromTheTitleScreenIsAppendedToZevaPrn) {
  testing::Harness h;
  h.z.SetPrinter(std::make_unique<printer::FilePrinter>(h.tmp.path()));
  testing::SettingsAndTest(h);
  testing::QueuePrintout(h, testing::Printout::Scale);
  testing::QueuePrintout(h, testing::Printout::Scale);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // The same job on the memory printer, for the bytes.
  testing::Harness m;
  testing::SettingsAndTest(m);
  testing::QueuePrintout(m, testing::Printout::Scale);
  ASSERT_TRUE(m.Run([&] { RunZeva(m.z); }));
  ASSERT_EQ(m.printer->jobs().size(), 1u);
  EXPECT_EQ(ReadFileBytes(h.tmp.path() / "ZEVA.PRN"), m.printer->jobs()[0] + m.printer->jobs()[0]);
}

TEST(WindowsFiles, EachPdfPrintoutIsANewFileOfItsOwn) {
  testing::TempDir dir;
  printer::PdfPrinter p(dir.path(), [] { return std::time_t{1798000000}; });
  printer::PrintJob job({"Test", "Pr\x81" "fung"});
  job.Line("Sch\x81ler");
  p.Print(job);
  const fs::path first = p.last();
  p.Print(job);
  const fs::path second = p.last();
  ASSERT_NE(first, second);
  EXPECT_EQ(Utf8OfPath(first.filename()).substr(0, 14), "Test-Prüfung-");
  EXPECT_EQ(Utf8OfPath(second.filename()).substr(Utf8OfPath(second.filename()).size() - 6), "-2.pdf");
  const std::string pdf = ReadFileBytes(first);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("(Sch\xFCler) Tj"), std::string::npos);
  EXPECT_EQ(Entries(dir.path()).size(), 2u) << "a temporary file stayed";
}

// The spooler's failures are error 25 with their words. Wine has no printer
// of its own (only those of a CUPS server it finds): without a default
// printer, printouts go to PDF files.
TEST(WindowsPrinting, TheSpoolerFailsInWordsAndWithoutADefaultPrinterPdfIsChosen) {
  struct Case {
    std::string queue;
    std::string words;
  };
  std::vector<Case> cases = {{"ZevaGibtEsNicht", "Drucker \xAF" "ZevaGibtEsNicht\xAE nicht gefunden"}};
  if (printer::SystemDefaultDestination().empty()) {
    EXPECT_EQ(printer::DefaultChoice().kind, printer::PrinterChoice::Kind::Pdf);
    cases.push_back({"", "Kein Standarddrucker eingerichtet"});
  } else {
    EXPECT_EQ(printer::DefaultChoice().kind, printer::PrinterChoice::Kind::System);
  }
  for (const Case& c : cases) {
    const std::unique_ptr<printer::Printer> p = printer::MakeSystemPrinter(c.queue);
    try {
      p->Print(printer::PrintJob({"Test", ""}));
      ADD_FAILURE() << "printed on a printer that is not there: " << c.queue;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kErrDeviceFault);
      EXPECT_NE(e.detail().find(c.words), std::string::npos) << e.detail();
    }
  }
}

}  // namespace
}  // namespace zeva
