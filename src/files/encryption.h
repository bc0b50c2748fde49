// SPDX-License-Identifier: GPL-3.0-or-later
// "Dateiverwaltung / Verschlüsselung": turning the encryption of the pupils'
// data on (a new password, asked twice; the folder's test files are
// converted and the plain ones removed) and off (asked first; converted
// back). The settings file says that the folder is encrypted, never the
// password.
#pragma once

#include "files/layer.h"
#include "app/zeva.h"

namespace zeva::files {

void Encryption(Zeva& z);

// At start, after the settings are read: where they say the folder is
// encrypted, the vault is on and the password is asked for (checked against
// a file of the folder where there is one); Esc leaves it to be asked when a
// file needs it.
void StartEncryption(Zeva& z);

}  // namespace zeva::files
