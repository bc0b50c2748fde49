// SPDX-License-Identifier: GPL-3.0-or-later
// The tests see every folder: the names of all layers are found in
// namespace zeva (through the layers on top, which link the others).
#pragma once

#include "launch/layer.h"
#include "shell/layer.h"
#include "installer/layer.h"

namespace zeva {
using namespace zeva::launch;
using namespace zeva::shell;
using namespace zeva::installer;
}  // namespace zeva
