// SPDX-License-Identifier: GPL-3.0-or-later
// The pick-list dialog of the entry and file screens.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/layer.h"
#include "app/zeva.h"

namespace zeva::app {

// The pick-list dialog with Ok and Abbruch; the chosen entry (1 = first
// line) or 0 for cancel. The list ends at its first empty entry.
int PickFromList(Zeva& z, int row, int col, std::string_view title, std::span<const std::string> list, int width);

}  // namespace zeva::app
