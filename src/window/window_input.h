// SPDX-License-Identifier: GPL-3.0-or-later
// What both window devices (SDL2 and Win32) do alike with their input once
// the system has said what happened: the keys of letters typed with Ctrl or
// Alt, the keys Alt makes nothing of, a typed character, and the mouse on
// the frame.
#pragma once

#include <cstdint>
#include <optional>

#include "window/layer.h"
#include "ui/device.h"
#include "ui/screen.h"

namespace zeva::window {

// Alt with a letter (a..z): the letter's scan code alone.
uint16_t KeyOfAltLetter(uint8_t letter);
// Ctrl with a letter (a..z): the control code with the letter's scan code;
// Ctrl+H, Ctrl+I, Ctrl+J and Ctrl+M are Backspace, Tab and Enter.
uint16_t KeyOfCtrlLetter(uint8_t letter);
// As in the terminal: Enter, Tab, Shift+Tab, Esc and Backspace with Alt are
// no key.
bool NothingWithAlt(uint16_t key);
// The key of a typed character; nothing (the device beeps) for one that
// CP437 does not hold or whose CP437 cell is a control code's glyph.
std::optional<uint16_t> KeyOfTyped(char32_t cp);

// The left mouse button on the frame, in frame pixels: a press on a cell
// starts a drag, a move reports the cell whenever it changes, the release
// ends it; beyond the picture the position holds at its edge.
class FrameMouse {
 public:
  std::optional<ui::Event> Press(const ui::Screen& screen, int x, int y);
  std::optional<ui::Event> Move(const ui::Screen& screen, int x, int y);
  std::optional<ui::Event> Release(const ui::Screen& screen, int x, int y);
  // The button's events went elsewhere (Windows took the capture away).
  void Lose() { dragging_ = false; }
  bool dragging() const { return dragging_; }

 private:
  // The cell of a pixel, held inside the picture.
  static void HeldCell(const ui::Screen& screen, int x, int y, int& row, int& col);

  bool dragging_ = false;
  int row_ = 0;
  int col_ = 0;
};

}  // namespace zeva::window
