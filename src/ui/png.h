// SPDX-License-Identifier: GPL-3.0-or-later
// PNG files of RGB pictures (screenshots, kitty graphics).
#pragma once

#include <cstdint>
#include <string>

#include "ui/layer.h"

namespace zeva::ui {

// The picture of w x h pixels (0xRRGGBB, row by row) as a PNG file. A picture
// of at most 256 colours is written with a palette (4 bits a pixel for at
// most 16), which keeps screen pictures small. Throws std::runtime_error when
// the encoder fails.
std::string EncodePng(const uint32_t* rgb, int w, int h);

}  // namespace zeva::ui
