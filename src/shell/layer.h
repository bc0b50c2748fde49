// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of shell/: the names of the layers it links are found unqualified in it.
#pragma once

#include "entry/layer.h"
#include "scales/layer.h"
#include "evaluation/layer.h"
#include "files/layer.h"
#include "gradebook/layer.h"

namespace zeva::shell {
using namespace zeva::entry;
using namespace zeva::scales;
using namespace zeva::evaluation;
using namespace zeva::files;
using namespace zeva::gradebook;
}  // namespace zeva::shell
