// SPDX-License-Identifier: GPL-3.0-or-later
// Evaluation item 7: the analysis of the good, middle and weak students.
#pragma once

#include "evaluation/layer.h"
#include "core/results.h"
#include "app/zeva.h"

namespace zeva::evaluation {

// The verdict on a column of the good group: its whole percentage against
// the group's overall percentage.
const char* GoodVerdict(double taskValue, double groupPercent);

// The three screens (good, middle, weak) in the graphics mode, each with its
// rows and the task chart of the group's shares and closed by a key.
// Returns to continue at the title screen.
void GroupAnalysis(Zeva& z, const Results& results);

}  // namespace zeva::evaluation
