// SPDX-License-Identifier: GPL-3.0-or-later
// Keys that walk the program's menu the way a user does, from the title
// screen: choosing an item, entering the basic data and students.
#pragma once

#include <string>
#include <vector>

#include "every_folder.h"
#include "harness.h"
#include "ui/keys.h"

namespace zeva::testing {

// Item `item` of menu title `title` (both from 1), from the title screen,
// where the list of the first title is open.
inline void ChooseItem(Harness& h, int title, int item) {
  for (int i = 1; i < title; ++i) h.Keys({ui::kKeyRight});
  for (int i = 1; i < item; ++i) h.Keys({ui::kKeyDown});
  h.Keys({ui::kKeyEnter});
}

// "Eingabe / Grundgrößen": the test's name, the number of tasks, the bonus
// points as typed ("2,5") and each task's maximum, then "Alles O.K."; back
// at the title. The other fields keep what they hold.
inline void EnterBasicData(Harness& h, const std::string& name, const std::vector<std::string>& maxima,
                           const std::string& bonus) {
  ChooseItem(h, 1, 1);
  h.Keys({ui::kKeyHome});
  for (int i = 0; i < 20; ++i) h.Keys({ui::kKeyDel});
  h.Type(name);
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  h.Type(std::to_string(maxima.size()));
  h.Keys({ui::kKeyEnter});
  h.Type(bonus);
  h.Keys({ui::kKeyEnter});
  for (const std::string& m : maxima) {
    h.Type(m);
    h.Keys({ui::kKeyEnter});
  }
  h.Type("a");  // "Alles O.K."
}

inline void EnterBasicData(Harness& h, const std::string& name, const std::vector<std::string>& maxima,
                           int bonus = 0) {
  EnterBasicData(h, name, maxima, std::to_string(bonus));
}

// "Eingabe / Neueingabe eines Schülers": one student with the points typed
// as given into the columns, then "zum Hauptmenü" (unless toMenu is false:
// then the check window stays).
inline void EnterStudent(Harness& h, const std::string& first, const std::vector<std::string>& points,
                         bool toMenu = true) {
  ChooseItem(h, 1, 3);
  h.Type(first);
  h.Keys({ui::kKeyEnter});
  h.Type("X");
  h.Keys({ui::kKeyEnter});
  for (const std::string& p : points) {
    h.Type(p);
    h.Keys({ui::kKeyEnter});
  }
  if (toMenu) h.Type("b");  // "zum Hauptmenü"
}

}  // namespace zeva::testing
