// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of evaluation/: the names of the layers it links are found unqualified in it.
#pragma once

#include "printing/layer.h"

namespace zeva::evaluation {
using namespace zeva::printing;
}  // namespace zeva::evaluation
