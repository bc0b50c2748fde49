// SPDX-License-Identifier: GPL-3.0-or-later
// The loop that runs a data-entry form until the user leaves it.
#pragma once

#include "app/layer.h"
#include "app/zeva.h"
#include "ui/kit.h"

namespace zeva::app {

// Runs the dialog begun last until Esc (or its close box), or Enter on the
// input position done (the last one of the form); then closes it.
void RunForm(Zeva& z, int done = ui::kFormDone);

}  // namespace zeva::app
