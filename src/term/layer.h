// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of term/: the names of the layers it links are found unqualified in it.
#pragma once

#include "ui/layer.h"

namespace zeva::term {
using namespace zeva::ui;
}  // namespace zeva::term
