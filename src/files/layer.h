// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of files/: the names of the layers it links are found unqualified in it.
#pragma once

#include "app/layer.h"

namespace zeva::files {
using namespace zeva::app;
}  // namespace zeva::files
