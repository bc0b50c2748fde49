// SPDX-License-Identifier: GPL-3.0-or-later
// ZEVA's own PDF pages (the printouts' PDF where there is no cairo), read
// back with poppler's tools.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "harness.h"
#include "printer/text_pdf.h"
#include "pdf_text.h"
#include "run_program.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

using testing::PdfText;
using testing::Shell;

// Renders jobs of code page 437 bytes through printer::TextPdf into a PDF on disk, then has
// poppler's tools read it back, so the checks cover what a PDF reader sees and not the raw bytes.
// Text is compared as a list of sheets, each a list of lines. Without pdftotext or pdfinfo the
// tests are skipped, not failed.
class TextPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v pdftotext").empty() || Shell("command -v pdfinfo").empty())
      GTEST_SKIP() << "pdftotext/pdfinfo missing: install poppler-utils";
  }
  fs::path Write(const std::string& job, const printer::JobTitle& title) {
    const fs::path p = dir_.path() / "out.pdf";
    WriteFileAtomic(p, printer::TextPdf(job, title));
    return p;
  }
  testing::TempDir dir_;
};

TEST_F(TextPdfTest, UmlautsLineDrawingTabsAndSheetsInCourier) {
  // Literals are split after \xE1 because a hex escape takes in every hex digit that follows, here
  // the e. Parentheses and backslash are in the job because they delimit and escape PDF strings.
  // The final form feed must not add an empty third sheet.
  const std::string job =
      "     Sch\x81ler Ma\xE1 Gr\x94\xE1" "e \x8E\x99\x9A (1\\2)\r\n"
      "     \xC9\xCD\xCD\xBB \xDA\xC4\xBF \xB2\xB2\tnach Tab\r\n"
      "     \xC8\xCD\xCD\xBC \xC0\xC4\xD9\r\n\f"
      "Seite 2\r\n\f";
  const fs::path pdf = Write(job, {"Test", "Pr\x81" "fung"});
  const std::vector<std::vector<std::string>> expected = {
      {"     Schüler Maß Größe ÄÖÜ (1\\2)", "     +==+ +-+ ##        nach Tab", "     +==+ +-+"}, {"Seite 2"}};
  EXPECT_EQ(PdfText(pdf), expected);
  const std::string info = Shell("pdfinfo '" + pdf.string() + "'");
  EXPECT_NE(info.find("Title:           Test - Prüfung"), std::string::npos) << info;
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  EXPECT_NE(Shell("pdffonts '" + pdf.string() + "'").find("Courier"), std::string::npos);
}

TEST_F(TextPdfTest, EightyColumnsFillALineAndTheSixtyFifthLineStartsASheet) {
  std::string job;
  // The closing X marks column 80, so a clipped or wrapped line would show.
  const std::string full = "1234567890123456789012345678901234567890123456789012345678901234567890123456789X";
  for (int i = 1; i <= 65; ++i) job += (i == 1 ? full : "Zeile " + std::to_string(i)) + "\r\n";
  const std::vector<std::vector<std::string>> pages = PdfText(Write(job, {"Auswertung", ""}));
  // Stops here on a wrong count, since pages[0] and pages[1] are indexed below.
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].front(), full);
  EXPECT_EQ(pages[0].back(), "Zeile 64");
  EXPECT_EQ(pages[1], std::vector<std::string>{"Zeile 65"});
}

}  // namespace
}  // namespace zeva
