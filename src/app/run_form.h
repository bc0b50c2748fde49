// SPDX-License-Identifier: GPL-3.0-or-later
// The loop that runs a data-entry form until the user leaves it.
#pragma once

#include "app/zeva.h"

namespace zeva {

// Runs the dialog begun last until Esc (or its close box), or Enter on its
// last input position; then closes it.
void RunForm(Zeva& z);

}  // namespace zeva
