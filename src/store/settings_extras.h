// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings file holds beyond its 22 described lines: the model of
// Notenpunkte (its name and 15 limits) and the school's rule for tendency
// grades. Written as a block after line 22, where a reader of the described
// file has stopped:
//
//   ZEVA-Zusatzdaten 1
//   notenpunkte-name Oberstufe (Punkte)
//   notenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 33 27 20
//   tendenz anteil 3 gewicht 333   (the upper and lower third; or: tendenz punkte 20 gewicht 250,
//                                   two points; the weight in thousandths of a grade)
//   verschluesselung age           (the folder's test files are encrypted with a password;
//                                   the password itself is never stored)
//   sperre 10                      (after 10 minutes without input the screen is covered and
//                                   the password asked again)
//   loeschfrist nrw                (the deletion period: nrw, hessen or monate 24)
//
// Lines of other words are kept and written back. Settings that hold the
// shipped points model and no tendency rule write no block, so such a file
// stays byte for byte as described.
#pragma once

#include <string>
#include <vector>

#include "store/layer.h"
#include "core/deletion.h"
#include "core/grading.h"

namespace zeva::store {

inline constexpr const char* kStandardPointsModelName = "Notenpunkte";

struct SettingsExtras {
  std::string PointsModelName = kStandardPointsModelName;
  PointsKey PointsLimits = kStandardPointsKey;
  TendencyRule Tendency;
  bool Encrypted = false;
  int LockMinutes = 0;  // 0: no idle lock
  DeletionPeriod Deletion;
  std::vector<std::string> Unknown;

  bool Empty() const {
    return PointsModelName == kStandardPointsModelName && PointsLimits == kStandardPointsKey &&
           Tendency == TendencyRule{} && !Encrypted && LockMinutes == 0 &&
           Deletion == DeletionPeriod{} &&
           Unknown.empty();
  }
  bool operator==(const SettingsExtras&) const = default;
};

// The block's bytes (CR LF lines), or "" when there is nothing beyond the
// shipped values.
std::string SettingsExtrasBytes(const SettingsExtras& extras);

// Reads the lines from index first on (after the 22 described ones). No
// line there, or a first line that is not the marker: the shipped values.
// Run-time errors: 13 for a known word whose values are not numbers or not
// its words, 6 for a limit above 999 or a weight other than 250, 300, 333,
// 9 for a number of limits other than 15 or a part other than 2..10.
SettingsExtras ParseSettingsExtras(const std::vector<std::string>& lines, size_t first);

}  // namespace zeva::store
