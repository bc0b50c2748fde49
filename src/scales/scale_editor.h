// SPDX-License-Identifier: GPL-3.0-or-later
// The editor of an own scale: overwrites one of the three scale models with
// a name and five limits and saves the settings file at once.
#pragma once

#include "app/zeva.h"

namespace zeva {

// Asks which model to change (over the chooser's screen), edits it and
// writes the settings. True to show the chooser again, false for the title
// screen ("m" at the question).
bool OwnScale(Zeva& z);

// The editor dialog for model modelNo (1..3). The edited values are taken
// over whichever key ends the dialog, then the settings file is written.
// The active scale stays as it is.
void ScaleEditor(Zeva& z, int modelNo);

}  // namespace zeva
