// SPDX-License-Identifier: GPL-3.0-or-later
// Definitions shared by the kit's source files.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "ui/layer.h"
#include "ui/kit.h"

namespace zeva::ui {

namespace kitdetail {

// Frame characters: top-left, horizontal, top-right, vertical, bottom-left, bottom-right.
struct FrameChars {
  uint8_t tl, h, tr, v, bl, br;
};
constexpr FrameChars kFrames[8] = {
    {' ', ' ', ' ', ' ', ' ', ' '},
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
    {0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB},
    {0xB1, 0xB1, 0xB1, 0xB1, 0xB1, 0xB1},
    {'_', '_', '_', '|', '|', '|'},
};

constexpr uint8_t kShadowAttr = 0x07;
constexpr uint8_t kCloseBoxChar = 0xFE;
constexpr uint8_t kLowerHalf = 0xDC;  // ▄
constexpr uint8_t kUpperHalf = 0xDF;  // ▀

// A caption with '^' before its hot letter: the shown text and the hot letter's index.
struct Caption {
  std::string text;
  int hot = -1;
};
inline Caption ParseCaption(std::string_view raw) {
  Caption c;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '^' && i + 1 < raw.size() && c.hot < 0) {
      c.hot = static_cast<int>(c.text.size());
      continue;
    }
    c.text.push_back(raw[i]);
  }
  return c;
}

inline uint8_t FoldCase(uint8_t ch) {
  if (ch < 0x80) return static_cast<uint8_t>(std::tolower(ch));
  switch (ch) {
    case 0x8E: return 0x84;  // Ä
    case 0x99: return 0x94;  // Ö
    case 0x9A: return 0x81;  // Ü
    default: return ch;
  }
}

inline bool IsDigit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

// Alt+letter arrives with character 0 and the letter's scan code.
inline uint8_t AltLetter(uint16_t key) {
  if (KeyChar(key) != 0) return 0;
  static constexpr const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kFirst[] = {0x10, 0x1E, 0x2C};
  uint8_t scan = KeyScan(key);
  for (int r = 0; r < 3; ++r) {
    int n = static_cast<int>(std::char_traits<char>::length(kRows[r]));
    if (scan >= kFirst[r] && scan < kFirst[r] + n) return static_cast<uint8_t>(kRows[r][scan - kFirst[r]]);
  }
  return 0;
}

}  // namespace kitdetail
using namespace kitdetail;

// ---------------------------------------------------------------------------

struct Kit::Zone {
  int row, col, width;
  uint16_t key;
  int depth;  // number of windows open when it was registered
};

struct Kit::Window {
  int row, col, height, width, attr, frame, shadow;
  bool closeBox = false;
  // Saved cells of the area under the window, shadow included.
  int saveRow, saveCol, saveH, saveW;
  std::vector<Cell> under;
};

struct Kit::Field {
  enum class Kind { Text, Numeric, Date, List, Button };
  Kind kind = Kind::Text;
  int labelRow = 0, labelCol = 0;
  std::string label;
  int row = 0, col = 0;  // relative to the dialog's corner
  int length = 0;
  int decimals = 0;
  std::string* var = nullptr;
  std::string fullNotice;  // shown beside a full text field that is typed into
  // editing state
  int cursor = 0;
  int view = 0;
  bool fresh = false;
  // A decimal mark was refused in a field without decimals: the digits
  // typed directly after it are its fraction and are refused too.
  bool fraction = false;
  // list
  std::vector<std::string> entries;
  int* selection = nullptr;
  int top = 0;
  int listWidth = 0;
  // button
  Caption caption;
};

struct Kit::Dialog {
  int* rowVar;
  int* colVar;
  int row, col, height, width;
  bool framed;
  std::vector<Field> fields;
  int current = 0;  // index into fields
  int start = 0;    // the field the first run begins on (index)
  bool started = false;
  int depth = 0;
};

struct Kit::MenuTitleDef {
  Caption title;
  std::vector<Caption> items;
  int col = 0;
  int last = 0;  // last highlighted item (0-based)
};


}  // namespace zeva::ui
