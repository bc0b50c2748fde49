// SPDX-License-Identifier: GPL-3.0-or-later
// The screen as a VGA monitor shows it: glyphs, colours, blinking, the text
// cursor, the 640x480 frame and the cells under its pixels.
#include <gtest/gtest.h>

#include <cstdint>

#include "every_folder.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/render.h"
#include "ui/screen.h"

namespace zeva::ui {
namespace {

// Renders small hand-filled screens and compares their pixels with colours worked out from the
// font table and fixed RGB values. At reads one pixel from the rows stored top to bottom, and
// ExpectCell uses it to check a whole 8x16 character cell. The later tests turn from pixels to the
// timing and geometry around them: the blink clock, the cell under a frame pixel and the
// whole-number scale.
uint32_t At(const Picture& p, int x, int y) { return p.rgb[static_cast<size_t>(y * p.width + x)]; }

// Checks that the cell (row, col) of a text picture shows the glyph ch in fg
// on bg, with the rows in cursorLines drawn solid.
void ExpectCell(const Picture& p, int top, int row, int col, uint8_t ch, uint32_t fg, uint32_t bg,
                bool cursor = false, bool glyph = true) {
  for (int dy = 0; dy < 16; ++dy) {
    // With glyph false the cell must be plain background, which is how blinking text looks in its
    // off phase.
    uint8_t bits = glyph ? kFont8x16[ch][dy] : 0;
    if (cursor && (dy == 13 || dy == 14)) bits = 0xFF;
    for (int dx = 0; dx < 8; ++dx) {
      // Bit 7 of a font row is the leftmost pixel, so dx 0 tests 0x80 and dx 7 tests 0x01.
      const uint32_t want = (bits & (0x80 >> dx)) ? fg : bg;
      // Rows and columns count from 1: cell 25,80 covers x 632 to 639 and y 384 to 399 when top is
      // 0. A failed ASSERT leaves this helper, not the test that called it.
      ASSERT_EQ(At(p, (col - 1) * 8 + dx, top + (row - 1) * 16 + dy), want)
          << "cell " << row << "," << col << " pixel " << dx << "," << dy;
    }
  }
}

TEST(Render, TextCellsInTheVgaColoursWithThreeBackgroundBits) {
  Screen s;
  s.Put(1, 1, 'A', 0x1E);    // yellow on blue
  s.Put(25, 80, 0x81, 0x4F);  // ü white on red, the last cell
  // 0xCE has the high digit 1100: its top bit means blinking, and the other three give background
  // 4, red.
  s.Put(12, 40, 'x', 0xCE);   // blink bit; background 12 shows as 4
  const Picture p = RenderScreen(s);
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  ExpectCell(p, 0, 1, 1, 'A', 0xFFFF55, 0x0000AA);
  ExpectCell(p, 0, 25, 80, 0x81, 0xFFFFFF, 0xAA0000);
  ExpectCell(p, 0, 12, 40, 'x', 0xFFFF55, 0xAA0000);
  ExpectCell(p, 0, 2, 1, ' ', 0xAAAAAA, 0x000000);  // the blank default cell
}

TEST(Render, BlinkingTextHidesInTheOffPhaseAndOnlyIt) {
  Screen s;
  s.Put(3, 3, 'B', 0x9F);  // blinking white on blue
  s.Put(3, 4, 'C', 0x1F);
  const Picture off = RenderScreen(s, {.textOn = false, .cursorOn = true});
  // The blue background must stay while the glyph vanishes; the neighbour C has the same colours
  // without the blink bit and must not change.
  ExpectCell(off, 0, 3, 3, 'B', 0xFFFFFF, 0x0000AA, false, false);
  ExpectCell(off, 0, 3, 4, 'C', 0xFFFFFF, 0x0000AA);
  const Picture on = RenderScreen(s, {.textOn = true, .cursorOn = true});
  ExpectCell(on, 0, 3, 3, 'B', 0xFFFFFF, 0x0000AA);
}

TEST(Render, TheCursorIsTwoLinesInTheCellsForegroundWhileOn) {
  Screen s;
  s.Put(5, 10, 'k', 0x1E);
  s.cursorRow = 5;
  s.cursorCol = 10;
  s.cursorVisible = true;
  // The cursor needs both the screen's cursorVisible and the phase's cursorOn; the two checks
  // below drop one of them at a time.
  ExpectCell(RenderScreen(s, {.textOn = true, .cursorOn = true}), 0, 5, 10, 'k', 0xFFFF55, 0x0000AA, true);
  ExpectCell(RenderScreen(s, {.textOn = true, .cursorOn = false}), 0, 5, 10, 'k', 0xFFFF55, 0x0000AA, false);
  s.cursorVisible = false;
  ExpectCell(RenderScreen(s, {.textOn = true, .cursorOn = true}), 0, 5, 10, 'k', 0xFFFF55, 0x0000AA, false);
}

TEST(Render, TheFrameCentresTheTextModeAndFillsWithGraphics) {
  Screen s;
  s.SetColor(15, 1);
  s.Clear();
  s.Put(1, 1, 'Z', 0x2F);
  Picture frame;
  RenderFrame(s, {}, frame);
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 480);
  const Picture text = RenderScreen(s);
  for (int y = 0; y < 480; ++y) {
    // A step of 7 shares no factor with the cell width of 8, so the samples still reach all eight
    // pixel columns of a glyph.
    for (int x = 0; x < 640; x += 7) {
      // The 400 text lines leave 80 of the 480 free: 40 black ones above and 40 below.
      const uint32_t want = (y < 40 || y >= 440) ? 0 : At(text, x, y - 40);
      ASSERT_EQ(At(frame, x, y), want) << x << "," << y;
    }
  }

  GraphicsMode(s);
  GraphicsColor(s, 14, 1);  // palette 0 as EGA 1: dark blue
  Pixel(s, 639, 479, 4);
  RenderFrame(s, {.textOn = false, .cursorOn = false}, frame);
  EXPECT_EQ(At(frame, 0, 0), EgaRgb(1));
  EXPECT_EQ(At(frame, 639, 479), VgaRgb(4));
  // The frame was drawn with both phases off and the screen with the default phase, so equality
  // shows that graphics ignore blinking.
  EXPECT_EQ(frame.rgb, RenderScreen(s).rgb);
}

TEST(Render, PhasesFollowTheFrameCounterOfA70HzScreen) {
  // A frame number is ms x 70 / 1000 rounded down: 114 ms gives 7 and 115 ms gives 8. The cursor
  // changes every 8 frames and the text every 16.
  EXPECT_EQ(PhaseAt(0), (BlinkPhase{true, true}));
  EXPECT_EQ(PhaseAt(114), (BlinkPhase{true, true}));
  EXPECT_EQ(PhaseAt(115), (BlinkPhase{true, false}));  // frame 8: the cursor goes off
  EXPECT_EQ(PhaseAt(229), (BlinkPhase{false, true}));  // frame 16: text off, cursor on
  EXPECT_EQ(PhaseAt(458), (BlinkPhase{true, true}));   // frame 32
  // The phase holds until MsToNextPhase says and changes then.
  for (int64_t ms = 0; ms < 3000; ++ms) {
    // From ms 0 the wait is 115: 114 still has the same phase and 115 has the next. The loop runs
    // through more than six periods of 32 frames.
    const int64_t next = MsToNextPhase(ms);
    ASSERT_GE(next, 1);
    ASSERT_EQ(PhaseAt(ms + next - 1), PhaseAt(ms)) << ms;
    ASSERT_NE(PhaseAt(ms + next), PhaseAt(ms + next - 1)) << ms;
  }
}

TEST(Render, OnlyTextWithCursorOrBlinkDependsOnThePhase) {
  Screen s;
  EXPECT_FALSE(DependsOnPhase(s));
  // The blinking cell is the last one, so a scan that stops early would miss it.
  s.Put(25, 80, 'x', 0x87);
  EXPECT_TRUE(DependsOnPhase(s));
  s.Put(25, 80, 'x', 0x07);
  s.cursorVisible = true;
  EXPECT_TRUE(DependsOnPhase(s));
  GraphicsMode(s);
  EXPECT_FALSE(DependsOnPhase(s));
}

TEST(Render, TheCellUnderAFramePixel) {
  struct Case {
    Screen::Mode mode;
    int x, y;
    bool inside;
    int row, col;
  };
  // Text pixels are moved up by the 40-line border first: y 56 gives (56 - 40) / 16 + 1 = row 2.
  // Graphics has no border, so its 480 lines make 30 rows.
  const Case cases[] = {
      {Screen::Mode::Text, 0, 40, true, 1, 1},        {Screen::Mode::Text, 639, 439, true, 25, 80},
      {Screen::Mode::Text, 8, 56, true, 2, 2},        {Screen::Mode::Text, 5, 39, false, 0, 0},
      {Screen::Mode::Text, 5, 440, false, 0, 0},      {Screen::Mode::Text, -1, 100, false, 0, 0},
      {Screen::Mode::Graphics, 0, 0, true, 1, 1},     {Screen::Mode::Graphics, 639, 479, true, 30, 80},
      {Screen::Mode::Graphics, 640, 0, false, 0, 0},  {Screen::Mode::Graphics, 0, -1, false, 0, 0},
  };
  for (const Case& c : cases) {
    int row = 0, col = 0;
    ASSERT_EQ(CellOfFramePixel(c.mode, c.x, c.y, row, col), c.inside) << c.x << "," << c.y;
    if (c.inside) {
      EXPECT_EQ(std::pair(row, col), std::pair(c.row, c.col)) << c.x << "," << c.y;
    }
  }
}

TEST(Render, TheScaleIsTheLargestWholeOneThatFits) {
  struct Case {
    int w, h, scale;
  };
  // The pair 999 and 1000 shows that scale 2 asks for 500 lines per step, more than the frame's
  // 480. 320x200 is too small even for scale 1 and still gets 1.
  const Case cases[] = {
      {1280, 1024, 2}, {1920, 1080, 2}, {1366, 768, 1}, {3840, 2160, 4},
      {1280, 999, 1},  {1280, 1000, 2}, {800, 600, 1},  {320, 200, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FitScale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

// A larger text screen gets a frame of its cells, at least 640 x 480, the
// text centred in it; the cell under a pixel is found in that frame.
TEST(Render, ALargerScreenHasAFrameOfItsCells) {
  struct Case {
    int rows, cols;
    int width, height, top;  // the frame and the first pixel row of the text
    int x, y;                // a pixel and the cell under it (0: none)
    int row, col;
  };
  const Case cases[] = {
      {25, 80, 640, 480, 40, 639, 439, 25, 80},
      {27, 90, 720, 480, 24, 719, 24, 1, 90},    // fewer than 30 rows: black bands above and below
      {27, 90, 720, 480, 24, 5, 23, 0, 0},       // in the band
      {33, 100, 800, 528, 0, 799, 527, 33, 100},
      {33, 100, 800, 528, 0, 800, 10, 0, 0},     // right of the cells
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    Screen s;
    s.Resize(c.rows, c.cols);
    s.SetColor(15, 1);
    s.Clear();
    s.Put(c.rows, c.cols, 'Z', 0x4E);
    Picture frame;
    RenderFrame(s, {}, frame);
    ASSERT_EQ(frame.width, c.width);
    ASSERT_EQ(frame.height, c.height);
    EXPECT_EQ(TextTopOf(s), c.top);
    const Picture text = RenderScreen(s);
    ASSERT_EQ(text.width, c.cols * 8);
    for (int y = 0; y < frame.height; y += 3)
      for (int x = 0; x < frame.width; x += 5) {
        const bool inText = y >= c.top && y < c.top + c.rows * 16 && x < c.cols * 8;
        ASSERT_EQ(At(frame, x, y), inText ? At(text, x, y - c.top) : 0u) << x << "," << y;
      }
    int row = 0, col = 0;
    ASSERT_EQ(CellOfFramePixel(s, c.x, c.y, row, col), c.row != 0) << c.x << "," << c.y;
    if (c.row != 0) {
      EXPECT_EQ(std::pair(row, col), std::pair(c.row, c.col));
    }
  }
}

}  // namespace
}  // namespace zeva::ui
