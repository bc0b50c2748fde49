// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include "ui/font.h"

namespace zeva::ui {

namespace {

constexpr int kW = Screen::kWidth;
constexpr int kH = Screen::kHeight;

constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

bool OnScreen(int x, int y) { return x >= 0 && x < kW && y >= 0 && y < kH; }

// Sets one pixel without bumping the version; the primitives bump it once.
void Put(Screen& s, int x, int y, int c) {
  if (OnScreen(x, y)) s.pixels[static_cast<size_t>(y * kW + x)] = static_cast<uint8_t>(c & 15);
}

// Cuts the line (x1, y1)-(x2, y2) to a frame a little larger than the
// screen; false when nothing of it is left.
bool ClipFar(int& x1, int& y1, int& x2, int& y2) {
  const double lo[2] = {-2, -2}, hi[2] = {kW + 1, kH + 1};
  const double p0[2] = {double(x1), double(y1)}, d[2] = {double(x2) - x1, double(y2) - y1};
  double t0 = 0, t1 = 1;
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (p0[k] < lo[k] || p0[k] > hi[k]) return false;
      continue;
    }
    double ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  x2 = static_cast<int>(std::lround(p0[0] + t1 * d[0]));
  y2 = static_cast<int>(std::lround(p0[1] + t1 * d[1]));
  x1 = static_cast<int>(std::lround(p0[0] + t0 * d[0]));
  y1 = static_cast<int>(std::lround(p0[1] + t0 * d[1]));
  return true;
}

void LineNoBump(Screen& s, int x1, int y1, int x2, int y2, int c) {
  // A line wholly beside the screen draws nothing (and costs nothing).
  if (std::max(x1, x2) < 0 || std::min(x1, x2) >= kW || std::max(y1, y2) < 0 || std::min(y1, y2) >= kH) return;
  // End points far off (beyond any 16-bit coordinate) are cut to the screen
  // first, so the walk below stays short; nearer ones keep their exact steps.
  constexpr int kFar = 1 << 15;
  if (std::abs(int64_t{x1}) > kFar || std::abs(int64_t{y1}) > kFar || std::abs(int64_t{x2}) > kFar ||
      std::abs(int64_t{y2}) > kFar) {
    if (!ClipFar(x1, y1, x2, y2)) return;
  }
  // Bresenham in 64 bits, so far-off end points cannot overflow.
  int64_t x = x1, y = y1;
  const int64_t dx = std::llabs(int64_t{x2} - x1), dy = -std::llabs(int64_t{y2} - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int64_t err = dx + dy;
  for (;;) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) Put(s, static_cast<int>(x), static_cast<int>(y), c);
    if (x == x2 && y == y2) break;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// The points of the midpoint circle of radius r around the origin, one octant
// (0 <= y <= x) at a time; fn gets each of the eight mirror images.
template <class Fn>
void CirclePoints(int r, Fn fn) {
  if (r < 0) return;
  if (r == 0) {
    fn(0, 0);
    return;
  }
  int x = r, y = 0, err = 1 - r;
  while (x >= y) {
    fn(x, y), fn(y, x), fn(-y, x), fn(-x, y);
    fn(-x, -y), fn(-y, -x), fn(y, -x), fn(x, -y);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

// The text cell (row, col) of the 80x30 grid no longer shows a text.
void ForgetText(Screen& s, int row, int col) {
  s.textMarks[static_cast<size_t>((row - 1) * Screen::kCols + (col - 1))] = Screen::TextMark{};
}

}  // namespace

void GraphicsMode(Screen& s) {
  s.mode = Screen::Mode::Graphics;
  s.pixels.fill(0);
  s.textMarks.fill(Screen::TextMark{});
  s.graphicsColor = 15;
  s.palette0 = 0;
  s.graphicsRow = 1;
  s.graphicsCol = 1;
  ++s.version;
}

void GraphicsClear(Screen& s) {
  s.pixels.fill(0);
  s.textMarks.fill(Screen::TextMark{});
  s.graphicsRow = 1;
  s.graphicsCol = 1;
  ++s.version;
}

void TextMode(Screen& s) {
  s.mode = Screen::Mode::Text;
  ++s.version;
}

void GraphicsColor(Screen& s, int fg, int ega0) {
  s.graphicsColor = fg & 15;
  s.palette0 = ega0 & 63;
  ++s.version;
}

uint32_t EgaRgb(int ega) {
  // Bits 0..2 add two thirds of blue, green, red; bits 3..5 one third.
  auto level = [ega](int high, int low) -> uint32_t {
    return ((ega >> high) & 1 ? 0xAA : 0) + ((ega >> low) & 1 ? 0x55 : 0);
  };
  return level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3);
}

uint32_t PixelRgb(const Screen& s, int index) {
  index &= 15;
  return index == 0 ? EgaRgb(s.palette0) : kVga[index];
}

void Pixel(Screen& s, int x, int y, int c) {
  Put(s, x, y, c);
  ++s.version;
}

int PixelAt(const Screen& s, int x, int y) {
  return OnScreen(x, y) ? s.pixels[static_cast<size_t>(y * kW + x)] : 0;
}

void Line(Screen& s, int x1, int y1, int x2, int y2, int c) {
  LineNoBump(s, x1, y1, x2, y2, c);
  ++s.version;
}

void BoxOutline(Screen& s, int x1, int y1, int x2, int y2, int c) {
  LineNoBump(s, x1, y1, x2, y1, c);
  LineNoBump(s, x1, y2, x2, y2, c);
  LineNoBump(s, x1, y1, x1, y2, c);
  LineNoBump(s, x2, y1, x2, y2, c);
  ++s.version;
}

void FillBox(Screen& s, int x1, int y1, int x2, int y2, int c) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int left = std::max(x1, 0), right = std::min(x2, kW - 1);
  const int top = std::max(y1, 0), bottom = std::min(y2, kH - 1);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    std::fill_n(s.pixels.begin() + (y * kW + left), right - left + 1, static_cast<uint8_t>(c & 15));
  }
  // Text cells the box covers whole are gone.
  for (int row = (top + 15) / 16 + 1; row * 16 - 1 <= bottom; ++row) {
    for (int col = (left + 7) / 8 + 1; col * 8 - 1 <= right; ++col) ForgetText(s, row, col);
  }
  ++s.version;
}

void Circle(Screen& s, int cx, int cy, int r, int c) {
  CirclePoints(r, [&](int dx, int dy) { Put(s, cx + dx, cy + dy, c); });
  ++s.version;
}

void Arc(Screen& s, int cx, int cy, int r, int c, double a1, double a2) {
  constexpr double kTurn = 2 * std::numbers::pi;
  if (r < 0 || !std::isfinite(a1) || !std::isfinite(a2)) return;
  // The arc runs counter-clockwise from a1 to a2 (through 0 when a2 < a1).
  // It takes the circle's own pixels whose angle lies in that range: a
  // radius drawn to an end point ends on or next to one of them, so the arc
  // and its radii close a sector without a gap a fill could leak through.
  const bool whole = a2 - a1 >= kTurn;
  const double start = std::fmod(std::fmod(a1, kTurn) + kTurn, kTurn);
  const double span = std::fmod(std::fmod(a2 - a1, kTurn) + kTurn, kTurn);
  constexpr double spare = 1e-9;  // end points on the range count as inside
  CirclePoints(r, [&](int dx, int dy) {
    if (!whole && (dx != 0 || dy != 0)) {
      // Screen y grows downwards: counter-clockwise on screen is up from the right.
      const double a = std::atan2(-static_cast<double>(dy), static_cast<double>(dx));
      const double from = std::fmod(a - start + 2 * kTurn, kTurn);
      if (from > span + spare && from < kTurn - spare) return;
    }
    Put(s, cx + dx, cy + dy, c);
  });
  ++s.version;
}

void Paint(Screen& s, int x, int y, int fill, int border) {
  if (!OnScreen(x, y)) return;
  border &= 15;
  const uint8_t paint = static_cast<uint8_t>(fill & 15);
  auto at = [&](int px, int py) -> uint8_t& { return s.pixels[static_cast<size_t>(py * kW + px)]; };
  if (at(x, y) == border) return;

  // Scanline fill: each seed grows into its whole run on its row, and the
  // rows above and below get one seed per run of fillable pixels beside it.
  // The visited map keeps a fill colour already present from stopping it.
  std::vector<bool> done(static_cast<size_t>(kW * kH));
  std::vector<std::pair<int, int>> seeds{{x, y}};
  auto open = [&](int px, int py) { return at(px, py) != border && !done[static_cast<size_t>(py * kW + px)]; };
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < kW - 1 && open(right + 1, sy)) ++right;
    for (int px = left; px <= right; ++px) {
      at(px, sy) = paint;
      done[static_cast<size_t>(sy * kW + px)] = true;
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kH) continue;
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        const bool o = open(px, ny);
        if (o && !inRun) seeds.emplace_back(px, ny);
        inRun = o;
      }
    }
  }
  ++s.version;
}

void GraphicsLocate(Screen& s, int row, int col) {
  s.graphicsRow = std::clamp(row, 1, Screen::kGraphicsRows);
  s.graphicsCol = std::clamp(col, 1, Screen::kCols);
}

void GraphicsPrint(Screen& s, std::string_view cp437) {
  auto wrap = [&s] {
    if (s.graphicsCol > Screen::kCols) {
      s.graphicsCol = 1;
      if (s.graphicsRow < Screen::kGraphicsRows) ++s.graphicsRow;
    }
  };
  GraphicsLocate(s, s.graphicsRow, s.graphicsCol);
  const uint8_t fg = static_cast<uint8_t>(s.graphicsColor & 15);
  for (char c : cp437) {
    wrap();
    const uint8_t ch = static_cast<uint8_t>(c);
    const int x0 = (s.graphicsCol - 1) * 8, y0 = (s.graphicsRow - 1) * 16;
    for (int dy = 0; dy < 16; ++dy) {
      const uint8_t bits = kFont8x16[ch][dy];
      uint8_t* p = s.pixels.data() + static_cast<size_t>((y0 + dy) * kW + x0);
      for (int dx = 0; dx < 8; ++dx) p[dx] = (bits & (0x80 >> dx)) ? fg : 0;
    }
    s.textMarks[static_cast<size_t>((s.graphicsRow - 1) * Screen::kCols + (s.graphicsCol - 1))] = {ch, fg};
    ++s.graphicsCol;
  }
  wrap();
  ++s.version;
}

void GraphicsPrintAt(Screen& s, int row, int col, std::string_view cp437) {
  GraphicsLocate(s, row, col);
  GraphicsPrint(s, cp437);
}

}  // namespace zeva::ui
