// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog for the school's name and address ("Anwenderdatei").
#pragma once

#include "app/zeva.h"

namespace zeva {

void SettingsForm(Zeva& z);

}  // namespace zeva
