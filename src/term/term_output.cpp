// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/term_output.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "ui/graphics.h"

namespace zeva::term {

namespace {

constexpr uint32_t kVgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The nearest entries of the xterm 256-colour palette.
constexpr int kVga256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// ANSI orders the colours red-first where VGA is blue-first.
constexpr int kVgaAnsi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// The DEC line-drawing character for a box-drawing or block glyph, 0 if none.
char DecLine(char32_t cp) {
  switch (cp) {
    case U'\u2500': case U'\u2550': return 'q';
    case U'\u2502': case U'\u2551': return 'x';
    case U'\u250C': case U'\u2554': case U'\u2553': case U'\u2552': return 'l';
    case U'\u2510': case U'\u2557': case U'\u2556': case U'\u2555': return 'k';
    case U'\u2514': case U'\u255A': case U'\u2559': case U'\u2558': return 'm';
    case U'\u2518': case U'\u255D': case U'\u255C': case U'\u255B': return 'j';
    case U'\u251C': case U'\u2560': case U'\u255F': case U'\u255E': return 't';
    case U'\u2524': case U'\u2563': case U'\u2562': case U'\u2561': return 'u';
    case U'\u252C': case U'\u2566': case U'\u2565': case U'\u2564': return 'w';
    case U'\u2534': case U'\u2569': case U'\u2568': case U'\u2567': return 'v';
    case U'\u253C': case U'\u256C': case U'\u256B': case U'\u256A': return 'n';
    case U'\u2591': case U'\u2592': case U'\u2593': case U'\u2588': case U'\u2580': case U'\u2584':
    case U'\u258C': case U'\u2590': case U'\u25A0': return 'a';
    case U'\u2264': return 'y';
    case U'\u2265': return 'z';
    case U'\u03C0': return '{';
    case U'\u2260': return '|';
    default: return 0;
  }
}

// A plain ASCII stand-in for a glyph that the terminal's charset lacks.
char AsciiFallback(char32_t cp) {
  if (const char d = DecLine(cp)) {
    switch (d) {
      case 'q': return '-';
      case 'x': return '|';
      case 'a': return '#';
      case 'y': return '<';
      case 'z': return '>';
      default: return '+';
    }
  }
  switch (cp) {
    case U'\u00E4': case U'\u00E0': case U'\u00E1': case U'\u00E2': case U'\u00E5': case U'\u00AA': return 'a';
    case U'\u00C4': case U'\u00C5': return 'A';
    case U'\u00F6': case U'\u00F2': case U'\u00F3': case U'\u00F4': case U'\u00BA': return 'o';
    case U'\u00D6': return 'O';
    case U'\u00FC': case U'\u00F9': case U'\u00FA': case U'\u00FB': case U'\u00B5': return 'u';
    case U'\u00DC': return 'U';
    case U'\u00DF': return 's';
    case U'\u00E9': case U'\u00E8': case U'\u00EA': case U'\u00EB': return 'e';
    case U'\u00C9': return 'E';
    case U'\u00E7': return 'c';
    case U'\u00C7': return 'C';
    case U'\u00EF': case U'\u00EE': case U'\u00EC': case U'\u00ED': return 'i';
    case U'\u00F1': return 'n';
    case U'\u00D1': return 'N';
    case U'\u00FF': return 'y';
    case U'\u00B7': case U'\u2219': return '.';
    case U'\u00B0': return 'o';
    case U'\u00AB': return '<';
    case U'\u00BB': return '>';
    default: return '?';
  }
}

void AppendGlyph(std::string& out, uint8_t ch) {
  char32_t cp = Cp437ToUnicode(ch);
  // Never let a control character through, whatever the table says.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) cp = U' ';
  AppendUtf8(out, cp);
}

int Distance(uint32_t a, uint32_t b) {
  const int dr = static_cast<int>(a >> 16) - static_cast<int>(b >> 16);
  const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
  const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// The nearest entry of the xterm colour cube and grey ramp (16..255; the
// first 16 differ from terminal to terminal).
int Nearest256(uint32_t rgb) {
  constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  int best = 16;
  int bestDistance = 1 << 30;
  for (int i = 16; i < 256; ++i) {
    uint32_t entry;
    if (i < 232) {
      const int n = i - 16;
      entry = static_cast<uint32_t>(kLevels[n / 36] << 16 | kLevels[n / 6 % 6] << 8 | kLevels[n % 6]);
    } else {
      const auto g = static_cast<uint32_t>(8 + 10 * (i - 232));
      entry = g << 16 | g << 8 | g;
    }
    const int d = Distance(rgb, entry);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

int NearestVga(uint32_t rgb) {
  int best = 0;
  for (int i = 1; i < 16; ++i) {
    if (Distance(rgb, kVgaRgb[i]) < Distance(rgb, kVgaRgb[best])) best = i;
  }
  return best;
}

void AppendCup(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row != 1 || col != 1) {
    AppendNumber(out, row);
    if (col != 1) {
      out += ';';
      AppendNumber(out, col);
    }
  }
  out += 'H';
}

}  // namespace

void AppendCharsetGlyph(std::string& out, uint8_t ch, Charset charset, int& lineDrawing) {
  if (charset == Charset::Utf8) {
    AppendGlyph(out, ch);
    return;
  }
  char32_t cp = Cp437ToUnicode(ch);
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) cp = U' ';
  char dec = 0;
  char plain = 0;
  if (cp < 0x7F) {
    plain = static_cast<char>(cp);
  } else if (charset != Charset::Ascii && cp <= 0xFF &&
             !(charset == Charset::Latin9 && LatinToUnicode(static_cast<uint8_t>(cp), charset) != cp)) {
    plain = static_cast<char>(cp);  // the byte of Latin-1 (or Latin-9, where it agrees)
  } else if (charset != Charset::Ascii) {
    dec = DecLine(cp);
    if (!dec) plain = AsciiFallback(cp);
  } else {
    plain = AsciiFallback(cp);
  }
  if (dec) {
    if (lineDrawing != 1) out += "\x1b(0";
    lineDrawing = 1;
    out += dec;
  } else {
    if (lineDrawing != 0 && charset != Charset::Ascii) out += kLineDrawingOff;
    lineDrawing = 0;
    out += plain;
  }
}

ColorMode ColorModeFor(const char* term, const char* colorterm) {
  if (colorterm) {
    std::string_view ct(colorterm);
    if (ct == "truecolor" || ct == "24bit") return ColorMode::Truecolor;
  }
  if (term && std::string_view(term).find("256color") != std::string_view::npos) return ColorMode::Palette256;
  return ColorMode::Ansi16;
}

void FrameWriter::SetColorMode(ColorMode mode) {
  mode_ = mode;
  Invalidate();
}

void FrameWriter::SetCharset(Charset charset) {
  charset_ = charset;
  Invalidate();
}

void FrameWriter::Glyph(uint8_t ch, std::string& out) { AppendCharsetGlyph(out, ch, charset_, lineDrawing_); }

void FrameWriter::SetPictureMode(PictureMode picture) {
  picture_ = picture;
  Invalidate();
}

void FrameWriter::SetSixelSize(int width, int height) {
  if (width == sixelWidth_ && height == sixelHeight_) return;
  sixelWidth_ = width;
  sixelHeight_ = height;
  if (shownMode_ == Screen::Mode::Graphics) Invalidate();
}

int FrameWriter::RowsNeeded(const Screen& screen) const {
  if (screen.mode == Screen::Mode::Graphics) return picture_ == PictureMode::Cells ? Screen::kGraphicsRows : Screen::kRows;
  return screen.rows();
}

void FrameWriter::Invalidate() {
  valid_ = false;
  attr_ = -1;
  fg_ = bg_ = -1;
  row_ = 0;
  col_ = 0;
  cursorShown_ = -1;
  lineDrawing_ = -1;
}

void FrameWriter::SetRows(int rows) {
  if (rows == rows_) return;
  rows_ = rows;
  Invalidate();
}

void FrameWriter::SetCols(int cols) {
  if (cols == cols_) return;
  cols_ = cols;
  Invalidate();
}

namespace {

bool Blank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }

// Whether a row shows anything but one character repeated (blanks, a
// shadow, the desktop's shade): a status line, a button, a box's frame.
bool CarriesText(const Screen& screen, int row) {
  const uint8_t first = screen.Get(row, 1).ch;
  for (int c = 2; c <= screen.cols(); ++c) {
    const uint8_t ch = screen.Get(row, c).ch;
    if (ch != first && !(Blank(ch) && Blank(first))) return true;
  }
  return false;
}

}  // namespace

// In fewer than 25 rows a text screen shows its top rows, moved down just so
// far that the cursor and the lowest row that holds more than blanks or a
// shadow (a form, a box or a button that reaches it) are shown: in 24 rows
// the screen's rows 1 to 24 or 2 to 25. A visible cursor is always shown.
// Only the menu bar uses row 1, and then the rows below 21 are empty.
int FrameWriter::ViewTopFor(const Screen& screen) const {
  const int rows = screen.rows();
  if (rows_ <= 0 || rows_ >= rows || screen.mode != Screen::Mode::Text) return 0;
  int lowest = 0;
  for (int r = rows; r > rows_ && lowest == 0; --r) {
    if (CarriesText(screen, r)) lowest = r;
  }
  if (screen.cursorVisible) lowest = std::max(lowest, std::clamp(screen.cursorRow, 1, rows));
  int top = std::clamp(lowest - rows_, 0, rows - rows_);
  if (screen.cursorVisible) top = std::min(top, std::clamp(screen.cursorRow, 1, rows) - 1);
  return top;
}

int FrameWriter::ScreenRow(int row) const {
  if (shownMode_ == Screen::Mode::Text) return row + viewTop_;
  if (picture_ != PictureMode::Cells) return row;
  // The text row whose cells this terminal row covers most.
  for (int t = 1; t <= Screen::kGraphicsRows; ++t) {
    if (textRowAt_[static_cast<size_t>(t)] == row) return t;
  }
  return std::clamp((2 * row - 1) * Screen::kGraphicsRows / (2 * cellRows_) + 1, 1, Screen::kGraphicsRows);
}

void FrameWriter::Render(const Screen& screen, std::string& out) {
  const int top = ViewTopFor(screen);
  const int cellRows = rows_ >= kMinRows && rows_ < Screen::kGraphicsRows ? rows_ : Screen::kGraphicsRows;
  const bool resized = screen.mode == Screen::Mode::Text && (screen.rows() != shownRows_ || screen.cols() != shownCols_);
  const bool full = !valid_ || screen.mode != shownMode_ || top != viewTop_ || cellRows != cellRows_ || resized;
  viewTop_ = top;
  cellRows_ = cellRows;
  if (resized) {
    shownRows_ = screen.rows();
    shownCols_ = screen.cols();
    shown_.assign(static_cast<size_t>(shownRows_ * shownCols_), Cell{});
  }
  // A text screen wider than the terminal (for the moment until it is laid
  // out anew) is cut at the terminal's edge; 80 columns are always drawn.
  width_ = Screen::kCols;
  if (screen.mode == Screen::Mode::Text)
    width_ = cols_ > 0 ? std::min(screen.cols(), std::max(cols_, Screen::kCols)) : screen.cols();
  if (full) {
    // A kitty picture stays over the text until it is deleted; 2J clears a
    // sixel picture like any text.
    if (picture_ == PictureMode::Kitty) out += kKittyDelete;
    out += "\x1b[0m\x1b[2J";
    attr_ = -1;
    fg_ = bg_ = -1;
    row_ = 0;
    shownMode_ = screen.mode;
    shownPixels_.clear();
  }
  if (screen.mode == Screen::Mode::Text) {
    RenderText(screen, full, out);
  } else if (picture_ == PictureMode::Cells) {
    RenderCells(screen, full, out);
  } else {
    RenderPicture(screen, full, out);
  }
  valid_ = true;
}

void FrameWriter::HideCursor(std::string& out) {
  if (cursorShown_ != 0) {
    out += "\x1b[?25l";
    cursorShown_ = 0;
  }
}

void FrameWriter::RenderText(const Screen& screen, bool full, std::string& out) {
  // A visible cursor would flicker across changes spread over the screen.
  // Changes only in the row where the cursor stays (an echo in a field) are
  // drawn with the cursor shown: it ends where it was going anyway.
  bool keepCursor = !full && cursorShown_ == 1 && screen.cursorVisible;
  const int rows = screen.rows(), cols = screen.cols();
  const int cursorRow = std::clamp(screen.cursorRow, 1, rows);
  for (int r = 1; r <= rows && keepCursor; ++r) {
    if (r == cursorRow) continue;
    for (int c = 1; c <= cols; ++c) {
      if (screen.Get(r, c) != shown_[static_cast<size_t>((r - 1) * cols + (c - 1))]) {
        keepCursor = false;
        break;
      }
    }
  }
  // The rows shown: all 25, or 24 of them from viewTop_ + 1; the columns
  // as far as the terminal reaches.
  const int first = 1 + viewTop_;
  const int last = rows_ > 0 && rows_ < rows ? viewTop_ + rows_ : rows;
  for (int r = first; r <= last; ++r) {
    for (int c = 1; c <= width_; ++c) {
      Cell cell = screen.Get(r, c);
      Cell& old = shown_[static_cast<size_t>((r - 1) * cols + (c - 1))];
      if (!full && cell == old) continue;
      if (!keepCursor) HideCursor(out);
      MoveTo(r - viewTop_, c, out);
      if (cell.attr != attr_) SetAttr(cell.attr, out);
      Glyph(cell.ch, out);
      old = cell;
      Wrote(c);
    }
  }

  if (screen.cursorVisible) {
    int r = std::clamp(screen.cursorRow, first, last) - viewTop_;
    int c = std::clamp(screen.cursorCol, 1, width_);
    MoveTo(r, c, out);
    if (cursorShown_ != 1) {
      out += "\x1b[?25h";
      cursorShown_ = 1;
    }
  } else {
    HideCursor(out);
  }
}

namespace {

// The colour index that covers most of the 8 x 8 pixels from (x, y); a tie
// goes to the lower index. The strokes of a text's characters count as the
// background they are drawn on: a text is shown as characters in the row it
// is placed in, and where fewer terminal rows than text rows share a band
// of pixels, pieces of its letters would otherwise show as stray blocks
// beside another row's text.
int Dominant(const Screen& s, int x, int y, int rows = 8) {
  std::array<int, 16> count{};
  const size_t col = static_cast<size_t>(x / 8);
  for (int dy = 0; dy < rows; ++dy) {
    const uint8_t* p = s.pixels.data() + static_cast<size_t>((y + dy) * Screen::kWidth + x);
    const Screen::TextMark mark = s.textMarks[static_cast<size_t>((y + dy) / 16) * Screen::kCols + col];
    for (int dx = 0; dx < 8; ++dx) {
      const int colour = p[dx] & 15;
      ++count[static_cast<size_t>(mark.ch != 0 && colour == (mark.fg & 15) ? 0 : colour)];
    }
  }
  int best = 0;
  for (int i = 1; i < 16; ++i) {
    if (count[static_cast<size_t>(i)] > count[static_cast<size_t>(best)]) best = i;
  }
  return best;
}

constexpr char32_t kUpperHalf = U'\u2580';

}  // namespace

// Where the texts of the 30 text rows stand in the terminal's cellRows_
// rows: each near its place, in their order, and no two in one row (as long
// as there are enough rows), so every text stays whole and readable.
void FrameWriter::PlaceTextRows(const Screen& screen) {
  textRowAt_.fill(0);
  std::array<int, Screen::kGraphicsRows> texts{};
  int n = 0;
  for (int t = 1; t <= Screen::kGraphicsRows; ++t) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      if (screen.textMarks[static_cast<size_t>((t - 1) * Screen::kCols + (c - 1))].ch != 0) {
        texts[static_cast<size_t>(n++)] = t;
        break;
      }
    }
  }
  int before = 0;
  for (int k = 0; k < n; ++k) {
    const int t = texts[static_cast<size_t>(k)];
    const int centre = (t - 1) * 16 + 8;
    const int want = centre * cellRows_ / Screen::kHeight + 1;
    before = std::min(std::max(want, before + 1), cellRows_);
    textRowAt_[static_cast<size_t>(t)] = before;
  }
  int after = cellRows_ + 1;
  for (int k = n - 1; k >= 0; --k) {
    int& at = textRowAt_[static_cast<size_t>(texts[static_cast<size_t>(k)])];
    at = std::max(1, std::min(at, after - 1));
    after = at;
  }
}

// Each terminal row covers a band of pixel rows: 16 of them in 30 rows, more
// in fewer. Each cell is an upper half block in the upper half's colour on
// the lower half's colour, a blank where both are the same, and the text's
// character where text was drawn.
void FrameWriter::RenderCells(const Screen& screen, bool full, std::string& out) {
  std::array<uint32_t, 16> palette{};
  for (int i = 0; i < 16; ++i) palette[static_cast<size_t>(i)] = PixelRgb(screen, i);
  PlaceTextRows(screen);
  std::array<Screen::TextMark, Screen::kGraphicsRows * Screen::kCols> marks{};
  for (int t = 1; t <= Screen::kGraphicsRows; ++t) {
    const int at = textRowAt_[static_cast<size_t>(t)];
    if (at == 0) continue;
    for (int c = 0; c < Screen::kCols; ++c) {
      const Screen::TextMark m = screen.textMarks[static_cast<size_t>((t - 1) * Screen::kCols + c)];
      if (m.ch != 0) marks[static_cast<size_t>((at - 1) * Screen::kCols + c)] = m;
    }
  }

  for (int r = 1; r <= cellRows_; ++r) {
    const int y0 = (r - 1) * Screen::kHeight / cellRows_;
    const int y1 = r * Screen::kHeight / cellRows_;
    const int ym = (y0 + y1) / 2;
    for (int c = 1; c <= Screen::kCols; ++c) {
      const size_t at = static_cast<size_t>((r - 1) * Screen::kCols + (c - 1));
      GraphicCell cell;
      const Screen::TextMark mark = marks[at];
      if (mark.ch != 0 && mark.ch != ' ') {
        cell = {Cp437ToUnicode(mark.ch), Legible(palette[mark.fg & 15], palette[0]), palette[0]};
      } else if (mark.ch == ' ') {
        cell = {U' ', palette[0], palette[0]};
      } else {
        const uint32_t upper = palette[static_cast<size_t>(Dominant(screen, (c - 1) * 8, y0, ym - y0))];
        const uint32_t lower = palette[static_cast<size_t>(Dominant(screen, (c - 1) * 8, ym, y1 - ym))];
        if (charset_ != Charset::Utf8 && upper != lower) {
          // No half block in the charset: the cell in the colour of most of it.
          const int whole = Dominant(screen, (c - 1) * 8, y0, y1 - y0);
          cell = GraphicCell{U' ', palette[static_cast<size_t>(whole)], palette[static_cast<size_t>(whole)]};
        } else {
          cell = upper == lower ? GraphicCell{U' ', lower, lower} : GraphicCell{kUpperHalf, upper, lower};
        }
      }
      GraphicCell& old = shownCells_[at];
      if (!full && cell == old) continue;
      HideCursor(out);
      MoveTo(r, c, out);
      SetRgb(cell.fg, cell.bg, cell.ch != U' ', out);
      if (cell.ch == kUpperHalf) {
        AppendUtf8(out, kUpperHalf);
      } else {
        Glyph(mark.ch == 0 ? ' ' : mark.ch, out);
      }
      old = cell;
      Wrote(c);
    }
  }
  HideCursor(out);
}

// The whole picture at the top-left cell, sent again whenever a pixel or the
// palette changed.
void FrameWriter::RenderPicture(const Screen& screen, bool full, std::string& out) {
  const bool same = !full && shownPalette0_ == screen.palette0 && shownPixels_.size() == screen.pixels.size() &&
                    std::equal(shownPixels_.begin(), shownPixels_.end(), screen.pixels.begin());
  if (!same) {
    HideCursor(out);
    if (!full && picture_ == PictureMode::Kitty) out += kKittyDelete;
    out += "\x1b[H";
    if (picture_ == PictureMode::Kitty) {
      out += KittyPicture(screen, rows_ >= kMinRows && rows_ < Screen::kRows ? rows_ : Screen::kRows);
    } else {
      out += SixelPicture(screen, sixelWidth_, sixelHeight_);
    }
    // Where a terminal leaves the cursor after a picture differs.
    row_ = 0;
    col_ = 0;
    shownPixels_.assign(screen.pixels.begin(), screen.pixels.end());
    shownPalette0_ = screen.palette0;
  }
  HideCursor(out);
}

namespace {

// The 16 colours as xterm and most terminals show them by default, in ANSI
// order: not the VGA colours (its light grey is almost white).
constexpr uint32_t kTypicalAnsi[16] = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

double Luminance(uint32_t rgb) {
  auto lin = [](int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(static_cast<int>(rgb >> 16)) + 0.7152 * lin(static_cast<int>((rgb >> 8) & 0xFF)) +
         0.0722 * lin(static_cast<int>(rgb & 0xFF));
}

double Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// A text colour that can be read on bg. With 16 colours the terminal shows
// its own versions of them, which can bring two colours close together (white
// on light grey); then black or white is taken, whichever stands out more.
uint32_t FrameWriter::Legible(uint32_t fg, uint32_t bg) const {
  if (mode_ != ColorMode::Ansi16) return fg;
  const uint32_t shownFg = kTypicalAnsi[kVgaAnsi[NearestVga(fg)]];
  const uint32_t shownBg = kTypicalAnsi[kVgaAnsi[NearestVga(bg)]];
  if (Contrast(shownFg, shownBg) >= 3.0) return fg;
  return Contrast(0x000000, shownBg) >= Contrast(0xFFFFFF, shownBg) ? 0x000000 : 0xFFFFFF;
}

void FrameWriter::Wrote(int col) {
  // With auto-wrap off the cursor sticks in the last column; treat it as
  // unknown there rather than rely on every terminal agreeing.
  if (col < width_) {
    col_ = col + 1;
  } else {
    row_ = 0;
    col_ = 0;
  }
}

void FrameWriter::MoveTo(int row, int col, std::string& out) {
  if (row_ == row && col_ == col) return;
  if (row_ == row && col_ > 0 && col == col_ - 1) {
    out += '\b';
  } else if (row_ == row && col_ > 0 && col < col_ && col_ - col < 1000) {
    out += "\x1b[";
    AppendNumber(out, col_ - col);
    out += 'D';
  } else if (row_ == row && col_ > 0 && col > col_) {
    out += "\x1b[";
    if (col - col_ > 1) AppendNumber(out, col - col_);
    out += 'C';
  } else {
    AppendCup(out, row, col);
  }
  row_ = row;
  col_ = col;
}

// One SGR sequence; from a known attribute only the parts that differ.
void FrameWriter::SetAttr(uint8_t attr, std::string& out) {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  const bool blink = (attr & 0x80) != 0;
  out += "\x1b[";
  bool first = true;
  auto sep = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (attr_ < 0) {
    out += '0';
    first = false;
  }
  const int oldFg = attr_ < 0 ? -1 : (attr_ & 15);
  const int oldBg = attr_ < 0 ? -1 : ((attr_ >> 4) & 7);
  const bool oldBlink = attr_ >= 0 && (attr_ & 0x80) != 0;
  if (fg != oldFg) {
    sep();
    AppendColor(false, fg, out);
  }
  if (bg != oldBg) {
    sep();
    AppendColor(true, bg, out);
  }
  if (blink != oldBlink) {
    sep();
    out += blink ? "5" : "25";
  }
  out += 'm';
  attr_ = attr;
}

void FrameWriter::AppendColor(bool background, int vga, std::string& out) const {
  switch (mode_) {
    case ColorMode::Truecolor: {
      uint32_t rgb = kVgaRgb[vga];
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, static_cast<int>(rgb >> 16));
      out += ';';
      AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>(rgb & 0xFF));
      break;
    }
    case ColorMode::Palette256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, kVga256[vga]);
      break;
    case ColorMode::Ansi16: {
      int ansi = kVgaAnsi[vga];
      int base = background ? (ansi < 8 ? 40 : 100) : (ansi < 8 ? 30 : 90);
      AppendNumber(out, base + (ansi & 7));
      break;
    }
  }
}

// The colours of a graphics cell; a blank needs only its background.
void FrameWriter::SetRgb(uint32_t fg, uint32_t bg, bool needFg, std::string& out) {
  const bool fgOk = !needFg || fg_ == static_cast<int64_t>(fg);
  const bool bgOk = bg_ == static_cast<int64_t>(bg);
  if (fgOk && bgOk) return;
  out += "\x1b[";
  bool first = true;
  if (fg_ < 0 && bg_ < 0) {
    out += '0';
    first = false;
  }
  if (!fgOk) {
    if (!first) out += ';';
    first = false;
    AppendRgb(false, fg, out);
    fg_ = fg;
  }
  if (!bgOk) {
    if (!first) out += ';';
    AppendRgb(true, bg, out);
    bg_ = bg;
  }
  out += 'm';
}

void FrameWriter::AppendRgb(bool background, uint32_t rgb, std::string& out) const {
  int vga = -1;
  for (int i = 0; i < 16; ++i) {
    if (kVgaRgb[i] == rgb) vga = i;
  }
  if (mode_ == ColorMode::Truecolor || vga < 0) {
    if (mode_ == ColorMode::Truecolor) {
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, static_cast<int>(rgb >> 16));
      out += ';';
      AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>(rgb & 0xFF));
      return;
    }
    if (mode_ == ColorMode::Palette256) {
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, Nearest256(rgb));
      return;
    }
    vga = NearestVga(rgb);
  }
  AppendColor(background, vga, out);
}

std::string TooSmallFrame(int rows, int cols, int needRows, bool escLeaves, Charset charset,
                          std::string_view question) {
  std::string out = "\x1b[0m\x1b[2J\x1b[?25l";
  if (charset != Charset::Utf8) out += kLineDrawingOff;
  if (rows < 1 || cols < 1) return out;

  // The texts in CP437 ("vergrößern", "zurück"), so one byte is one cell:
  // the request, the size now, and the keys that still work.
  const std::string paragraphs[] = {
      "Bitte das Fenster auf mindestens 80 x " + std::to_string(needRows) + " Zeichen vergr\x94\xE1" "ern.",
      "Jetzt: " + std::to_string(cols) + " x " + std::to_string(rows) + " Zeichen.",
      !question.empty() ? std::string(question)
      : escLeaves       ? "Esc: zur\x81" "ck, F1: Titelbild, q: Beenden"
                        : "F1: Titelbild, q: Beenden",
  };
  const auto width = static_cast<size_t>(cols);

  // Each word-wrapped to the width; a word longer than a line is cut.
  std::vector<std::string> lines;
  for (const std::string& message : paragraphs) {
    std::string line;
    size_t pos = 0;
    while (pos < message.size()) {
      size_t end = message.find(' ', pos);
      if (end == std::string::npos) end = message.size();
      std::string word = message.substr(pos, end - pos);
      pos = end + 1;
      if (word.size() > width) word.resize(width);
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word;
    }
    if (!line.empty()) lines.push_back(line);
  }
  if (lines.size() > static_cast<size_t>(rows)) lines.resize(static_cast<size_t>(rows));

  const int top = (rows - static_cast<int>(lines.size())) / 2 + 1;
  int lineDrawing = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int left = (cols - static_cast<int>(lines[i].size())) / 2 + 1;
    AppendCup(out, top + static_cast<int>(i), left);
    for (char ch : lines[i]) AppendCharsetGlyph(out, static_cast<uint8_t>(ch), charset, lineDrawing);
  }
  return out;
}

}  // namespace zeva::term
