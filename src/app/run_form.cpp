// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_form.h"

#include "ui/kit.h"

namespace zeva::app {

void RunForm(Zeva& z, int done) { z.kit.RunForm(done); }

}  // namespace zeva::app
