// SPDX-License-Identifier: GPL-3.0-or-later
// The 3-D bar chart of the per-task shares.
#pragma once

#include <array>

#include "evaluation/layer.h"
#include "ui/screen.h"

namespace zeva::evaluation {

// The shares in percent of the twelve bars, index 1..12 (0 unused).
using TaskBars = std::array<double, 13>;

// Draws the twelve bars in the right half of the graphics screen, with the
// 100 % and 50 % lines and the task numbers.
void TaskChart(ui::Screen& s, const TaskBars& shares);

}  // namespace zeva::evaluation
