// SPDX-License-Identifier: GPL-3.0-or-later
// What the terminal device does the same on every system: the requests it
// sends about the size.
#pragma once

#include <string>

#include "term/layer.h"

namespace zeva::term {

// Asks the terminal for a size of rows x cols (xterm, VTE terminals and
// mlterm honour it; others ignore it).
std::string SizeRequest(int rows, int cols);

// Inside tmux or GNU screen the probe is cut down and no size is asked for:
// the pane's size is the multiplexer's.
bool InMultiplexer();

}  // namespace zeva::term
