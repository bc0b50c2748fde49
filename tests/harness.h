// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh program state on the headless device, in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/error.h"
#include "app/zeva.h"
#include "ui/device.h"
#include "ui/keys.h"
#include "ui/kit.h"
#include "printer/printer.h"

namespace zeva::core {
// Points in a failed expectation as the number they stand for (beside
// Tenths, where the test library looks for it).
inline void PrintTo(Tenths points, std::ostream* out) { *out << points.value() << " P."; }
}  // namespace zeva::core

namespace zeva::testing {

// The answers of a question box.
inline constexpr uint16_t kKeyJa = 0x246A;    // "j"
inline constexpr uint16_t kKeyNein = 0x316E;  // "n"

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("zeva-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Harness {
  Harness() {
    z.dir = tmp.path();
    // Printouts are kept in memory (printer->jobs()); a test of the file
    // sets a FilePrinter of its own.
    auto memory = std::make_unique<printer::MemoryPrinter>();
    printer = memory.get();
    z.SetPrinter(std::move(memory));
  }

  // Runs fn until the script is used up; true when it ended that way.
  bool Run(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const ui::ScriptEnd&) {
      return true;
    }
    return false;
  }

  // Text of a screen row from col, len cells, as UTF-8.
  std::string Row(int row, int col = 1, int len = -1) const { return kit.screen().RowText(row, col, len); }
  uint8_t Attr(int row, int col) const { return kit.screen().Get(row, col).attr; }
  std::string Text(int row, int col, size_t len) const { return Row(row, col, static_cast<int>(len)); }

  // Keys typed as text (ASCII and umlauts).
  void Type(std::string_view utf8) {
    for (char c : Utf8ToCp437(utf8)) dev.Push(ui::Event::Key(ui::KeyOfChar(static_cast<uint8_t>(c))));
  }
  void Keys(std::initializer_list<uint16_t> keys) { dev.PushKeys(keys); }

  TempDir tmp;
  ui::HeadlessDevice dev;
  ui::Kit kit{dev};
  Zeva z{kit};
  printer::MemoryPrinter* printer = nullptr;
};

// CI wants the window tested (ZEVA_REQUIRE_WINDOW=1): there a missing piece
// for it is a failure, not a skip.
inline bool WindowRequired() {
  const char* v = std::getenv("ZEVA_REQUIRE_WINDOW");
  return v && std::string(v) == "1";
}

// Copies the shipped settings file into the harness's folder.
inline void ShipSettings(Harness& h) {
  std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT",
                             h.tmp.path() / "NUTZER40.DAT");
}

// The run-time error code fn ends with, 0 when it ends otherwise.
inline int ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const RuntimeError& e) {
    return e.code();
  }
  return 0;
}

// The first framed window (double lines, as every box of the program has)
// on the screen that is not whole inside columns 1 to 80 and rows 1 to
// lastRow, with its shadow of two columns: "the box at row 12, column 8: …";
// empty when every one is whole. Text written past a box's frame breaks the
// frame and counts as a cut too.
inline std::string CutBox(const ui::Screen& screen, int lastRow = 24) {
  constexpr uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC, kSide = 0xBA;
  const auto at = [&](int row, int col) { return "the box at row " + std::to_string(row) + ", column " + std::to_string(col) + ": "; };
  for (int r = 1; r <= screen.rows(); ++r)
    for (int c = 1; c <= screen.cols(); ++c) {
      if (screen.Get(r, c).ch != kTopLeft) continue;
      int right = c + 1;
      while (right <= screen.cols() && screen.Get(r, right).ch != kTopRight) ++right;
      if (right > screen.cols()) return at(r, c) + "no right corner within the columns";
      if (right + 2 > 80) return at(r, c) + "its shadow runs past column 80";
      int bottom = r + 1;
      for (; bottom <= screen.rows() && screen.Get(bottom, c).ch != kBottomLeft; ++bottom)
        if (screen.Get(bottom, c).ch != kSide || screen.Get(bottom, right).ch != kSide)
          return at(r, c) + "its frame is broken in row " + std::to_string(bottom);
      if (bottom > lastRow) return at(r, c) + "it ends below row " + std::to_string(lastRow);
      if (screen.Get(bottom, right).ch != kBottomRight) return at(r, c) + "no bottom right corner";
    }
  return {};
}

// The text inside the box whose top row holds title: its lines trimmed and
// joined by blanks, as UTF-8.
inline std::string BoxText(const ui::Screen& screen, std::string_view title) {
  for (int r = 1; r <= screen.rows(); ++r) {
    if (screen.RowText(r, 1, -1).find(title) == std::string::npos) continue;
    int left = 1;
    while (left <= screen.cols() && screen.Get(r, left).ch != 0xC9) ++left;
    int right = left + 1;
    while (right <= screen.cols() && screen.Get(r, right).ch != 0xBB) ++right;
    std::string text;
    for (int b = r + 1; b <= screen.rows() && screen.Get(b, left).ch == 0xBA; ++b) {
      std::string line = screen.RowText(b, left + 1, right - left - 1);
      line.erase(0, line.find_first_not_of(' '));
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) text += (text.empty() ? "" : " ") + line;
    }
    return text;
  }
  return {};
}

// The width in cells of a UTF-8 text.
inline size_t Cells(std::string_view utf8) { return Utf8ToCp437(utf8).size(); }

}  // namespace zeva::testing
