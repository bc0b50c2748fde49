// SPDX-License-Identifier: GPL-3.0-or-later
#include "evaluation/task_chart.h"

#include <algorithm>

#include "base/numtext.h"
#include "app/graphics_routines.h"
#include "ui/graphics.h"

namespace zeva::evaluation {

namespace {

// The highest bar top: its top face (3 pixels higher) stays inside the
// chart's filled area, which begins at y = 75.
constexpr int kTopmostBar = 79;

// The hand-drawn labels "100%" and "50%" right of their level lines.
void LevelLabels(ui::Screen& s) {
  using ui::BoxOutline;
  using ui::Line;
  using ui::Pixel;
  Line(s, 596, 146, 599, 142, 15);
  Line(s, 599, 142, 599, 150, 15);
  BoxOutline(s, 601, 142, 606, 150, 15);
  BoxOutline(s, 608, 142, 613, 150, 15);
  Pixel(s, 615, 144, 15);
  Pixel(s, 619, 149, 15);
  Line(s, 614, 150, 619, 144, 15);

  Line(s, 599, 230, 604, 230, 15);
  Line(s, 604, 230, 604, 226, 15);
  Line(s, 604, 226, 599, 226, 15);
  Line(s, 599, 226, 599, 222, 15);
  Line(s, 599, 222, 604, 222, 15);
  BoxOutline(s, 606, 222, 611, 230, 15);
  Pixel(s, 613, 224, 15);
  Pixel(s, 617, 229, 15);
  Line(s, 612, 230, 617, 224, 15);
}

}  // namespace

void TaskChart(ui::Screen& s, const TaskBars& shares) {
  ui::FillBox(s, 390, 75, 620, 303, 1);
  DrawPanel(s, 386, 71, 238, 249);
  ui::Line(s, 400, 300, 400, 95, 15);
  ui::Line(s, 400, 300, 605, 300, 15);
  ui::Line(s, 401, 140, 600, 140, 15);
  ui::Line(s, 401, 220, 600, 220, 15);

  // One percent is 1.6 pixels; the factor is held in single precision.
  const double pixelsPerPercent = static_cast<double>(1.6f);
  for (int t = 1; t <= 12; ++t) {
    const int x = 390 + 16 * t;
    const double share = shares[static_cast<size_t>(t)];
    // Clipped to the chart: a share above 100 % (points typed beyond the
    // maximum) ends just below the chart's top edge, a negative one lies flat.
    const int top = std::clamp(300 - static_cast<int>(Int(pixelsPerPercent * share)), kTopmostBar, 300);
    ui::FillBox(s, x, 300, x + 13, top, 15 - t);

    ui::Line(s, x, top, x + 3, top - 3, 8);
    ui::Line(s, x, top, x + 13, top, 8);
    ui::Line(s, x + 13, top, x + 16, top - 3, 8);
    ui::Line(s, x + 3, top - 3, x + 16, top - 3, 8);
    ui::Paint(s, x + 8, top - 1, 7, 8);

    // A bar of less than a pixel (a share below 0.625) gets no side face
    // either: its fill point would lie on the axis, outside every face, and
    // the fill would run over the whole screen.
    if (share > 0 && top < 300) {
      ui::Line(s, x + 13, 300, x + 16, 297, 8);
      ui::Line(s, x + 13, 300, x + 13, top, 8);
      ui::Line(s, x + 16, 297, x + 16, top - 3, 8);
      ui::Paint(s, x + 14, top, 7, 8);
    }
  }

  ui::Line(s, 398, 99, 400, 95, 15);
  ui::Line(s, 402, 99, 400, 95, 15);
  ui::Line(s, 601, 298, 605, 300, 15);
  ui::Line(s, 601, 302, 605, 300, 15);
  LevelLabels(s);

  ui::GraphicsPrintAt(s, 20, 52, "1 2 3 4 5 6 7 8 9 10");
}

}  // namespace zeva::evaluation
