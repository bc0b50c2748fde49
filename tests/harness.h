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

namespace zeva {
// Points in a failed expectation as the number they stand for.
inline void PrintTo(Tenths points, std::ostream* out) { *out << points.value() << " P."; }
}  // namespace zeva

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
  std::string Row(int row, int col = 1, int len = 80) const { return kit.screen().RowText(row, col, len); }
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

// The width in cells of a UTF-8 text.
inline size_t Cells(std::string_view utf8) { return Utf8ToCp437(utf8).size(); }

}  // namespace zeva::testing
