// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of app/: the names of the layers it links are found unqualified in it.
#pragma once

#include "ui/layer.h"
#include "store/layer.h"
#include "printer/layer.h"

namespace zeva::app {
using namespace zeva::ui;
using namespace zeva::store;
using namespace zeva::printer;
}  // namespace zeva::app
