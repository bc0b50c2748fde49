// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_password.h"

#include "base/cp437.h"
#include "base/file_read.h"
#include "base/vault.h"
#include "shell/password_prompt.h"

namespace zeva::shell {

// The name is tried first and needs no read. The first line then finds an encrypted file under a
// plain name; a file that cannot be read counts as not encrypted.
bool IsEncryptedFile(const std::filesystem::path& named, size_t limit) {
  const std::filesystem::path onDisk = HoldsPupilsData(named) ? DataFileOnDisk(named) : named;
  if (onDisk.filename().string().ends_with(kAgeSuffix)) return true;
  std::string head;
  return ReadFileUpTo(onDisk, head, limit) == 0 && head.starts_with("age-encryption.org/v1\n");
}

// The asker holds this, so the object must stay in place until the destructor takes the asker
// back.
TerminalPassword::TerminalPassword(const std::string& file, std::FILE* err) {
  TheVault().SetAsker([this, file, err](PasswordReason reason) -> std::optional<Secret> {
    if (!InputIsTerminal()) {
      noTerminal_ = true;
      return std::nullopt;
    }
    // Calls 1 to 3 prompt; the fourth gives no password, which ends the asking.
    if (++tries_ > kTries) return std::nullopt;
    const std::string again = reason == PasswordReason::kLocked ? "" : "Falsches Kennwort. ";
    return ReadPasswordFromTerminal(err, "zeva: " + again + "Kennwort f\xC3\xBCr " + TerminalText(file) + ": ");
  });
}

TerminalPassword::~TerminalPassword() {
  TheVault().SetAsker({});
  TheVault().Forget();
}

std::optional<std::string> TerminalPassword::Why(const RuntimeError& e, bool encrypted) const {
  // Set only when a password was asked for, so the encrypted flag is not needed here.
  if (noTerminal_)
    return "ist verschl\xC3\xBCsselt; das Kennwort wird nur am Terminal abgefragt, und die Eingabe ist keines";
  // A wrong password, a cut and a damaged file are each said as such.
  if (encrypted && !e.detail().empty()) return Cp437ToUtf8(e.detail());
  return std::nullopt;
}

}  // namespace zeva::shell
