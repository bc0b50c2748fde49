// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of core/: the names of the layers it links are found unqualified in it.
#pragma once

#include "base/layer.h"

namespace zeva::core {
using namespace zeva::base;
}  // namespace zeva::core
