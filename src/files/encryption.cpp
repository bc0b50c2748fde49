// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/encryption.h"

#include <string>
#include <vector>

#include "app/draft.h"
#include "app/messages.h"
#include "app/password.h"
#include "base/age.h"
#include "base/fileio.h"
#include "base/numtext.h"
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

void SaveEncryptedSetting(Zeva& z, bool on) {
  std::vector<std::string> told;
  EditDraft(z.settings, [&](Settings& s) {
    s.Extras.Encrypted = on;
    told = WriteSettings(s, z.dir);
    return true;
  });
  if (!told.empty()) Notice(z, told);
}

void TurnOn(Zeva& z) {
  std::optional<Secret> password = AskNewPassword(z);
  if (!password) return;
  Vault& vault = TheVault();
  vault.Unlock(std::move(*password));
  // The setting first: should the conversion stop half-way, the next start
  // still asks for the password and opens what is encrypted already.
  try {
    SaveEncryptedSetting(z, true);
  } catch (...) {
    vault.SetOn(false);
    throw;
  }
  const int done = vault.EncryptFolder(z.dir);
  FollowKeptFile(z);
  Notice(z, Cp("Verschlüsselung ist eingeschaltet (age, scrypt)."),
         NumText(done) + Cp(" Datei(en) verschlüsselt, die unverschlüsselten gelöscht."));
}

void TurnOff(Zeva& z) {
  if (Ask(z, Cp("Verschlüsselung ausschalten und alles unverschlüsselt speichern ? (j/n)")) != Answer::Yes) return;
  Vault& vault = TheVault();
  const int done = vault.DecryptFolder(z.dir);
  SaveEncryptedSetting(z, false);
  vault.SetOn(false);
  FollowKeptFile(z);
  Notice(z, Cp("Verschlüsselung ist ausgeschaltet."), NumText(done) + Cp(" Datei(en) wieder unverschlüsselt."));
}

}  // namespace

void Encryption(Zeva& z) {
  if (TheVault().On()) {
    TurnOff(z);
  } else {
    TurnOn(z);
  }
}

void StartEncryption(Zeva& z) {
  Vault& vault = TheVault();
  if (!z.settings.Extras.Encrypted) return;
  vault.SetOn(true);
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
