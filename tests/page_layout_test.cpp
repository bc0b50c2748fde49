// SPDX-License-Identifier: GPL-3.0-or-later
// The sheets of a printout as a typewriter printer lays them out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "every_folder.h"
#include "printer/pdf_page.h"

namespace zeva {
namespace {

using printer::LayOut;
using Pages = std::vector<printer::Page>;

// Numbers run from 1 and each line ends in CR LF, so Lines(64, "z") fills 64 lines and leaves none
// open: what a case appends, a form feed or empty lines, comes after a finished line.
std::string Lines(int n, const std::string& text) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += text + std::to_string(i) + "\r\n";
  return s;
}

// The sheet expected for a stretch of Lines: the same numbering, both ends included, without line
// ends. Numbered(1, 64, "z") holds z1 to z64.
printer::Page Numbered(int from, int to, const std::string& text) {
  printer::Page p;
  for (int i = from; i <= to; ++i) p.push_back(text + std::to_string(i));
  return p;
}

TEST(PageLayout, Cases) {
  struct Case {
    const char* what;
    std::string job;
    Pages pages;
  };
  // One line filled to its last column; with "yz" behind it the job has 82 columns, which break
  // into 80 and 2.
  const std::string eighty(80, 'x');
  // In pages the outer braces hold the sheets and the inner ones their lines, so {{}} is one sheet
  // without lines, not a printout without sheets.
  const Case cases[] = {
      {"tab stops every 8", "a\tb\r\nabcdefgh\tc\r\n\td\r\n", {{"a       b", "abcdefgh        c", "        d"}}},
      {"empty lines count, trailing blanks go", "\r\n\r\n  x  \r\n", {{"", "", "  x"}}},
      {"a lone LF ends a line too", "a\nb\r\n", {{"a", "b"}}},
      {"a lone CR prints over the line", "abc\rX\r\n", {{"Xbc"}}},
      {"CP437 decoded", "\x81\x84\x94\xE1 \xC9\xCD\xBB \xB2\r\n", {{"üäöß ╔═╗ ▓"}}},
      {"a form feed ends the sheet; none left empty at the end", "a\r\n\fb\r\n\f", {{"a"}, {"b"}}},
      {"text before a form feed stays on its sheet", "a\r\nb\f", {{"a", "b"}}},
      {"two form feeds: an empty sheet between", "a\r\n\f\fb\r\n", {{"a"}, {}, {"b"}}},
      {"line 65 starts a new sheet", Lines(65, "z"), {Numbered(1, 64, "z"), {"z65"}}},
      {"a full sheet then a form feed: no empty sheet", Lines(64, "z") + "\f", {Numbered(1, 64, "z")}},
      {"empty lines after a full sheet make no sheet", Lines(64, "z") + "\r\n\r\n", {Numbered(1, 64, "z")}},
      {"a line of 81 columns goes on in the next", eighty + "yz\r\n", {{eighty, "yz"}}},
      {"exactly 80 columns is one line", eighty + "\r\n", {{eighty}}},
      {"a tab past the last stop", std::string(78, 'a') + "\tb\r\n", {{std::string(78, 'a'), "b"}}},
      {"nothing at all is one empty sheet", "", {{}}},
      {"a last line without its end", "a\r\nb", {{"a", "b"}}},
  };
  // EXPECT, not ASSERT: a failing case is named by its text and the others still run.
  for (const Case& c : cases) EXPECT_EQ(LayOut(c.job), c.pages) << c.what;
}

}  // namespace
}  // namespace zeva
