// SPDX-License-Identifier: GPL-3.0-or-later
// The editor of an own scale: overwrites one of the three scale models with
// a name and five limits, or the Notenpunkte model with a name and 15
// limits, and saves the settings file at once.
#pragma once

#include "scales/layer.h"
#include "app/zeva.h"

namespace zeva::scales {

// Asks which model to change (over the chooser's screen), edits it and
// writes the settings. True to show the chooser again, false for the title
// screen ("m" at the question).
bool OwnScale(Zeva& z);

// The editor dialog for model modelNo (1..3, 4 for Notenpunkte). The edited values are taken
// over whichever key ends the dialog, then the settings file is written.
// The active scale stays as it is.
void ScaleEditor(Zeva& z, int modelNo);

}  // namespace zeva::scales
