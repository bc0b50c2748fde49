// SPDX-License-Identifier: GPL-3.0-or-later
// The help box of the menu items and the tips pages.
#pragma once

#include <string>

#include "shell/layer.h"
#include "app/zeva.h"

namespace zeva::shell {

// Shows the explanation of the highlighted menu item and waits for a key.
void HelpBox(Zeva& z);

// The three tips pages, one after the other.
void Tips(Zeva& z);

}  // namespace zeva::shell
