// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing, confirming and viewing the active grading scale.
#pragma once

#include "scales/layer.h"
#include "app/zeva.h"

namespace zeva::scales {

void ScaleChooser(Zeva& z);
void ScaleCheck(Zeva& z);
void ScaleView(Zeva& z);

}  // namespace zeva::scales
