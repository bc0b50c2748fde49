// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of window/: the names of the layers it links are found unqualified in it.
#pragma once

#include "ui/layer.h"

namespace zeva::window {
using namespace zeva::ui;
}  // namespace zeva::window
