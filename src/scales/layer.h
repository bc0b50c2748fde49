// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of scales/: the names of the layers it links are found unqualified in it.
#pragma once

#include "printing/layer.h"

namespace zeva::scales {
using namespace zeva::printing;
}  // namespace zeva::scales
