// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of installer/: the names of the layers it links are found unqualified in it.
#pragma once

#include "ui/layer.h"

namespace zeva::installer {
using namespace zeva::ui;
}  // namespace zeva::installer
