// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/password.h"

#include <cctype>

#include "base/cp437.h"
#include "ui/graphics.h"
#include "ui/kit.h"

namespace zeva::app {

namespace {

using ui::Cp;

// Draws the boxes that ask for the pupils' password and hands them to the global vault as
// callbacks. ScopedPasswordBox registers AskPassword and AskExportForm there, so the vault can ask
// through them. ApplyIdleLock arms the kit's idle timer with IdleLock, which covers the screen,
// locks the vault and repeats AskPassword until the vault opens. The two password boxes share
// OpenBox for the frame and Input for the typing, and close their window themselves.
constexpr int kRow = 9, kLeft = 12, kWidth = 56, kHeight = 9;
// The input runs from column 28 to column 65, 38 characters; the box itself ends at column 67.
constexpr int kInputCol = kLeft + 16, kLastCol = kLeft + kWidth - 3;

std::string ReasonLine(base::PasswordReason reason) {
  switch (reason) {
    case base::PasswordReason::kLocked: return Cp("Die Schülerdaten sind verschlüsselt.");
    case base::PasswordReason::kWrong: return Cp("Falsches Kennwort ! Bitte noch einmal.");
    case base::PasswordReason::kOtherPassword: return Cp("Diese Datei hat ein anderes Kennwort.");
  }
  return {};
}

// The box with its lines; the input at row kRow + 4.
void OpenBox(Zeva& z, std::string_view title, std::string_view line1, std::string_view line2) {
  ui::Kit& kit = z.kit;
  kit.WinOpen(kRow, kLeft, kHeight, kWidth, 0x1F, 2, 2);
  kit.WinTitle(2, title, 0x1F);
  kit.PrintAt(kRow + 2, kLeft + 3, line1);
  kit.PrintAt(kRow + 3, kLeft + 3, line2);
  kit.PrintAt(kRow + 5, kLeft + 3, "Kennwort  :");
  kit.PrintAt(kRow + 7, kLeft + 3, Cp("Esc = abbrechen"));
}

std::optional<base::Secret> Input(Zeva& z, int row) {
  // SecretInput is told only the last column; the start is where Locate puts the cursor.
  z.kit.screen().Locate(row, kInputCol);
  return z.kit.SecretInput(kLastCol);
}

}  // namespace

std::string PasswordStrength(const base::Secret& password) {
  bool lower = false, upper = false, digit = false, other = false;
  size_t chars = 0;
  for (unsigned char c : password.view()) {
    if ((c & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
    ++chars;
    if (std::islower(c)) lower = true;
    else if (std::isupper(c)) upper = true;
    else if (std::isdigit(c)) digit = true;
    else other = true;
  }
  const int kinds = lower + upper + digit + other;
  // Length alone is enough from 16 characters. Twelve with lower case, upper case and digits are
  // "stark", ten with letters and digits "mittel", but fifteen lower-case letters stay "schwach".
  if (chars >= 16 || (chars >= 12 && kinds >= 3)) return "stark";
  if (chars >= 10 && kinds >= 2) return "mittel";
  return "schwach";
}

std::optional<base::Secret> AskPassword(Zeva& z, base::PasswordReason reason) {
  OpenBox(z, Cp(" Kennwort "), ReasonLine(reason), Cp("Bitte das Kennwort der Schülerdaten eingeben:"));
  std::optional<base::Secret> typed;
  try {
    typed = Input(z, kRow + 5);
  } catch (...) {
    // Input can be left by an exception, such as the Restart that IdleLock catches; the window
    // must be closed on that way too.
    z.kit.WinClose();
    throw;
  }
  z.kit.WinClose();
  return typed;
}

std::optional<base::Secret> AskNewPassword(Zeva& z) {
  ui::Kit& kit = z.kit;
  // These two lines head the box and are replaced before each new round, so the reason for a
  // refusal shows in the next box.
  std::string said = Cp("Mindestens 8 Zeichen; gut sind 12 und mehr,");
  std::string said2 = Cp("mit Ziffern und Sonderzeichen. Gut merken !");
  for (;;) {
    OpenBox(z, Cp(" Neues Kennwort "), said, said2);
    std::optional<base::Secret> first = Input(z, kRow + 5);
    if (!first) {
      kit.WinClose();
      return std::nullopt;
    }
    size_t chars = 0;
    // Counts characters as PasswordStrength does: eight umlauts are 16 bytes in UTF-8 but pass as
    // 8.
    for (unsigned char c : first->view()) chars += (c & 0xC0) != 0x80;
    if (chars < kMinPasswordLength) {
      kit.WinClose();
      kit.Beep();
      said = Cp("Zu kurz ! Mindestens 8 Zeichen.");
      said2.clear();
      continue;
    }
    kit.PrintAt(kRow + 6, kLeft + 3, Cp("Stärke    : ") + PasswordStrength(*first));
    kit.PrintAt(kRow + 7, kLeft + 3, Cp("Noch einmal eingeben, Esc = abbrechen"));
    kit.PrintAt(kRow + 5, kLeft + 3, "Wiederholen:");
    // Blanks whatever the first entry left in the field, all 38 columns, before the repeat is
    // typed in the same place.
    kit.PrintAt(kRow + 5, kInputCol, std::string(static_cast<size_t>(kLastCol - kInputCol + 1), ' '));
    std::optional<base::Secret> second = Input(z, kRow + 5);
    kit.WinClose();
    if (!second) return std::nullopt;
    if (*first == *second) return first;
    kit.Beep();
    said = Cp("Die beiden Eingaben waren verschieden !");
    said2 = Cp("Bitte das neue Kennwort noch einmal.");
  }
}

base::ExportForm AskExportForm(Zeva& z) {
  // The scan code is in the high byte and the character in the low one: 0x75 is "u", 0x76 is "v".
  constexpr uint16_t kKeyU = 0x1675, kKeyV = 0x2F76;  // "u", "v"
  ui::Kit& kit = z.kit;
  kit.WinOpen(kRow, kLeft, kHeight, kWidth, 0x4F, 2, 2);
  kit.WinTitle(2, Cp(" Verschlüsselung ist eingeschaltet "), 0x4F);
  kit.PrintAt(kRow + 2, kLeft + 3, Cp("Diese Datei enthält Schülerdaten."));
  kit.PrintAt(kRow + 3, kLeft + 3, Cp("Wie soll sie geschrieben werden ?"));
  kit.PrintAt(kRow + 5, kLeft + 3, Cp("u = unverschlüsselt (für andere Programme)"));
  kit.PrintAt(kRow + 6, kLeft + 3, Cp("v = verschlüsselt als .age-Datei"));
  kit.PrintAt(kRow + 7, kLeft + 3, Cp("Esc = gar nicht"));
  // Esc leaves the loop without setting form, so this start value is its answer.
  base::ExportForm form = base::ExportForm::kNone;
  for (;;) {
    const uint16_t key = kit.GetKey(-1);
    if (key == kKeyU) form = base::ExportForm::kPlain;
    else if (key == kKeyV) form = base::ExportForm::kEncrypted;
    else if (key != ui::kKeyEsc) continue;
    break;
  }
  kit.WinClose();
  return form;
}

void IdleLock(Zeva& z) {
  base::Vault& vault = base::TheVault();
  // Without an unlocked vault there is nothing to forget, and the loop below would ask for no
  // reason.
  if (!vault.On() || !vault.Unlocked()) return;
  ui::Kit& kit = z.kit;
  ui::Screen& screen = kit.screen();
  // A full copy, not a reference: everything below draws into the same screen object.
  const ui::Screen shown = screen;
  // A graphics screen (a chart) is covered too: the lock is a text screen.
  ui::TextMode(screen);
  screen.SetColor(7, 1);
  screen.Clear();
  kit.PrintAt(5, 20, Cp("ZEVA ist gesperrt: die Schülerdaten sind"));
  kit.PrintAt(6, 20, Cp("verschlüsselt und das Kennwort vergessen."));
  // The screen is covered first: keeping what a rescue needs while locked
  // takes a moment (a key derivation for each file).
  kit.Present();
  vault.Lock();
  base::PasswordReason reason = base::PasswordReason::kLocked;
  for (;;) {
    // Stays empty after Esc and after F1, so both simply ask again with the reason unchanged.
    std::optional<base::Secret> typed;
    try {
      typed = AskPassword(z, reason);
    } catch (const Restart&) {
      // F1 leads nowhere while locked.
    }
    // Moving the secret out leaves the optional engaged, so the test below still tells a wrong
    // password from no entry.
    if (typed && vault.TryUnlock(std::move(*typed))) break;
    if (typed) {
      kit.Beep();
      reason = base::PasswordReason::kWrong;
    }
  }
  screen = shown;
  kit.Present();
}

void ApplyIdleLock(Zeva& z) {
  // Both values are read only here; after a change of the minutes or of the encryption this must
  // be called again.
  const int minutes = base::TheVault().On() ? z.settings.Extras.LockMinutes : 0;
  // The kit takes milliseconds: 10 minutes give 600000. The callback holds a reference to z, which
  // must outlive it.
  z.kit.SetIdleLock(minutes * 60 * 1000, [&z] { IdleLock(z); });
}

ScopedPasswordBox::ScopedPasswordBox(Zeva& z) : z_(z) {
  base::TheVault().SetAsker([&z](base::PasswordReason reason) { return AskPassword(z, reason); });
  base::TheVault().SetExportAsker([&z] { return AskExportForm(z); });
}

ScopedPasswordBox::~ScopedPasswordBox() {
  // The callbacks refer to z and must not stay behind in the vault. They are emptied, not set back
  // to earlier ones, so two of these objects should not overlap.
  base::TheVault().SetAsker({});
  base::TheVault().SetExportAsker({});
  base::TheVault().Forget();
  z_.kit.SetIdleLock(0, {});
}

}  // namespace zeva::app
