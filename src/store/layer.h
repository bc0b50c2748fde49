// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of store/: the names of the layers it links are found unqualified in it.
#pragma once

#include "core/layer.h"

namespace zeva::store {
using namespace zeva::core;
}  // namespace zeva::store
