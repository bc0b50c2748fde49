// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screen.h"

#include <algorithm>

#include "base/cp437.h"

namespace zeva::ui {

Cell Screen::Get(int row, int col) const {
  if (!Inside(row, col)) return Cell{};
  return cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))];
}

void Screen::Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (!Inside(row, col)) return;
  Cell& c = cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))];
  c.ch = ch;
  c.attr = attr;
  ++version;
}

void Screen::PutChar(int row, int col, uint8_t ch) {
  if (!Inside(row, col)) return;
  cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))].ch = ch;
  ++version;
}

void Screen::PutAttr(int row, int col, uint8_t attr) {
  if (!Inside(row, col)) return;
  cells_[static_cast<size_t>((row - 1) * cols_ + (col - 1))].attr = attr;
  ++version;
}

void Screen::Resize(int rows, int cols) {
  rows = std::clamp(rows, kRows, kMaxRows);
  cols = std::clamp(cols, kCols, kMaxCols);
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  cells_.assign(static_cast<size_t>(rows * cols), Cell{});
  Clear();
}

void Screen::Clear() {
  for (Cell& c : cells_) c = Cell{' ', color};
  cursorRow = 1;
  cursorCol = 1;
  ++version;
}

void Screen::SetColor(int fg, int bg) {
  color = static_cast<uint8_t>(((bg & 7) << 4) | (fg & 15) | ((fg & 16) ? 0x80 : 0));
}

void Screen::Locate(int row, int col) {
  if (row < 1) row = 1;
  if (row > rows_) row = rows_;
  if (col < 1) col = 1;
  if (col > cols_) col = cols_;
  cursorRow = row;
  cursorCol = col;
}

void Screen::Print(std::string_view cp437) {
  for (char c : cp437) {
    if (cursorCol > cols_) {
      cursorCol = 1;
      if (cursorRow < rows_) ++cursorRow;
    }
    Put(cursorRow, cursorCol, static_cast<uint8_t>(c), color);
    ++cursorCol;
  }
  if (cursorCol > cols_) {
    cursorCol = 1;
    if (cursorRow < rows_) ++cursorRow;
  }
}

std::string Screen::RowText(int row, int col, int len) const {
  std::string out;
  const int end = len < 0 ? cols_ + 1 : col + len;
  for (int c = col; c < end && c <= cols_; ++c) AppendUtf8(out, Cp437ToUnicode(Get(row, c).ch));
  return out;
}

}  // namespace zeva::ui
