// SPDX-License-Identifier: GPL-3.0-or-later
// The page of a printout as a typewriter printer lays it out.
#include <algorithm>
#include <array>

#include "base/cp437.h"
#include "printer/pdf_page.h"

namespace zeva::printer {

namespace {

class Layout {
 public:
  void Byte(uint8_t b) {
    switch (b) {
      case '\r':
        col_ = 0;
        break;
      case '\n':
        EndLine();
        break;
      case '\f':
        if (!Blank(line_)) EndLine();
        // A sheet that has just been filled is out already.
        if (!(page_.empty() && filled_)) EndPage();
        filled_ = false;
        break;
      case '\t':
        col_ = std::min(kColumns, (col_ / kTabWidth + 1) * kTabWidth);
        break;
      case '\b':
        if (col_ > 0) --col_;
        break;
      default:
        if (col_ >= kColumns) EndLine();  // the printer wraps the line
        line_[static_cast<size_t>(col_++)] = b;
        break;
    }
  }

  std::vector<Page> Finish() {
    if (!Blank(line_)) EndLine();
    bool text = false;
    for (const std::string& l : page_) text = text || !l.empty();
    if (text || pages_.empty()) pages_.push_back(std::move(page_));
    return std::move(pages_);
  }

 private:
  using Line = std::array<uint8_t, kColumns>;
  static Line Empty() {
    Line l;
    l.fill(' ');
    return l;
  }
  static bool Blank(const Line& l) {
    for (uint8_t c : l)
      if (c != ' ' && c != 0) return false;
    return true;
  }

  void EndLine() {
    size_t n = line_.size();
    while (n > 0 && (line_[n - 1] == ' ' || line_[n - 1] == 0)) --n;
    page_.push_back(Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(line_.data()), n)));
    line_ = Empty();
    col_ = 0;
    filled_ = false;
    if (static_cast<int>(page_.size()) == kLinesPerPage) {
      EndPage();
      filled_ = true;
    }
  }
  void EndPage() {
    pages_.push_back(std::move(page_));
    page_.clear();
  }

  Line line_ = Empty();
  int col_ = 0;
  bool filled_ = false;  // the last sheet ended because it was full
  Page page_;
  std::vector<Page> pages_;
};

}  // namespace

std::vector<Page> LayOut(std::string_view cp437) {
  Layout layout;
  for (char c : cp437) layout.Byte(static_cast<uint8_t>(c));
  return layout.Finish();
}

std::string TitleText(const JobTitle& title) {
  std::string text = Cp437ToUtf8(Printable(title.printout));
  if (!title.test.empty()) text += " - " + Cp437ToUtf8(Printable(title.test));
  return text;
}

}  // namespace zeva::printer
