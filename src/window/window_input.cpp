// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/window_input.h"

#include <algorithm>

#include "base/cp437.h"
#include "ui/keys.h"
#include "ui/render.h"

namespace zeva::window {

// Maps typed letters and characters to 16-bit keys, and left-button pixels to cell events. A
// letter's scan code goes in the high byte; the Ctrl key takes that value and fills in the low
// byte. FrameMouse runs from Press through Move to Release, with dragging_ as the gate and row_
// and col_ as the last cell that Press or Move sent.
uint16_t KeyOfAltLetter(uint8_t letter) { return static_cast<uint16_t>(ui::KeyScan(ui::KeyOfChar(letter)) << 8); }

uint16_t KeyOfCtrlLetter(uint8_t letter) {
  // 'a' gives 0x01 and 'z' 0x1A, so 'h' lands on 0x08 and leaves as Backspace below, without its
  // scan code.
  const auto c = static_cast<uint8_t>(letter - 'a' + 1);
  if (c == 0x08) return ui::kKeyBackspace;
  if (c == 0x09) return ui::kKeyTab;
  if (c == 0x0A || c == 0x0D) return ui::kKeyEnter;
  return static_cast<uint16_t>(KeyOfAltLetter(letter) | c);
}

bool NothingWithAlt(uint16_t key) {
  return key == ui::kKeyEnter || key == ui::kKeyTab || key == ui::kKeyShiftTab || key == ui::kKeyEsc ||
         key == ui::kKeyBackspace;
}

std::optional<uint16_t> KeyOfTyped(char32_t cp) {
  const std::optional<uint8_t> ch = base::UnicodeToCp437(cp);
  if (!ch || *ch < 0x20 || *ch == 0x7F) return std::nullopt;
  return ui::KeyOfChar(*ch);
}

std::optional<ui::Event> FrameMouse::Press(const ui::Screen& screen, int x, int y) {
  int row = 0, col = 0;
  if (!ui::CellOfFramePixel(screen, x, y, row, col)) return std::nullopt;
  dragging_ = true;
  row_ = row;
  col_ = col;
  return ui::Event::Down(row, col);
}

std::optional<ui::Event> FrameMouse::Move(const ui::Screen& screen, int x, int y) {
  if (!dragging_) return std::nullopt;
  int row = 0, col = 0;
  HeldCell(screen, x, y, row, col);
  // Several pixels share a cell, so a move within it sends nothing.
  if (row == row_ && col == col_) return std::nullopt;
  row_ = row;
  col_ = col;
  return ui::Event::Drag(row, col);
}

std::optional<ui::Event> FrameMouse::Release(const ui::Screen& screen, int x, int y) {
  if (!dragging_) return std::nullopt;
  int row = 0, col = 0;
  HeldCell(screen, x, y, row, col);
  dragging_ = false;
  return ui::Event::Up(row, col);
}

void FrameMouse::HeldCell(const ui::Screen& screen, int x, int y, int& row, int& col) {
  const bool graphics = screen.mode == ui::Screen::Mode::Graphics;
  const int top = graphics ? 0 : ui::TextTopOf(screen);
  const int bottom = graphics ? ui::kFrameHeight - 1 : top + screen.rows() * 16 - 1;
  // The limits are the last pixels inside, not the sizes: 80 text columns end at x 639.
  const int right = graphics ? ui::kFrameWidth - 1 : screen.cols() * 8 - 1;
  ui::CellOfFramePixel(screen, std::clamp(x, 0, right), std::clamp(y, top, bottom), row, col);
}

}  // namespace zeva::window
