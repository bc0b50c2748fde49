// SPDX-License-Identifier: GPL-3.0-or-later
// The three printouts reached from the title screen with keys: the test file
// read in through Dateiverwaltung, then the printout's menu item.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/fileio.h"
#include "harness.h"

namespace zeva::testing {

inline const std::filesystem::path kThreeColumns =
    std::filesystem::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq";

inline uint16_t AltKey(char letter) {
  return static_cast<uint16_t>(ui::KeyScan(ui::KeyOfChar(static_cast<uint8_t>(letter))) << 8);
}

// The shipped settings and the test "Mathe 1" in the harness's folder.
inline void SettingsAndTest(Harness& h) {
  ShipSettings(h);
  std::filesystem::copy_file(kThreeColumns, h.tmp.path() / "MATHE.SEQ");
}

enum class Printout { Evaluation, Cover, Scale };

struct PrintoutCase {
  Printout printout;
  const char* name;  // the file name's first part
};

inline const std::vector<PrintoutCase> kPrintouts = {
    {Printout::Evaluation, "Auswertung"},
    {Printout::Cover, "Deckblatt"},
    {Printout::Scale, "Maßstab"},
};

// Queues the keys that read MATHE.SEQ and print the printout; the script
// ends on the title screen that follows.
inline void QueuePrintout(Harness& h, Printout p) {
  h.Keys({AltKey('d'), ui::kKeyEnter, ui::kKeyEnter});  // Dateiverwaltung, Einlesen, the file
  switch (p) {
    case Printout::Evaluation:
      h.Keys({AltKey('a')});
      h.Type("8");
      h.Keys({ui::kKeyEnter});  // no absent students
      h.Type("o");
      break;
    case Printout::Cover:
      h.Keys({AltKey('a')});
      h.Type("9");
      h.Type("Mathematik");
      h.Keys({ui::kKeyEsc});  // the form ends, the sheet is printed
      break;
    case Printout::Scale:
      h.Keys({AltKey('m')});
      h.Type("b");  // Betrachten
      h.Type("m");  // Maßstab drucken
      break;
  }
}

// A test file and a settings file whose texts hold escape sequences, a bell,
// a tab, a form feed and DEL, as a hostile or broken file may.
inline constexpr char kHostileTest[] = "Ma\x1b[2Jthe 1";
inline void HostileFiles(Harness& h) {
  std::string test = ReadFileBytes(kThreeColumns);
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = test.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    test.replace(at, from.size(), to);
  };
  replace("Mathe 1\r\n", std::string(kHostileTest) + "\r\n");
  replace("Bruchrechnung", "Bruch\x9b" "31m\x07rechnung");
  replace("7b", "7\tb");
  replace("Anna", "An\x1b]0;weg\x07na");
  replace("M\x81ller", "M\x81l\x0cler\x7f");
  std::ofstream(h.tmp.path() / "MATHE.SEQ", std::ios::binary) << test;
  std::string settings = ReadFileBytes(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT");
  ASSERT_EQ(settings.substr(0, 6), "\r\n\r\n\r\n");
  settings = "Schule\x1b" "E\x1b(0\r\nWeg\x1b[5i 1\r\n\x0e" "12345 Ort\x1b" "c\r\n" + settings.substr(6);
  std::ofstream(h.tmp.path() / "NUTZER40.DAT", std::ios::binary) << settings;
}

}  // namespace zeva::testing
