// SPDX-License-Identifier: GPL-3.0-or-later
// The panels, the screen title and the round gauge that the graphic
// evaluation screens share. All draw into the graphics screen in pixels.
#pragma once

#include <string_view>

#include "app/layer.h"
#include "ui/screen.h"

namespace zeva::app {

// The white outline of (x, y)-(x + w, y + h) with a dark grey drop shadow
// along the bottom and the right; the inside is left as it is.
void DrawPanel(ui::Screen& s, int x, int y, int w, int h);

// The title centred on text row 2 in the text colour, framed by a panel.
void DrawTitle(ui::Screen& s, std::string_view title);

// The gauge in the lower left corner: "[caption]" on text row 27, a grey
// disc on a blue square, the red zero radius and, for percent != 0, a red
// sector of percent / 100 of a full turn, filled red for a caption starting
// with "A" and green for one starting with "v". A share above 100 shows as
// the full disc.
void DrawPie(ui::Screen& s, std::string_view caption, double percent);

// The point from which DrawPie fills the sector of percent: on the bisector
// at half the radius, so it lies inside even a narrow sector or a reflex one.
struct PiePoint {
  int x;
  int y;
};
PiePoint PieFillPoint(double percent);

}  // namespace zeva::app
