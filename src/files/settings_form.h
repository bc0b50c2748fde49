// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog for the school's name and address ("Anwenderdatei").
#pragma once

#include "files/layer.h"
#include "app/zeva.h"

namespace zeva::files {

void SettingsForm(Zeva& z);

}  // namespace zeva::files
