// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics screen: pixel primitives, flood fill, text cells, colours and
// the 8x16 font.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/png.h"
#include "ui/screen.h"

namespace zeva::ui {
namespace {

constexpr double kPi = std::numbers::pi;

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { GraphicsMode(s); }

  // The pixels of colour c.
  std::set<std::pair<int, int>> PixelsOf(int c) const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < Screen::kHeight; ++y)
      for (int x = 0; x < Screen::kWidth; ++x)
        if (PixelAt(s, x, y) == c) out.insert({x, y});
    return out;
  }
  int Count(int c) const { return static_cast<int>(std::count(s.pixels.begin(), s.pixels.end(), c)); }
  Screen::TextMark Mark(int row, int col) const {
    return s.textMarks[static_cast<size_t>((row - 1) * Screen::kCols + (col - 1))];
  }

  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  Screen& s = *screen;
};

TEST_F(GraphicsTest, EgaValuesAndThePalette) {
  struct Case {
    int ega;
    uint32_t rgb;
  } cases[] = {{0, 0x000000},  {14, 0xAAAA55}, {63, 0xFFFFFF}, {1, 0x0000AA}, {2, 0x00AA00},
               {4, 0xAA0000},  {8, 0x000055},  {16, 0x005500}, {32, 0x550000}, {7, 0xAAAAAA},
               {56, 0x555555}, {20, 0xAA5500}};
  for (const Case& c : cases) EXPECT_EQ(EgaRgb(c.ega), c.rgb) << "EGA " << c.ega;

  EXPECT_EQ(PixelRgb(s, 0), 0x000000u);
  GraphicsColor(s, 1, 14);
  EXPECT_EQ(s.graphicsColor, 1);
  EXPECT_EQ(PixelRgb(s, 0), 0xAAAA55u);  // index 0 follows the palette
  EXPECT_EQ(PixelRgb(s, 1), 0x0000AAu);
  EXPECT_EQ(PixelRgb(s, 6), 0xAA5500u);
  EXPECT_EQ(PixelRgb(s, 8), 0x555555u);
  EXPECT_EQ(PixelRgb(s, 14), 0xFFFF55u);
  EXPECT_EQ(PixelRgb(s, 15), 0xFFFFFFu);
}

TEST_F(GraphicsTest, GraphicsModeStartsAfreshAndTextModeKeepsTheCells) {
  s.Put(3, 4, 'x', 0x1E);
  GraphicsColor(s, 4, 14);
  FillBox(s, 0, 0, 100, 100, 9);
  GraphicsPrintAt(s, 10, 10, "Hallo");
  TextMode(s);
  EXPECT_EQ(s.mode, Screen::Mode::Text);
  EXPECT_EQ(s.Get(3, 4), (Cell{'x', 0x1E}));

  GraphicsMode(s);
  EXPECT_EQ(s.mode, Screen::Mode::Graphics);
  EXPECT_EQ(Count(0), Screen::kWidth * Screen::kHeight);
  EXPECT_EQ(Mark(10, 10), Screen::TextMark{});
  EXPECT_EQ(s.graphicsColor, 15);
  EXPECT_EQ(s.palette0, 0);
  EXPECT_EQ(s.graphicsRow, 1);
  EXPECT_EQ(s.graphicsCol, 1);

  // Clearing keeps the colours.
  GraphicsColor(s, 4, 14);
  GraphicsPrintAt(s, 3, 3, "x");
  GraphicsClear(s);
  EXPECT_EQ(Count(0), Screen::kWidth * Screen::kHeight);
  EXPECT_EQ(Mark(3, 3), Screen::TextMark{});
  EXPECT_EQ(s.graphicsColor, 4);
  EXPECT_EQ(s.palette0, 14);
}

TEST_F(GraphicsTest, LinesDrawBothEndPointsAndOnePixelAStep) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {{10, 20, 30, 20}, {30, 20, 10, 20}, {5, 5, 5, 40},     {100, 100, 150, 150},
               {150, 100, 100, 150}, {0, 0, 7, 23}, {300, 284, 200, 279}, {7, 7, 7, 7}};
  for (const Case& c : cases) {
    GraphicsClear(s);
    Line(s, c.x1, c.y1, c.x2, c.y2, 12);
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2);
    EXPECT_EQ(PixelAt(s, c.x1, c.y1), 12);
    EXPECT_EQ(PixelAt(s, c.x2, c.y2), 12);
    const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    EXPECT_EQ(Count(12), std::max(dx, dy) + 1);
    // Every pixel lies within half a pixel of the ideal line.
    const double len = std::hypot(dx, dy);
    for (auto [x, y] : PixelsOf(12)) {
      if (len == 0) continue;
      const double dist = std::abs((c.x2 - c.x1) * (c.y1 - y) - (c.x1 - x) * (c.y2 - c.y1)) / len;
      EXPECT_LE(dist, 0.75) << x << "," << y;
    }
  }
  // An exact diagonal takes the diagonal pixels.
  GraphicsClear(s);
  Line(s, 20, 30, 25, 35, 3);
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(PixelAt(s, 20 + i, 30 + i), 3) << i;
}

TEST_F(GraphicsTest, BoxOutlineAndFilledBox) {
  BoxOutline(s, 50, 40, 10, 20, 15);  // corners in either order
  EXPECT_EQ(Count(15), 2 * (40 + 20));
  for (auto [x, y] : PixelsOf(15)) EXPECT_TRUE(x == 10 || x == 50 || y == 20 || y == 40) << x << "," << y;
  EXPECT_EQ(PixelAt(s, 10, 20), 15);
  EXPECT_EQ(PixelAt(s, 50, 40), 15);
  EXPECT_EQ(PixelAt(s, 30, 30), 0);

  FillBox(s, 200, 110, 100, 100, 8);
  EXPECT_EQ(Count(8), 101 * 11);
  EXPECT_EQ(PixelAt(s, 100, 100), 8);
  EXPECT_EQ(PixelAt(s, 200, 110), 8);
  EXPECT_EQ(PixelAt(s, 99, 100), 0);
  EXPECT_EQ(PixelAt(s, 201, 110), 0);
  EXPECT_EQ(PixelAt(s, 150, 111), 0);
}

TEST_F(GraphicsTest, FilledBoxForgetsTheTextsItCoversWhole) {
  GraphicsPrintAt(s, 2, 2, "AB");  // cells x 8..15 and 16..23, y 16..31
  FillBox(s, 8, 16, 20, 31, 1);
  EXPECT_EQ(Mark(2, 2), Screen::TextMark{});
  EXPECT_EQ(Mark(2, 3).ch, 'B');  // only partly covered
}

TEST_F(GraphicsTest, CircleIsSymmetricAtItsRadius) {
  const int cx = 200, cy = 150;
  for (int r : {1, 7, 45, 100}) {
    GraphicsClear(s);
    Circle(s, cx, cy, r, 15);
    SCOPED_TRACE(r);
    for (auto [dx, dy] : {std::pair{r, 0}, {-r, 0}, {0, r}, {0, -r}}) EXPECT_EQ(PixelAt(s, cx + dx, cy + dy), 15);
    const auto pixels = PixelsOf(15);
    for (auto [x, y] : pixels) {
      const int dx = x - cx, dy = y - cy;
      EXPECT_NEAR(std::hypot(dx, dy), r, 0.75) << dx << "," << dy;
      // Square pixels: mirrored in both axes and the diagonal.
      EXPECT_TRUE(pixels.contains({cx - dx, cy + dy}));
      EXPECT_TRUE(pixels.contains({cx + dx, cy - dy}));
      EXPECT_TRUE(pixels.contains({cx + dy, cy + dx}));
    }
  }
  // The ring is closed: a fill inside stays inside.
  GraphicsClear(s);
  Circle(s, cx, cy, 45, 15);
  Paint(s, cx, cy, 7, 15);
  for (auto [x, y] : PixelsOf(7)) EXPECT_LT(std::hypot(x - cx, y - cy), 45) << x << "," << y;
  EXPECT_GT(Count(7), 6000);  // about pi * 44^2
}

// The angle of pixel (x, y) around the centre, counter-clockwise from the
// right on a screen whose y grows downwards, in [0, 2 pi).
double AngleOf(int dx, int dy) {
  const double a = std::atan2(-dy, dx);
  return a < 0 ? a + 2 * kPi : a;
}

TEST_F(GraphicsTest, ArcDrawsOnlyItsAngleRange) {
  const int cx = 300, cy = 200, r = 40;
  struct Case {
    double a1, a2;
    double from, to;  // the angle range drawn (to < from: through 0)
  } cases[] = {
      {0, kPi / 2, 0, kPi / 2},                 // upper right quarter
      {kPi / 2, kPi, kPi / 2, kPi},             // upper left
      {kPi, 3 * kPi / 2, kPi, 3 * kPi / 2},     // lower left
      {3 * kPi / 2, kPi / 2, 3 * kPi / 2, kPi / 2},  // the right half, through 0
      {1.0, 1.0 + 2 * kPi, 0, 2 * kPi},         // a full turn
  };
  for (const Case& c : cases) {
    GraphicsClear(s);
    Arc(s, cx, cy, r, 4, c.a1, c.a2);
    SCOPED_TRACE(::testing::Message() << c.a1 << ".." << c.a2);
    const auto arc = PixelsOf(4);
    ASSERT_FALSE(arc.empty());
    const double spare = 1e-6;
    auto inRange = [&](double a, double margin) {
      if (c.to - c.from >= 2 * kPi) return true;
      double from = c.from - margin, to = c.to + margin;
      if (c.to < c.from) return a >= from || a <= to;
      if (from < 0 && a >= from + 2 * kPi) return true;
      if (to > 2 * kPi && a <= to - 2 * kPi) return true;
      return a >= from && a <= to;
    };
    for (auto [x, y] : arc) EXPECT_TRUE(inRange(AngleOf(x - cx, y - cy), spare)) << x - cx << "," << y - cy;
    // The arc is the circle's own pixels in that range, all of them.
    GraphicsClear(s);
    Circle(s, cx, cy, r, 15);
    for (auto [x, y] : PixelsOf(15)) {
      if (inRange(AngleOf(x - cx, y - cy), 0)) {
        EXPECT_TRUE(arc.contains({x, y})) << x - cx << "," << y - cy;
      }
    }
  }
  // The upper right quarter reaches both axes and nothing below or left.
  GraphicsClear(s);
  Arc(s, cx, cy, r, 4, 0, kPi / 2);
  EXPECT_EQ(PixelAt(s, cx + r, cy), 4);
  EXPECT_EQ(PixelAt(s, cx, cy - r), 4);
  EXPECT_EQ(PixelAt(s, cx - r, cy), 0);
  EXPECT_EQ(PixelAt(s, cx, cy + r), 0);
}

// A gauge sector: the disc, both radii and the arc between them close the
// sector, so a fill from inside it never leaks into the rest of the disc.
TEST_F(GraphicsTest, ArcAndRadiiCloseASectorForTheFill) {
  const int cx = 82, cy = 388, r = 45;
  for (double a : {0.15, 0.5, 1.0, 1.7, 2.5, 3.1, 3.6, 4.4, 5.2, 6.0}) {
    GraphicsClear(s);
    Circle(s, cx, cy, r, 15);
    Paint(s, cx, cy, 7, 15);
    Line(s, cx, cy, cx + r, cy, 4);
    const int ex = static_cast<int>(std::lround(cx + r * std::cos(a)));
    const int ey = static_cast<int>(std::lround(cy - r * std::sin(a)));
    Line(s, cx, cy, ex, ey, 4);
    Arc(s, cx, cy, r, 4, 0, a);
    const int fx = static_cast<int>(std::lround(cx + 0.6 * r * std::cos(a / 2)));
    const int fy = static_cast<int>(std::lround(cy - 0.6 * r * std::sin(a / 2)));
    Paint(s, fx, fy, 2, 4);
    SCOPED_TRACE(a);
    EXPECT_EQ(PixelAt(s, fx, fy), 2);
    for (auto [x, y] : PixelsOf(2)) {
      ASSERT_LE(std::hypot(x - cx, y - cy), r) << x - cx << "," << y - cy;
      const double pa = AngleOf(x - cx, y - cy);
      ASSERT_LE(pa, a + 0.2) << x - cx << "," << y - cy;
    }
    // The rest of the disc stays grey.
    const double other = (a + 2 * kPi) / 2;
    EXPECT_EQ(PixelAt(s, static_cast<int>(std::lround(cx + 0.6 * r * std::cos(other))),
                      static_cast<int>(std::lround(cy - 0.6 * r * std::sin(other)))),
              7);
  }
}

TEST_F(GraphicsTest, FloodFillIsBoundedByItsColour) {
  BoxOutline(s, 100, 100, 200, 150, 8);
  Pixel(s, 150, 120, 3);  // other colours inside are filled over
  Line(s, 101, 130, 199, 130, 7);  // the fill colour already there does not stop it
  Paint(s, 150, 125, 7, 8);
  EXPECT_EQ(PixelAt(s, 150, 140), 7);
  EXPECT_EQ(Count(7), 99 * 49);
  EXPECT_EQ(PixelAt(s, 101, 101), 7);
  EXPECT_EQ(PixelAt(s, 199, 149), 7);
  EXPECT_EQ(PixelAt(s, 150, 120), 7);
  EXPECT_EQ(PixelAt(s, 100, 100), 8);
  EXPECT_EQ(PixelAt(s, 99, 125), 0);

  // Starting on the border colour does nothing.
  GraphicsClear(s);
  BoxOutline(s, 100, 100, 200, 150, 8);
  Paint(s, 100, 125, 7, 8);
  EXPECT_EQ(Count(7), 0);
  EXPECT_EQ(Count(8), 2 * (100 + 50));

  // A box of another colour is no border: the fill runs over it.
  GraphicsClear(s);
  BoxOutline(s, 100, 100, 200, 150, 15);
  Paint(s, 150, 125, 7, 8);
  EXPECT_EQ(Count(7), Screen::kWidth * Screen::kHeight);

  // A gap in the border lets the fill out into the whole screen.
  GraphicsClear(s);
  BoxOutline(s, 100, 100, 200, 150, 8);
  Pixel(s, 200, 130, 0);
  Paint(s, 150, 125, 7, 8);
  EXPECT_EQ(Count(7), Screen::kWidth * Screen::kHeight - (2 * (100 + 50) - 1));

  // A diagonal border holds: the fill moves in four directions only.
  GraphicsClear(s);
  Line(s, 0, 50, 50, 0, 8);
  Paint(s, 5, 5, 7, 8);
  for (auto [x, y] : PixelsOf(7)) EXPECT_LT(x + y, 50) << x << "," << y;
}

TEST_F(GraphicsTest, FloodFillFollowsWindingPaths) {
  // A comb: the fill starts in one tooth and must go down, along and up
  // into every other tooth.
  FillBox(s, 10, 10, 110, 80, 8);
  for (int i = 0; i < 5; ++i) FillBox(s, 15 + 20 * i, 15, 25 + 20 * i, 70, 0);
  FillBox(s, 15, 60, 105, 70, 0);
  Paint(s, 100, 20, 2, 8);
  EXPECT_EQ(Count(2), 5 * 11 * 56 - 5 * 11 * 11 + 91 * 11);
  EXPECT_EQ(PixelAt(s, 20, 15), 2);
  EXPECT_EQ(PixelAt(s, 12, 12), 8);
}

TEST_F(GraphicsTest, TextCellsTakeTheTextColourOnColourZero) {
  FillBox(s, 0, 0, 200, 150, 9);  // whatever was drawn before
  GraphicsColor(s, 1, 14);
  GraphicsPrintAt(s, 5, 5, Utf8ToCp437("Aä"));
  for (int i = 0; i < 2; ++i) {
    const uint8_t ch = i == 0 ? 'A' : 0x84;
    const int x0 = 8 * (5 - 1 + i), y0 = 16 * (5 - 1);
    for (int dy = 0; dy < 16; ++dy)
      for (int dx = 0; dx < 8; ++dx)
        ASSERT_EQ(PixelAt(s, x0 + dx, y0 + dy), (kFont8x16[ch][dy] & (0x80 >> dx)) ? 1 : 0) << i << ":" << dx << "," << dy;
    EXPECT_EQ(Mark(5, 5 + i), (Screen::TextMark{ch, 1}));
  }
  EXPECT_EQ(PixelAt(s, 31, 64), 9);  // beside the cells
  EXPECT_EQ(PixelAt(s, 48, 64), 9);
  EXPECT_EQ(PixelAt(s, 32, 80), 9);
  EXPECT_EQ(s.graphicsRow, 5);
  EXPECT_EQ(s.graphicsCol, 7);

  // The cursor moves on: the next text follows, in the colour of its time.
  GraphicsColor(s, 4, 14);
  GraphicsPrint(s, "x");
  EXPECT_EQ(Mark(5, 7), (Screen::TextMark{'x', 4}));
}

TEST_F(GraphicsTest, TextWrapsAtColumn80AndStaysOnTheLastRow) {
  GraphicsPrintAt(s, 3, 79, "abc");
  EXPECT_EQ(Mark(3, 79).ch, 'a');
  EXPECT_EQ(Mark(3, 80).ch, 'b');
  EXPECT_EQ(Mark(4, 1).ch, 'c');
  EXPECT_EQ(s.graphicsRow, 4);
  EXPECT_EQ(s.graphicsCol, 2);

  GraphicsPrintAt(s, 30, 80, "yz");
  EXPECT_EQ(Mark(30, 80).ch, 'y');
  EXPECT_EQ(Mark(30, 1).ch, 'z');
  GraphicsPrintAt(s, 40, 90, "q");  // clamped to the grid
  EXPECT_EQ(Mark(30, 80).ch, 'q');
}

TEST_F(GraphicsTest, DrawingOutsideTheScreenIsClipped) {
  for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, 480}, {0, -1}, {INT_MIN, INT_MAX}}) {
    Pixel(s, x, y, 5);
    EXPECT_EQ(PixelAt(s, x, y), 0);
    Paint(s, x, y, 5, 8);
  }
  EXPECT_EQ(Count(5), 0);
  FillBox(s, -50, -50, -1, 479, 5);
  FillBox(s, 640, 0, 700, 10, 5);
  EXPECT_EQ(Count(5), 0);

  // Lines crossing the border keep their on-screen part.
  Line(s, -100, -100, 700, 700, 5);
  EXPECT_EQ(PixelAt(s, 0, 0), 5);
  EXPECT_EQ(PixelAt(s, 479, 479), 5);
  EXPECT_EQ(Count(5), 480);
  GraphicsClear(s);
  Line(s, INT_MIN, 240, INT_MAX, 240, 5);
  EXPECT_EQ(Count(5), 640);
  GraphicsClear(s);
  Line(s, 320, INT_MIN / 2, 320, INT_MAX / 2, 5);
  EXPECT_EQ(Count(5), 480);

  BoxOutline(s, -10, -10, 650, 490, 6);
  Circle(s, 0, 0, 50, 6);
  Circle(s, 639, 479, 700, 6);
  Arc(s, 639, 0, 30, 6, 0, 2 * kPi);
  EXPECT_GT(Count(6), 0);
}

TEST_F(GraphicsTest, EveryDrawingChangesTheVersion) {
  // Devices skip presenting an unchanged screen, so each call must count.
  const std::function<void()> draws[] = {
      [&] { Pixel(s, 1, 1, 2); },          [&] { Line(s, 0, 0, 9, 9, 2); },
      [&] { BoxOutline(s, 0, 0, 9, 9, 2); }, [&] { FillBox(s, 0, 0, 9, 9, 3); },
      [&] { Circle(s, 50, 50, 9, 2); },     [&] { Arc(s, 50, 50, 9, 2, 0, 1); },
      [&] { Paint(s, 300, 300, 4, 2); },    [&] { GraphicsPrintAt(s, 1, 1, "a"); },
      [&] { GraphicsColor(s, 1, 14); },     [&] { GraphicsClear(s); },
  };
  for (const auto& draw : draws) {
    const uint64_t before = s.version;
    draw();
    EXPECT_GT(s.version, before);
  }
}

TEST(FontTest, CodePage437Glyphs) {
  auto row = [](int ch, int r) { return kFont8x16[ch][r]; };
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(row(0xDB, r), 0xFF) << r;                   // █
    EXPECT_EQ(row(0xDF, r), r < 8 ? 0xFF : 0x00) << r;    // ▀
    EXPECT_EQ(row(0xDC, r), r < 8 ? 0x00 : 0xFF) << r;    // ▄
    EXPECT_EQ(row(0x20, r), 0) << r;
    EXPECT_EQ(row(0x00, r), 0) << r;
    EXPECT_EQ(row(0xB3, r), row(0xB3, 0)) << r;           // │ joins top to bottom
    EXPECT_EQ(row(0xBA, r), row(0xBA, 0)) << r;           // so does ║
  }
  // │ is one stroke, ║ two: runs of set bits in a row.
  auto runs = [](unsigned bits) {
    int n = 0;
    for (int b = 7; b >= 0; --b) n += (bits >> b & 1) && !(b < 7 && (bits >> (b + 1) & 1));
    return n;
  };
  EXPECT_EQ(runs(row(0xB3, 0)), 1);
  EXPECT_EQ(runs(row(0xBA, 0)), 2);
  // ─ and ═ reach both sides of the cell; ═ has two lines, not one.
  int single = 0, doubled = 0;
  for (int r = 0; r < 16; ++r) {
    single += row(0xC4, r) == 0xFF;
    doubled += row(0xCD, r) == 0xFF && (r == 0 || row(0xCD, r - 1) != 0xFF);
  }
  EXPECT_GE(single, 1);
  EXPECT_EQ(doubled, 2);

  // Every other code has a glyph of its own (umlauts, symbols, Greek).
  std::set<std::vector<uint8_t>> seen;
  for (int ch = 0; ch < 256; ++ch) {
    if (ch == 0x00 || ch == 0x20 || ch == 0xFF) continue;
    std::vector<uint8_t> glyph(kFont8x16[ch], kFont8x16[ch] + 16);
    EXPECT_NE(glyph, std::vector<uint8_t>(16, 0)) << "blank glyph for " << ch;
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << ch << " is another code's";
  }
}

// Reads a PNG back as 0xRRGGBB pixels.
std::vector<uint32_t> DecodePng(const std::string& file, int& w, int& h) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  std::vector<uint32_t> rgb;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) rgb.push_back(uint32_t{bytes[i]} << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
  return rgb;
}

TEST(PngTest, PicturesComeBackPixelForPixel) {
  struct Case {
    int w, h, colours;
  } cases[] = {{640, 480, 16}, {3, 2, 1}, {16, 16, 256}, {257, 1, 257}, {40, 30, 1200}};
  for (const Case& c : cases) {
    std::vector<uint32_t> rgb(static_cast<size_t>(c.w * c.h));
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (static_cast<uint32_t>((i * 7) % c.colours) * 0x9E3779u) & 0xFFFFFF;  // distinct colours
    const std::string file = EncodePng(rgb.data(), c.w, c.h);
    ASSERT_EQ(file.substr(0, 8), "\x89PNG\r\n\x1a\n");
    int w = 0, h = 0;
    EXPECT_EQ(DecodePng(file, w, h), rgb) << c.colours << " colours";
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  // A screen picture of few colours stays small.
  std::vector<uint32_t> screen(640 * 480, 0xAAAA55);
  for (int y = 100; y < 300; ++y)
    for (int x = 50; x < 400; ++x) screen[static_cast<size_t>(y * 640 + x)] = (x / 20 % 2) ? 0xFFFFFF : 0x0000AA;
  EXPECT_LT(EncodePng(screen.data(), 640, 480).size(), 8000u);
  EXPECT_THROW(EncodePng(screen.data(), 0, 10), std::runtime_error);
}

}  // namespace
}  // namespace zeva::ui
