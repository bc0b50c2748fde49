// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of launch/: the names of the layers it links are found unqualified in it.
#pragma once

#include "term/layer.h"

namespace zeva::launch {
using namespace zeva::term;
}  // namespace zeva::launch

// window/ is linked only where it is built.
#if __has_include("window/layer.h")
#include "window/layer.h"
namespace zeva::launch {
using namespace zeva::window;
}  // namespace zeva::launch
#endif
