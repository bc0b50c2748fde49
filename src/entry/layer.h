// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of entry/: the names of the layers it links are found unqualified in it.
#pragma once

#include "app/layer.h"

namespace zeva::entry {
using namespace zeva::app;
}  // namespace zeva::entry
