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
  // Enter (a click, a hot letter) on any position ends the dialog, as Esc
  // does; on the list or Ok it takes the entry, on Abbruch it does not.
  constexpr int kCancel = 3;
  const ui::Kit::DialogEnd end =
      kit.RunDialog(0, [](int, uint16_t key) { return key == ui::kKeyEnter || key == ui::kKeyEsc; });
  return end.key == ui::kKeyEnter && end.position != kCancel ? chosen : 0;
}

}  // namespace zeva::app
