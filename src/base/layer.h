// SPDX-License-Identifier: GPL-3.0-or-later
// The namespace of base/: the lowest layer, it links no other.
#pragma once

namespace zeva::base {}
