// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a test can be evaluated: the one rule that the menu's evaluations,
// its table export and the command line's commands all ask.
#pragma once

#include "core/layer.h"
#include "core/exam.h"

namespace zeva::core {

// What a use of the results needs: a table of them (the CSV) only the basic
// data; an evaluation (the screens, the printouts, the slips) students too,
// and at least one who wrote the test.
enum class Need { Table, Evaluation };

// The first thing the test lacks for that use, in this order.
enum class Missing { Nothing, BasicData, Students, Points };

Missing WhatIsMissing(const Exam& exam, Need need);

}  // namespace zeva::core
