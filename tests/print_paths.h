// SPDX-License-Identifier: GPL-3.0-or-later
// The three printouts reached from the title screen with keys: the test file
// read in through Dateiverwaltung, then the printout's menu item.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/cp437.h"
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

}  // namespace zeva::testing
