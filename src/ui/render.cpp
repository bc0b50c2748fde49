// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/render.h"

#include <algorithm>

#include "ui/font.h"
#include "ui/graphics.h"

namespace zeva::ui {

namespace {

constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                               0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

constexpr int kCellW = 8;
constexpr int kCellH = 16;
constexpr int kCursorFirstLine = 13;  // 0-based lines 13 and 14 of the cell
constexpr int kCursorLastLine = 14;

int64_t FrameAt(int64_t ms) { return ms < 0 ? 0 : ms * 70 / 1000; }

// Draws the text cells into rgb (w pixels wide) from pixel row top.
void DrawText(const Screen& s, BlinkPhase phase, uint32_t* rgb, int w, int top) {
  const bool cursor = s.cursorVisible && phase.cursorOn && s.Inside(s.cursorRow, s.cursorCol);
  for (int r = 1; r <= s.rows(); ++r) {
    for (int c = 1; c <= s.cols(); ++c) {
      const Cell cell = s.Get(r, c);
      const uint32_t fg = kVga[cell.attr & 15];
      const uint32_t bg = kVga[(cell.attr >> 4) & 7];
      const bool hidden = (cell.attr & 0x80) != 0 && !phase.textOn;
      const bool hasCursor = cursor && r == s.cursorRow && c == s.cursorCol;
      for (int dy = 0; dy < kCellH; ++dy) {
        uint8_t bits = hidden ? 0 : kFont8x16[cell.ch][dy];
        if (hasCursor && dy >= kCursorFirstLine && dy <= kCursorLastLine) bits = 0xFF;
        uint32_t* line = rgb + static_cast<size_t>(top + (r - 1) * kCellH + dy) * static_cast<size_t>(w) +
                         static_cast<size_t>((c - 1) * kCellW);
        for (int dx = 0; dx < kCellW; ++dx) line[dx] = (bits & (0x80 >> dx)) ? fg : bg;
      }
    }
  }
}

void DrawGraphics(const Screen& s, uint32_t* rgb) {
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = PixelRgb(s, i);
  for (size_t i = 0; i < s.pixels.size(); ++i) rgb[i] = colours[s.pixels[i] & 15];
}

}  // namespace

uint32_t VgaRgb(int index) { return kVga[index & 15]; }

BlinkPhase PhaseAt(int64_t ms) {
  const int64_t frame = FrameAt(ms);
  return BlinkPhase{(frame & 16) == 0, (frame & 8) == 0};
}

int64_t MsToNextPhase(int64_t ms) {
  if (ms < 0) ms = 0;
  const int64_t next = (FrameAt(ms) / 8 + 1) * 8;  // the next frame where bit 3 or 4 turns
  // The first millisecond that counts as that frame.
  const int64_t at = (next * 1000 + 69) / 70;
  return at > ms ? at - ms : 1;
}

Picture RenderScreen(const Screen& screen, BlinkPhase phase) {
  Picture p;
  p.width = Screen::kWidth;
  if (screen.mode == Screen::Mode::Graphics) {
    p.height = Screen::kHeight;
    p.rgb.resize(screen.pixels.size());
    DrawGraphics(screen, p.rgb.data());
  } else {
    p.width = screen.cols() * kCellW;
    p.height = screen.rows() * kCellH;
    p.rgb.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
    DrawText(screen, phase, p.rgb.data(), p.width, 0);
  }
  return p;
}

FrameSize FrameSizeOf(const Screen& screen) {
  if (screen.mode == Screen::Mode::Graphics) return FrameSize{};
  return FrameSize{std::max(kFrameWidth, screen.cols() * kCellW), std::max(kFrameHeight, screen.rows() * kCellH)};
}

int TextTopOf(const Screen& screen) { return (FrameSizeOf(screen).height - screen.rows() * kCellH) / 2; }

void RenderFrame(const Screen& screen, BlinkPhase phase, Picture& frame) {
  const FrameSize size = FrameSizeOf(screen);
  frame.width = size.width;
  frame.height = size.height;
  frame.rgb.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0);
  if (screen.mode == Screen::Mode::Graphics) {
    DrawGraphics(screen, frame.rgb.data());
  } else {
    DrawText(screen, phase, frame.rgb.data(), size.width, TextTopOf(screen));
  }
}

int FitScale(int w, int h) {
  const int k = std::min(w / kFrameWidth, (h - kFrameMargin) / kFrameHeight);
  return k < 1 ? 1 : k;
}

Room RoomOfArea(int w, int h) {
  if (w <= 0 || h <= 0) return Room{};
  const int k = std::max(1, std::min(w / kFrameWidth, h / kFrameHeight));
  return Room{h / (16 * k), w / (8 * k)};
}

bool DependsOnPhase(const Screen& screen) {
  if (screen.mode != Screen::Mode::Text) return false;
  if (screen.cursorVisible && screen.Inside(screen.cursorRow, screen.cursorCol)) return true;
  for (int r = 1; r <= screen.rows(); ++r) {
    for (int c = 1; c <= screen.cols(); ++c) {
      if (screen.Get(r, c).attr & 0x80) return true;
    }
  }
  return false;
}

namespace {

bool CellOfPixel(bool graphics, int rows, int cols, int top, int x, int y, int& row, int& col) {
  if (graphics) {
    if (x < 0 || x >= kFrameWidth || y < 0 || y >= kFrameHeight) return false;
    row = y / kCellH + 1;
  } else {
    if (x < 0 || x >= cols * kCellW || y < top || y >= top + rows * kCellH) return false;
    row = (y - top) / kCellH + 1;
  }
  col = x / kCellW + 1;
  return true;
}

}  // namespace

bool CellOfFramePixel(const Screen& screen, int x, int y, int& row, int& col) {
  return CellOfPixel(screen.mode == Screen::Mode::Graphics, screen.rows(), screen.cols(), TextTopOf(screen), x, y,
                     row, col);
}

bool CellOfFramePixel(Screen::Mode mode, int x, int y, int& row, int& col) {
  return CellOfPixel(mode == Screen::Mode::Graphics, Screen::kRows, Screen::kCols, kTextTop, x, y, row, col);
}

}  // namespace zeva::ui
