// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/settings_form.h"

#include <string>
#include <vector>

#include "store/settings.h"
#include "app/draft.h"
#include "app/messages.h"
#include "app/run_form.h"
#include "ui/kit.h"

namespace zeva::files {

void SettingsForm(Zeva& z) {
  ui::Kit& kit = z.kit;
  if (z.settingsForm.row == 0 && z.settingsForm.col == 0) {
    z.settingsForm.row = 12;
    z.settingsForm.col = 5;
  }
  // The form works on a copy of the settings, handed back once it is
  // written: "n", F1, an error or a failed write leave what is stored.
  // What another program changed meanwhile is told once the merged values
  // are the program's own.
  std::vector<std::string> told;
  const bool accepted = EditDraft(z.settings, [&](Settings& s) {
    const std::string name = s.SchoolName, street = s.SchoolStreet, city = s.SchoolCity;
    for (;;) {
      kit.FieldViewMax = 30;
      kit.DlgBegin(z.settingsForm.row, z.settingsForm.col, 11, 66, "Unterprogramm >Benutzerdatei<", -1);
      kit.DlgText(2, 2, "Name der Schule", 2, 25, 30, s.SchoolName);
      kit.DlgText(4, 2, ui::Cp("Straße und Hausnummer"), 4, 25, 30, s.SchoolStreet);
      kit.DlgText(6, 2, "PLZ und Ort", 6, 25, 30, s.SchoolCity);
      RunForm(z);
      // Enter on the last field keeps the texts as edited; Esc after a change
      // asks, so a stray key does not land in the file unseen.
      const bool changed = s.SchoolName != name || s.SchoolStreet != street || s.SchoolCity != city;
      if (kit.LastKey() != ui::kKeyEsc || !changed) break;
      const Answer answer = Ask(z, ui::Cp("Die Änderungen übernehmen ? (j/n)"));
      if (answer == Answer::Yes) break;
      if (answer == Answer::No) return false;
      // Back: the form again, with the texts as edited.
    }
    // A failed write is a run-time error for the error box; the old file
    // stays as it was.
    told = WriteSettings(s, z.dir);
    return true;
  });
  if (accepted && !told.empty()) Notice(z, told);
}

}  // namespace zeva::files
