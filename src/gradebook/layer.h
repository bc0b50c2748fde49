// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of gradebook/: the names of the layers it links are found unqualified in it.
#pragma once

#include "files/layer.h"

namespace zeva::gradebook {
using namespace zeva::files;
}  // namespace zeva::gradebook
