// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as it is shipped (dist/NUTZER40.DAT), built into the
// program.
#pragma once

#include <string_view>

#include "store/layer.h"

namespace zeva::store {

std::string_view ShippedSettingsBytes();

}  // namespace zeva::store
