// SPDX-License-Identifier: GPL-3.0-or-later
// Entry of the basic data of a test: texts, tasks, maximum points, check box.
#pragma once

#include "entry/layer.h"
#include "app/zeva.h"

namespace zeva::entry {

// The whole sequence behind "Grundgrößen".
void BasicData(Zeva& z);

}  // namespace zeva::entry
