// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation entry and the two chart screens: the grade distribution
// (item 1) and the per-task statistics (item 2).
#pragma once

#include "evaluation/layer.h"
#include "core/results.h"
#include "app/zeva.h"

namespace zeva::evaluation {

// A screen of the menu "Auswertung", given the results of the test.
using EvaluationScreen = void (*)(Zeva& z, const Results& results);

// An item of the menu "Auswertung": refuses a test without basic data or
// without students, clears the text screen in blue on grey and shows the
// item's screen. Returns to continue at the title screen.
void Evaluate(Zeva& z, EvaluationScreen screen);

// Item 1: grade counts, mean, shares, verdicts, bar chart and gauge; waits
// for a key.
void GradeDistribution(Zeva& z, const Results& results);

// Item 2: points per task and for the whole test, the task chart and the
// gauge of the points given; waits for a key.
void TaskStatistics(Zeva& z, const Results& results);

// The texts of the two verdicts.
const char* AverageVerdict(double average);
const char* ShareVerdict(double share);

}  // namespace zeva::evaluation
