// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual screen every kit operation and every screen function draws into.
// Text mode: 80x25 cells of (CP437 byte, attribute byte), a cursor and the
// current colour. A screen that can use more room (the grid of points) may
// take a larger size for a while. Positions are 1-based; writes outside the
// screen are clipped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/layer.h"

#include "ui/layer.h"

#include "ui/layer.h"

#include "ui/layer.h"

namespace zeva::ui {

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  // The size of every screen but one that asks for more room, and the
  // largest size a screen takes.
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kMaxRows = 60;
  static constexpr int kMaxCols = 200;

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // A text screen of rows x cols, held within 80 x 25 and the largest size;
  // a new size clears the screen (blanks in the current colour, cursor home).
  void Resize(int rows, int cols);

  bool Inside(int row, int col) const { return row >= 1 && row <= rows_ && col >= 1 && col <= cols_; }

  // The cell at (row, col); outside the screen a blank in attribute 7.
  Cell Get(int row, int col) const;
  // Sets a whole cell; ignored outside the screen.
  void Put(int row, int col, uint8_t ch, uint8_t attr);
  // Sets only the character; the cell keeps its colour.
  void PutChar(int row, int col, uint8_t ch);
  // Sets only the attribute.
  void PutAttr(int row, int col, uint8_t attr);

  // Fills the screen with blanks in the current colour, cursor home.
  void Clear();
  // Sets the current colour from a foreground and a background (background
  // 8..15 shows as b - 8: text mode has three background bits).
  void SetColor(int fg, int bg);

  // Plain text output at the cursor in the current colour; the cursor moves
  // on, wrapping at the last column and stopping on the last row.
  void Print(std::string_view cp437);
  void Locate(int row, int col);

  // Text of a row from col, len cells (-1: to the end of the row), as UTF-8
  // (for tests and tools).
  std::string RowText(int row, int col = 1, int len = -1) const;

  // Graphics mode: 640x480 colour indices, palette entry 0 as an EGA value,
  // the text colour, and a record of the text drawn on the 80x30 grid (so a
  // terminal can draw the texts as characters over the picture).
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kGraphicsRows = 30;
  enum class Mode { Text, Graphics };
  struct TextMark {
    uint8_t ch = 0;  // 0: no text in this cell
    uint8_t fg = 0;
    bool operator==(const TextMark&) const = default;
  };
  Mode mode = Mode::Text;
  std::array<uint8_t, kWidth * kHeight> pixels{};
  std::array<TextMark, kGraphicsRows * kCols> textMarks{};
  int palette0 = 0;
  int graphicsColor = 15;
  int graphicsRow = 1;
  int graphicsCol = 1;

  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = false;
  uint8_t color = 0x07;
  // Bumped on every change, so devices can skip a present of an unchanged screen.
  uint64_t version = 0;

 private:
  int rows_ = kRows;
  int cols_ = kCols;
  std::vector<Cell> cells_ = std::vector<Cell>(static_cast<size_t>(kRows * kCols));
};

}  // namespace zeva::ui
