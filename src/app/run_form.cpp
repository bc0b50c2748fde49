// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_form.h"

#include "ui/kit.h"

namespace zeva::app {

void RunForm(Zeva& z, int done) {
  ui::Kit& kit = z.kit;
  kit.DlgDone = done;
  for (;;) {
    const int position = kit.DlgRun();
    const uint16_t key = kit.LastKey();
    if (key == ui::kKeyEsc) break;
    if (key == ui::kKeyEnter && position == done) break;
  }
  kit.DlgEnd();
}

}  // namespace zeva::app
