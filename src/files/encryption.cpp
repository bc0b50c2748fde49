// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/encryption.h"

#include <string>
#include <vector>

#include "app/draft.h"
#include "app/messages.h"
#include "app/password.h"
#include "base/age.h"
#include "base/fileio.h"
#include "base/vault.h"
#include "store/settings.h"
#include "ui/kit.h"

namespace zeva::files {

using ui::Cp;

namespace {

// The file opened or saved last keeps being known under its new name.
void FollowKeptFile(Zeva& z) {
  if (z.KeptFile.empty()) return;
  std::filesystem::path plain = z.KeptFile;
  if (plain.extension() == std::string(kAgeSuffix)) plain.replace_extension();
  z.KeptFile = DataFileOnDisk(plain);
}

// The idle lock a teacher gets when she turns encryption on.
constexpr int kDefaultLockMinutes = 10;

void SaveEncryptionSettings(Zeva& z, bool on, int lockMinutes) {
  std::vector<std::string> told;
  EditDraft(z.settings, [&](Settings& s) {
    s.Extras.Encrypted = on;
    s.Extras.LockMinutes = lockMinutes;
    told = WriteSettings(s, z.dir);
    return true;
  });
  if (!told.empty()) Notice(z, told);
}

// "z": the minutes without input after which the screen is covered and the
// password asked again (0: never).
void SetLockMinutes(Zeva& z) {
  ui::Kit& kit = z.kit;
  kit.Box(14, 14, 7, 50, 0x4F, 2, 2, -1);
  kit.PrintAt(15, 17, Cp("Sperre nach wie vielen Minuten ohne Eingabe ?"));
  kit.PrintAt(16, 17, Cp("(0 = nie, höchstens 240; bisher ") + std::to_string(z.settings.Extras.LockMinutes) + ")");
  kit.screen().Locate(17, 17);
  const std::string typed = kit.LineInput("? ", 22);
  if (typed.empty() || typed.size() > 3 || typed.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(typed) > 240) {
    kit.Beep();
    return;
  }
  SaveEncryptionSettings(z, true, std::stoi(typed));
  ApplyIdleLock(z);
}

void TurnOn(Zeva& z) {
  std::optional<Secret> password = AskNewPassword(z);
  if (!password) return;
  Vault& vault = TheVault();
  vault.Unlock(std::move(*password));
  // The setting first: should the conversion stop half-way, the next start
  // still asks for the password and opens what is encrypted already.
  try {
    SaveEncryptionSettings(z, true,
                           z.settings.Extras.LockMinutes > 0 ? z.settings.Extras.LockMinutes : kDefaultLockMinutes);
  } catch (...) {
    vault.SetOn(false);
    throw;
  }
  ApplyIdleLock(z);
  const int done = vault.EncryptFolder(z.dir);
  FollowKeptFile(z);
  Notice(z, Cp("Verschlüsselung ist eingeschaltet (age, scrypt)."),
         std::to_string(done) + Cp(" Datei(en) verschlüsselt, unverschlüsselte gelöscht."));
}

void TurnOff(Zeva& z) {
  if (Ask(z, Cp("Verschlüsselung ausschalten und alles unverschlüsselt speichern ? (j/n)")) != Answer::Yes) return;
  Vault& vault = TheVault();
  const int done = vault.DecryptFolder(z.dir);
  SaveEncryptionSettings(z, false, 0);
  vault.SetOn(false);
  ApplyIdleLock(z);
  FollowKeptFile(z);
  Notice(z, Cp("Verschlüsselung ist ausgeschaltet."), std::to_string(done) + Cp(" Datei(en) wieder unverschlüsselt."));
}


// While it is on: "a" turns it off, "z" sets the idle lock's minutes.
bool OnChoice(Zeva& z) {
  constexpr uint16_t kKeyA = 0x1E61, kKeyZ = 0x2C7A;
  ui::Kit& kit = z.kit;
  kit.WinOpen(5, 10, 7, 60, 0x4F, 2, 2);
  kit.WinCloseBox();
  kit.WinTitle(2, Cp(" Verschlüsselung ist eingeschaltet "), 0x4F);
  kit.PrintAt(7, 13, Cp("a = ausschalten (alles wieder unverschlüsselt)"));
  kit.PrintAt(8, 13, Cp("z = Sperre nach ") + std::to_string(z.settings.Extras.LockMinutes) +
                         Cp(" Minuten ohne Eingabe ändern"));
  kit.PrintAt(9, 13, Cp("Esc = zurück"));
  uint16_t key = 0;
  for (;;) {
    key = kit.GetKey(-1);
    if (key == kKeyA || key == kKeyZ || key == ui::kKeyEsc) break;
  }
  kit.WinClose();
  if (key == kKeyA) return true;
  if (key == kKeyZ) SetLockMinutes(z);
  return false;
}

}  // namespace

void Encryption(Zeva& z) {
  if (!TheVault().On()) {
    TurnOn(z);
  } else if (OnChoice(z)) {
    TurnOff(z);
  }
}


void StartEncryption(Zeva& z) {
  Vault& vault = TheVault();
  if (!z.settings.Extras.Encrypted) return;
  vault.SetOn(true);
  ApplyIdleLock(z);
  if (vault.Unlocked()) return;
  // The folder's encrypted files tell a wrong password at once: it is wrong
  // when none of them opens and one says so (a damaged file says nothing, a
  // file of another password does not keep the teacher out).
  std::vector<std::string> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(z.dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.ends_with(kAgeSuffix) && HoldsPupilsData(it->path()) && files.size() < 5) {
      std::string bytes;
      if (ReadWholeFile(it->path(), bytes) == 0) files.push_back(std::move(bytes));
    }
  }
  PasswordReason reason = PasswordReason::kLocked;
  for (;;) {
    std::optional<Secret> typed = AskPassword(z, reason);
    if (!typed || typed->empty()) return;  // asked again where a file needs it
    bool opened = false, wrong = false;
    for (const std::string& bytes : files) {
      std::string plain;
      const AgeStatus status = AgeDecrypt(bytes, *typed, plain);
      opened = status == AgeStatus::kOk;
      wrong = wrong || status == AgeStatus::kWrongPassword;
      if (opened) break;
    }
    if (opened || !wrong) {
      vault.Unlock(std::move(*typed));
      return;
    }
    z.kit.Beep();
    reason = PasswordReason::kWrong;
  }
}

}  // namespace zeva::files
