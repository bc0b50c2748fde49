// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/screen.h"

#include "base/cp437.h"

namespace zeva::ui {

Cell Screen::Get(int row, int col) const {
  if (!Inside(row, col)) return Cell{};
  return cells_[(row - 1) * kCols + (col - 1)];
}

void Screen::Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (!Inside(row, col)) return;
  Cell& c = cells_[(row - 1) * kCols + (col - 1)];
  c.ch = ch;
  c.attr = attr;
  ++version;
}

void Screen::PutChar(int row, int col, uint8_t ch) {
  if (!Inside(row, col)) return;
  cells_[(row - 1) * kCols + (col - 1)].ch = ch;
  ++version;
}

void Screen::PutAttr(int row, int col, uint8_t attr) {
  if (!Inside(row, col)) return;
  cells_[(row - 1) * kCols + (col - 1)].attr = attr;
  ++version;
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
  if (row > kRows) row = kRows;
  if (col < 1) col = 1;
  if (col > kCols) col = kCols;
  cursorRow = row;
  cursorCol = col;
}

void Screen::Print(std::string_view cp437) {
  for (char c : cp437) {
    if (cursorCol > kCols) {
      cursorCol = 1;
      if (cursorRow < kRows) ++cursorRow;
    }
    Put(cursorRow, cursorCol, static_cast<uint8_t>(c), color);
    ++cursorCol;
  }
  if (cursorCol > kCols) {
    cursorCol = 1;
    if (cursorRow < kRows) ++cursorRow;
  }
}

std::string Screen::RowText(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= kCols; ++c) AppendUtf8(out, Cp437ToUnicode(Get(row, c).ch));
  return out;
}

}  // namespace zeva::ui
