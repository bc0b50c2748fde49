// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the graphics screen for terminals that draw pixels: the kitty
// graphics protocol and sixel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "term/layer.h"
#include "ui/screen.h"
#include "term/term_input.h"

namespace zeva::term {

// How a terminal shows the graphics screen: half-block character cells, a
// sixel picture, or a kitty graphics picture.
enum class PictureMode { Cells, Sixel, Kitty };

// What the terminal's answers to the probe allow: kitty when it said OK to
// the graphics query, sixel when its device attributes name it, otherwise
// character cells (also when it never answered).
PictureMode PictureModeFor(const TerminalReplies& replies);

// The probe sent once the terminal is set up, in two steps. First, to every
// terminal: the cell size request, the kitty keyboard query, the secondary
// device attributes, which tmux and GNU screen answer as themselves however
// they are reached (also through ssh, where $TMUX and $STY stay behind), and
// the primary device attributes, which every terminal answers, and last.
inline constexpr std::string_view kProbe = "\x1b[16t\x1b[?u\x1b[>c\x1b[c";

// Then, only where neither the environment nor that answer tells of a
// multiplexer, which would not pass these on but show them (as the pane
// title, in the status line): the kitty graphics query (a 1x1 picture that
// is only checked, never shown), the colour query (a 256-colour and an RGB
// colour set, then asked back with DECRQSS, then reset), and the primary
// device attributes again, last.
inline constexpr std::string_view kGraphicsProbe =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[0;38;5;255;48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m\x1b[c";

// Asks where the cursor is after moving it as far as it goes: the size of a
// terminal that does not tell it otherwise. Sent before kProbe.
inline constexpr std::string_view kSizeQuery = "\x1b[999;999H\x1b[6n";

// The kitty keyboard protocol: a lone Esc, Alt and Ctrl combinations as
// unambiguous reports (pushed on the terminal's stack), and popped again.
inline constexpr std::string_view kKittyKeysOn = "\x1b[>1u";
inline constexpr std::string_view kKittyKeysOff = "\x1b[<u";

// Deletes every kitty picture on the screen.
inline constexpr std::string_view kKittyDelete = "\x1b_Ga=d\x1b\\";

// The largest payload of one kitty command.
inline constexpr size_t kKittyChunk = 4096;

std::string Base64(std::string_view bytes);

// The 640x480 picture as RGB values (0xRRGGBB), each pixel's colour index
// through the screen's palette.
void PictureRgb(const Screen& screen, uint32_t* rgb);

// The picture as a kitty graphics command: a PNG, base64, in chunks of at
// most kKittyChunk bytes, shown at the cursor over 80 x rows cells (the text
// screen's 25, or the 24 of a smaller terminal) without moving the cursor.
std::string KittyPicture(const Screen& screen, int rows = Screen::kRows);

// The picture as sixel, scaled (nearest neighbour) to width x height pixels,
// with the 16 colours of the screen's palette.
std::string SixelPicture(const Screen& screen, int width, int height);

}  // namespace zeva::term
