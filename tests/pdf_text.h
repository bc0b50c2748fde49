// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of a PDF as text, for the tests that read printouts back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "every_folder.h"
#include "run_program.h"

namespace zeva::testing {

// The text of a PDF as pdftotext gives it in fixed-pitch layout at the
// page's column width, the left margin's 9 columns taken off.
inline std::vector<std::vector<std::string>> PdfText(const std::filesystem::path& pdf) {
  const std::string text = Shell("pdftotext -layout -fixed 6.0241 -enc UTF-8 '" + pdf.string() + "' - 2>/dev/null");
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  auto endLine = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) {
      EXPECT_EQ(line.substr(0, 9), std::string(9, ' ')) << "text in the left margin: " << line;
      line.erase(0, std::min<size_t>(9, line.size()));
    }
    pages.back().push_back(line);
    line.clear();
  };
  for (char c : text) {
    if (c == '\n') endLine();
    else if (c == '\f') {
      if (!line.empty()) endLine();
      pages.emplace_back();
    } else line += c;
  }
  if (!line.empty()) endLine();
  for (auto& p : pages) {
    while (!p.empty() && p.back().empty()) p.pop_back();
    while (!p.empty() && p.front().empty()) p.erase(p.begin());
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

}  // namespace zeva::testing
