// SPDX-License-Identifier: GPL-3.0-or-later
// The 640x480 16-colour graphics screen and its primitives, with the
// semantics of the classic graphics statements. Everything draws into the
// virtual screen's pixel buffer; writes outside it are clipped.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/layer.h"
#include "ui/screen.h"

namespace zeva::ui {

// Switches the screen to graphics mode: all pixels 0, the text record
// empty, text colour 15, palette entry 0 black (EGA value 0), cursor (1, 1).
void GraphicsMode(Screen& s);

// Clears the graphics screen: all pixels 0, the text record empty, cursor
// (1, 1); the colours stay.
void GraphicsClear(Screen& s);

// Back to the 80x25 text mode (the text cells are left as they are).
void TextMode(Screen& s);

// COLOR f, b in graphics mode: text and default drawing colour f; palette
// entry 0 shown as the 6-bit EGA colour value b (bits r g b R G B: 14 is
// RGB 170, 170, 85).
void GraphicsColor(Screen& s, int fg, int ega0);

// The RGB colour of a 6-bit EGA value (0..63).
uint32_t EgaRgb(int ega);

// The RGB colour of a colour index as the graphics screen shows it now
// (index 0 is the palette-0 colour).
uint32_t PixelRgb(const Screen& s, int index);

void Pixel(Screen& s, int x, int y, int c);
int PixelAt(const Screen& s, int x, int y);  // 0 outside the screen
// Both end points drawn.
void Line(Screen& s, int x1, int y1, int x2, int y2, int c);
void BoxOutline(Screen& s, int x1, int y1, int x2, int y2, int c);
// The text cells it covers whole drop out of the text record.
void FillBox(Screen& s, int x1, int y1, int x2, int y2, int c);
void Circle(Screen& s, int cx, int cy, int r, int c);
// Arc of radius r from angle a1 to a2 (radians, counter-clockwise from the
// right, square pixels).
void Arc(Screen& s, int cx, int cy, int r, int c, double a1, double a2);
// Flood fill from (x, y) with fill, bounded by border; nothing happens when
// the point has the border colour.
void Paint(Screen& s, int x, int y, int fill, int border);

// Text at the cursor of the 80x30 grid: each character drawn with the 8x16
// font in the text colour on colour 0, the cursor moving on.
void GraphicsLocate(Screen& s, int row, int col);
void GraphicsPrint(Screen& s, std::string_view cp437);
// Both in one.
void GraphicsPrintAt(Screen& s, int row, int col, std::string_view cp437);

}  // namespace zeva::ui
