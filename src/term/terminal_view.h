// SPDX-License-Identifier: GPL-3.0-or-later
// What the terminal device does the same on every system: the strings that
// set the terminal up and restore it, and the requests it sends about the
// size.
#pragma once

#include <string>
#include <string_view>

#include "term/layer.h"

namespace zeva::term {

// Alternate screen, auto-wrap off (so the bottom-right cell never scrolls),
// cursor hidden, mouse press/drag reports in SGR form, Esc before a key typed
// with Meta (Alt+d as Esc d, not as "ä"), screen cleared.
inline constexpr std::string_view kSetup =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?1036h\x1b[0m\x1b[2J";

// The set-up undone in reverse: Meta as before, mouse off, colours reset,
// then what the session switched on (kitty pictures deleted, the kitty
// keyboard off, the line-drawing set off), the screen cleared (where there is
// no alternate screen, as in GNU screen, the program's picture would stay),
// auto-wrap and cursor back on, main screen back. A signal handler writes the
// parts one by one; everything else writes RestoreText.
inline constexpr std::string_view kRestoreStart = "\x1b[?1036l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m";
inline constexpr std::string_view kRestoreEnd = "\x1b[2J\x1b[H\x1b[?7h\x1b[?25h\x1b[?1049l";
std::string RestoreText(bool kittyPictures, bool kittyKeys, bool lineDrawing);

// Asks the terminal for a size of rows x cols (xterm, VTE terminals and
// mlterm honour it; others ignore it).
std::string SizeRequest(int rows, int cols);

// Inside tmux or GNU screen the probe is cut down and no size is asked for:
// the pane's size is the multiplexer's.
bool InMultiplexer();

}  // namespace zeva::term
