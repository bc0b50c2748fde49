// SPDX-License-Identifier: GPL-3.0-or-later
#include "scales/scale_editor.h"

#include <array>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "store/settings.h"
#include "app/draft.h"
#include "app/messages.h"
#include "app/run_form.h"
#include "ui/kit.h"

namespace zeva {

namespace {

using ui::Cp;

constexpr int kLimitLength = 3;

// The question for the model over the lower part of the chooser; 1..3, or
// 0 for "m".
int AskModel(Zeva& z) {
  ui::Kit& kit = z.kit;
  for (;;) {
    kit.Box(20, 5, 4, 70, 0x2F, 2, 2, -1);
    kit.PrintAt(21, 7, Cp("Welches Maßstabsmodell {1,2 oder 3} wollen Sie verändern ?"));
    kit.PrintAt(22, 7, ">1< , >2< , >3< oder >m< !");
    const std::string key = WaitKey(z);
    if (key == "1" || key == "2" || key == "3") return key[0] - '0';
    if (key == "m") return 0;
  }
}

// The edit text of a limit: its number text. A limit of three digits
// (100) loses the sign blank so that it fits the three-character field
// and is shown and returned whole.
std::string LimitFieldText(int limit) {
  std::string text = NumText(limit);
  if (static_cast<int>(text.size()) > kLimitLength && text[0] == ' ') text.erase(0, 1);
  return text;
}

void EditModel(Zeva& z, Settings& s, int m);

}  // namespace

void ScaleEditor(Zeva& z, int modelNo) {
  // The editor works on a copy of the settings and hands it back once it is
  // written: F1, an error or a failed write leave the model as stored.
  std::vector<std::string> told;
  EditDraft(z.settings, [&](Settings& s) {
    EditModel(z, s, modelNo);
    // A failed write is a run-time error for the error box; the old file
    // stays as it was. What the write merged from the file is said once the
    // settings are handed back.
    told = WriteSettings(s, z.dir);
    return true;
  });
  if (!told.empty()) Notice(z, told);
}

namespace {

void EditModel(Zeva& z, Settings& s, int m) {
  ui::Kit& kit = z.kit;
  std::string name = s.ModelName[m];
  std::array<std::string, 6> LimitText;  // 1..5
  for (int g = 1; g <= 5; ++g) LimitText[static_cast<size_t>(g)] = LimitFieldText(s.ModelLimit[m][g]);

  if (z.scaleEditor.row == 0) z.scaleEditor.row = 7;
  kit.FieldViewMax = 30;
  kit.DlgBegin(z.scaleEditor.row, z.WinCol, 14, 64, Cp("Unterprogramm >Eigener Maßstab<"), -1);
  kit.DlgText(2, 2, Cp("Name des Maßstabsmodells :"), 2, 30, 16, name);
  for (int g = 1; g <= 5; ++g) {
    const int r = 2 + 2 * g;
    kit.DlgMask(r, 2, "Note " + std::to_string(g) + " ab :", r, 14, 'N', kLimitLength, 0,
                LimitText[static_cast<size_t>(g)]);
    // Two blank columns after the field.
    kit.PrintAt(z.scaleEditor.row + r, z.WinCol + 19, "%");
  }
  // Esc ends the dialog anywhere, Enter only on the last field.
  RunForm(z, ui::kEditorDone);

  // Esc does not cancel. An empty field gives 0.
  s.ModelName[m] = name;
  for (int g = 1; g <= 5; ++g) s.ModelLimit[m][g] = ToInt16(Val(LimitText[static_cast<size_t>(g)]));
}

}  // namespace

bool OwnScale(Zeva& z) {
  const int m = AskModel(z);
  if (m == 0) return false;
  ScaleEditor(z, m);
  return true;
}

}  // namespace zeva
