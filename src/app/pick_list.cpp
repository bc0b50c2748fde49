// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pick_list.h"

#include <algorithm>
#include <cstdint>

#include "ui/kit.h"

namespace zeva::app {

int PickFromList(Zeva& z, int row, int col, std::string_view title, std::span<const std::string> list, int width) {
  ui::Kit& kit = z.kit;
  width = std::max(width, 30);
  const int w = width + 10;
  kit.DlgBegin(row, col, 16, w, title, -1);
  kit.ListHeight = 8;
  int chosen = 0;
  kit.DlgList(1, 2, " ", 2, 4, width, list, chosen);
  kit.DlgButton(12, w / 2 - 11, "   ^Ok   ");
  kit.DlgButton(12, w / 2 + 1, " ^Abbruch ");
  for (;;) {
    const int item = kit.DlgRun();
    const uint16_t key = kit.LastKey();
    if (key == ui::kKeyEnter && item == 3) break;
    if (key == ui::kKeyEnter && (item == 2 || item == 1)) {
      kit.DlgEnd();
      return chosen;
    }
    if (key == ui::kKeyEsc) break;
  }
  kit.DlgEnd();
  return 0;
}

}  // namespace zeva::app
