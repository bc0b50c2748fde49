// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual screen as a VGA monitor shows it: a picture of RGB pixels with
// the 8x16 font and the 16 VGA colours. The window device shows this picture;
// the screenshot tool writes it to a PNG.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/device.h"
#include "ui/layer.h"
#include "ui/screen.h"

namespace zeva::ui {

// The 16 colours of the VGA text attributes as 0xRRGGBB.
uint32_t VgaRgb(int index);

// Where the two blinking things of the text mode stand at one moment.
struct BlinkPhase {
  bool textOn = true;    // characters with the blink bit are drawn (else only their background)
  bool cursorOn = true;  // the text cursor is drawn where the screen shows it
  bool operator==(const BlinkPhase&) const = default;
};

// The phase at a time since start: the frame counter of a 70 Hz VGA screen,
// the cursor changing every 8 frames, blinking text every 16.
BlinkPhase PhaseAt(int64_t ms);
// Milliseconds from ms until the phase changes next.
int64_t MsToNextPhase(int64_t ms);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, row by row
};

// Text mode: 640x400 (80x25 cells of 8x16 pixels, more for a larger screen; background three bits,
// the blink bit hides a character in the off phase; a visible cursor is the
// cell's 14th and 15th pixel lines in its foreground colour). Graphics mode:
// 640x480 in the colours the palette gives.
Picture RenderScreen(const Screen& screen, BlinkPhase phase = {});

// The same into a 640x480 frame: text mode centred with 40 black lines above
// and below, so the frame keeps its size when the mode changes. A larger
// text screen gets a frame of its own cells (at least 640x480, the text
// centred in it).
void RenderFrame(const Screen& screen, BlinkPhase phase, Picture& frame);
inline constexpr int kFrameWidth = Screen::kWidth;
inline constexpr int kFrameHeight = Screen::kHeight;
inline constexpr int kTextTop = (Screen::kHeight - Screen::kRows * 16) / 2;  // 40

struct FrameSize {
  int width = kFrameWidth;
  int height = kFrameHeight;
  bool operator==(const FrameSize&) const = default;
};
// The frame RenderFrame draws the screen into, and the first pixel row of
// its text.
FrameSize FrameSizeOf(const Screen& screen);
int TextTopOf(const Screen& screen);

// The largest whole scale at which the frame and a title bar (kFrameMargin
// pixels) fit into a usable display area of w x h pixels; at least 1.
inline constexpr int kFrameMargin = 40;
int FitScale(int w, int h);

// The cells a window's area of w x h pixels holds at the whole scale its
// 640x480 frame has there (a window made larger holds more); 80 x 25 for
// an area that holds nothing.
Room RoomOfArea(int w, int h);

// True when the screen's look depends on the blink phase: text mode with a
// visible cursor or a cell with the blink bit.
bool DependsOnPhase(const Screen& screen);

// The cell under a pixel of the screen's frame (1-based), or false when the
// pixel shows no cell (outside, or in the black bands of the text mode).
// Graphics screens have 30 rows of 16 pixels.
bool CellOfFramePixel(const Screen& screen, int x, int y, int& row, int& col);
// The same for a screen of 80 x 25 in the given mode.
bool CellOfFramePixel(Screen::Mode mode, int x, int y, int& row, int& col);

}  // namespace zeva::ui
