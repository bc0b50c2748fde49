// SPDX-License-Identifier: GPL-3.0-or-later
#include "scales/scale_editor.h"

#include <array>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "core/grading.h"
#include "store/settings.h"
#include "app/draft.h"
#include "app/messages.h"
#include "app/run_form.h"
#include "ui/kit.h"

namespace zeva::scales {

namespace {

using ui::Cp;

constexpr int kLimitLength = 3;
// The Notenpunkte model's number in the question.
constexpr int kPointsModel = 4;

// The question for the model over the lower part of the chooser; 1..3, or
// 0 for "m".
int AskModel(Zeva& z) {
  ui::Kit& kit = z.kit;
  for (;;) {
    kit.Box(20, 5, 4, 70, 0x2F, 2, 2, -1);
    kit.PrintAt(21, 7, Cp("Welches Maßstabsmodell {1,2 oder 3} wollen Sie verändern ?"));
    kit.PrintAt(22, 7, ">1< , >2< , >3< oder >m< !    >p< ... " + z.settings.Extras.PointsModelName.substr(0, 16));
    const std::string key = WaitKey(z);
    if (key == "1" || key == "2" || key == "3") return key[0] - '0';
    if (key == "p") return kPointsModel;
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
void EditPointsModel(Zeva& z, Settings& s);

}  // namespace

void ScaleEditor(Zeva& z, int modelNo) {
  // The editor works on a copy of the settings and hands it back once it is
  // written: F1, an error or a failed write leave the model as stored.
  // What another program changed meanwhile is told once the merged values
  // are the program's own.
  std::vector<std::string> told;
  const bool accepted = EditDraft(z.settings, [&](Settings& s) {
    if (modelNo == kPointsModel)
      EditPointsModel(z, s);
    else
      EditModel(z, s, modelNo);
    // A failed write is a run-time error for the error box; the old file
    // stays as it was.
    told = WriteSettings(s, z.dir);
    return true;
  });
  if (accepted && !told.empty()) Notice(z, told);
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

// The Notenpunkte model: its name and the least percentage of each point
// 15..1, in three columns of five.
void EditPointsModel(Zeva& z, Settings& s) {
  ui::Kit& kit = z.kit;
  std::string name = s.Extras.PointsModelName;
  std::array<std::string, 15> LimitText;  // [0] for 15 points
  for (size_t k = 0; k < 15; ++k) LimitText[k] = LimitFieldText(s.Extras.PointsLimits[k]);

  PointsKey key{};
  for (;;) {
    if (z.scaleEditor.row == 0) z.scaleEditor.row = 7;
    kit.FieldViewMax = 30;
    kit.DlgBegin(z.scaleEditor.row, z.WinCol, 14, 64, Cp("Unterprogramm >Notenpunkte<"), -1);
    kit.DlgText(2, 2, Cp("Name des Maßstabsmodells :"), 2, 30, 16, name);
    for (size_t k = 0; k < 15; ++k) {
      const int n = 15 - static_cast<int>(k);
      const int r = 4 + 2 * static_cast<int>(k % 5), c = 2 + 20 * static_cast<int>(k / 5);
      kit.DlgMask(r, c, std::string(n < 10 ? " " : "").append(std::to_string(n)) + " P. ab :", r, c + 11, 'N',
                  kLimitLength, 0, LimitText[k]);
      kit.PrintAt(z.scaleEditor.row + r, z.WinCol + c + 16, "%");
    }
    // Each field counts two input positions: Enter on the last of the 16
    // fields reports 31.
    RunForm(z, 2 * 16 - 1);

    // As with the other models: Esc does not cancel, an empty field gives 0,
    // and a limit beyond what the file can hold is cut to 999.
    for (size_t k = 0; k < 15; ++k) {
      const double value = Val(LimitText[k]);
      key[k] = value < 0 ? 0 : value > 999 ? 999 : static_cast<int>(value);
    }
    // A key must fall from 15 to 1 points: any other gives more points for
    // less. Said, and the form again as typed.
    const std::string fault = PointsKeyFault(key);
    if (fault.empty()) break;
    kit.Beep();
    Notice(z, Cp(" Die Grenzen müssen von 15 bis 1 Punkt fallen: "), " " + fault + " ! ");
  }
  s.Extras.PointsModelName = name;
  s.Extras.PointsLimits = key;
}

}  // namespace

bool OwnScale(Zeva& z) {
  const int m = AskModel(z);
  if (m == 0) return false;
  ScaleEditor(z, m);
  return true;
}

}  // namespace zeva::scales
