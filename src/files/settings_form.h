// The dialog for the school's name and address ("Anwenderdatei").
#pragma once

#include "app/zeva.h"

namespace zeva {

void SettingsForm(Zeva& z);

}  // namespace zeva
