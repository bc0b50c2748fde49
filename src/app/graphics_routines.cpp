// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/graphics_routines.h"

#include <cmath>
#include <numbers>

#include "ui/graphics.h"

namespace zeva::app {

namespace {

constexpr int kPieX = 82;
constexpr int kPieY = 388;
constexpr int kPieRadius = 45;

// A graphics coordinate from a computed value: the nearest pixel, an exact
// half to the even neighbour.
int PixelOf(double v) { return static_cast<int>(std::nearbyint(v)); }

// The angle of the sector: a full turn at 100 %, no more than that.
double PieAngle(double percent) {
  const double clamped = percent > 100 ? 100 : percent;
  return std::numbers::pi * clamped / 50;
}

}  // namespace

void DrawPanel(ui::Screen& s, int x, int y, int w, int h) {
  ui::BoxOutline(s, x, y, x + w, y + h, 15);
  ui::FillBox(s, x + 5, y + h + 1, x + w + 5, y + h + 5, 8);
  ui::FillBox(s, x + w + 1, y + 5, x + w + 5, y + h, 8);
}

void DrawTitle(ui::Screen& s, std::string_view title) {
  const int len = static_cast<int>(title.size());
  const int col = static_cast<int>(std::floor((80 - len) / 2.0 + 0.5));
  ui::GraphicsPrintAt(s, 2, col, title);
  DrawPanel(s, 8 * (col - 1) - 6, 12, 8 * len + 10, 23);
}

PiePoint PieFillPoint(double percent) {
  const double half = PieAngle(percent) / 2;
  const double r = kPieRadius / 2.0;
  return {PixelOf(kPieX + r * std::cos(half)), PixelOf(kPieY - r * std::sin(half))};
}

void DrawPie(ui::Screen& s, std::string_view caption, double percent) {
  std::string text = "[";
  text += caption;
  text += "]";
  ui::GraphicsPrintAt(s, 27, 19, text);
  ui::FillBox(s, 32, 338, 132, 438, 1);
  DrawPanel(s, 32, 338, 100, 100);
  ui::Circle(s, kPieX, kPieY, kPieRadius, 15);
  ui::Paint(s, kPieX, kPieY, 7, 15);
  ui::Line(s, kPieX, kPieY, kPieX + kPieRadius, kPieY, 4);
  if (percent == 0) return;

  const double a = PieAngle(percent);
  ui::Line(s, kPieX, kPieY, PixelOf(kPieX + kPieRadius * std::cos(a)), PixelOf(kPieY - kPieRadius * std::sin(a)), 4);
  ui::Arc(s, kPieX, kPieY, kPieRadius, 4, 0, a);
  int fill = -1;
  if (caption.starts_with('A')) fill = 4;
  else if (caption.starts_with('v')) fill = 2;
  if (fill < 0) return;
  // Filled from inside the sector: a narrow sector does not hold the usual
  // point (104, 387), and a fill started outside it would run over the
  // whole screen, the rest of the disc being bounded in white.
  const PiePoint p = PieFillPoint(percent);
  ui::Paint(s, p.x, p.y, fill, 4);
}

}  // namespace zeva::app
