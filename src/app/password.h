// SPDX-License-Identifier: GPL-3.0-or-later
// The password box: how the vault (base/vault.h) asks for the password of
// the pupils' data, and the new password when encryption is turned on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/layer.h"
#include "app/zeva.h"
#include "base/secret.h"
#include "base/vault.h"

namespace zeva::app {

// The shortest password taken for new files.
inline constexpr size_t kMinPasswordLength = 8;

// How hard a password is to guess, as said under it (CP437): "schwach",
// "mittel" or "stark", by its length and the kinds of characters in it.
std::string PasswordStrength(const base::Secret& password);

// Asks for the password in a box; nothing for Esc. The screen under the box
// is restored.
std::optional<base::Secret> AskPassword(Zeva& z, base::PasswordReason reason);

// Asks for a new password twice, with its strength after the first; nothing
// for Esc. Too short or two different ones are said, and asked again.
std::optional<base::Secret> AskNewPassword(Zeva& z);

// Asks how an export is written while encryption is on: "u" as it is
// (unencrypted), "v" encrypted as an age file, Esc not at all.
base::ExportForm AskExportForm(Zeva& z);

// The idle lock: the screen covered, the password forgotten and asked again
// until the right one comes (F1 and Esc do not pass it); then the screen as
// it was.
void IdleLock(Zeva& z);
// Sets the idle lock after the settings' minutes while encryption is on.
void ApplyIdleLock(Zeva& z);

// While it lives, the vault asks for passwords (and how exports are
// written) in z's boxes; afterwards it
// asks nobody and forgets the password.
class ScopedPasswordBox {
 public:
  explicit ScopedPasswordBox(Zeva& z);
  ~ScopedPasswordBox();
  ScopedPasswordBox(const ScopedPasswordBox&) = delete;
  ScopedPasswordBox& operator=(const ScopedPasswordBox&) = delete;

 private:
  Zeva& z_;
};

}  // namespace zeva::app
