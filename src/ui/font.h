// SPDX-License-Identifier: GPL-3.0-or-later
// The 8x16 font of the 256 CP437 characters: 16 bytes a character, one
// byte a pixel row, the leftmost pixel in the high bit.
#pragma once

#include <cstdint>

#include "ui/layer.h"

namespace zeva::ui {

extern const uint8_t kFont8x16[256][16];

}  // namespace zeva::ui
