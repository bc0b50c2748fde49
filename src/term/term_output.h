// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal output: the bytes that bring a terminal's picture up to date with
// the virtual screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen.h"
#include "term/term_picture.h"

namespace zeva::ui {

// How exactly the terminal can show the 16 VGA colours.
enum class ColorMode { Truecolor, Palette256, Ansi16 };

// The colour mode for the environment's TERM and COLORTERM (either may be null).
ColorMode ColorModeFor(const char* term, const char* colorterm);

// Keeps a copy of what the terminal shows and writes only what changed.
// Assumes the terminal's auto-wrap is off.
//
// A graphics screen is drawn as the picture mode says: as 80 x 30 cells of
// half blocks (each cell the dominant colours of its upper and lower 8 x 8
// pixels, the texts as characters), or as one kitty or sixel picture over the
// 80 x 25 cells of the text screen.
class FrameWriter {
 public:
  explicit FrameWriter(ColorMode mode = ColorMode::Ansi16, PictureMode picture = PictureMode::Cells)
      : mode_(mode), picture_(picture) {}

  ColorMode colorMode() const { return mode_; }
  Charset charset() const { return charset_; }
  // The terminal's character set; forces a full repaint. Latin-1 and Latin-9
  // draw the frames in DEC line drawing, ASCII in + - |.
  void SetCharset(Charset charset);
  // Also forces a full repaint, since every colour is written differently.
  void SetColorMode(ColorMode mode);

  PictureMode pictureMode() const { return picture_; }
  // Forces a full repaint.
  void SetPictureMode(PictureMode picture);
  // The size in pixels of a sixel picture; a change repaints a graphics
  // screen. The default is 8 x 16 pixels a cell: 640 x 400.
  void SetSixelSize(int width, int height);
  int sixelWidth() const { return sixelWidth_; }
  int sixelHeight() const { return sixelHeight_; }

  // The terminal rows the screen needs: 30 for a graphics screen in cells,
  // otherwise 25.
  int RowsNeeded(const Screen& screen) const;

  // Forgets what the terminal shows: the next frame clears and repaints all.
  void Invalidate();

  // Appends to out the bytes that turn the terminal's picture into screen,
  // cursor included. Appends nothing when nothing changed.
  void Render(const Screen& screen, std::string& out);

 private:
  // A cell of a graphics screen drawn in characters.
  struct GraphicCell {
    char32_t ch = 0;
    uint32_t fg = 0;
    uint32_t bg = 0;
    bool operator==(const GraphicCell&) const = default;
  };

  void RenderText(const Screen& screen, bool full, std::string& out);
  void RenderCells(const Screen& screen, bool full, std::string& out);
  void RenderPicture(const Screen& screen, bool full, std::string& out);
  void HideCursor(std::string& out);
  void MoveTo(int row, int col, std::string& out);
  // Where the cursor stands after a cell was written in column col.
  void Wrote(int col);
  void SetAttr(uint8_t attr, std::string& out);
  void SetRgb(uint32_t fg, uint32_t bg, bool needFg, std::string& out);
  void AppendColor(bool background, int vgaIndex, std::string& out) const;
  void AppendRgb(bool background, uint32_t rgb, std::string& out) const;
  void Glyph(uint8_t ch, std::string& out);
  uint32_t Legible(uint32_t fg, uint32_t bg) const;

  ColorMode mode_;
  PictureMode picture_;
  int sixelWidth_ = 640;
  int sixelHeight_ = 400;
  bool valid_ = false;
  Screen::Mode shownMode_ = Screen::Mode::Text;
  std::array<Cell, Screen::kRows * Screen::kCols> shown_{};
  std::array<GraphicCell, Screen::kGraphicsRows * Screen::kCols> shownCells_{};
  std::vector<uint8_t> shownPixels_;  // the picture sent, for a picture mode
  int shownPalette0_ = -1;
  int attr_ = -1;         // the attribute the terminal draws with; -1 unknown
  int64_t fg_ = -1;       // the RGB colours it draws with in cells; -1 unknown
  int64_t bg_ = -1;
  int row_ = 0;           // the terminal's cursor; 0 unknown
  int col_ = 0;
  int cursorShown_ = -1;  // 1 shown, 0 hidden, -1 unknown
  Charset charset_ = Charset::Utf8;
  int lineDrawing_ = -1;  // 1 the DEC line-drawing set is in use, 0 not, -1 unknown
};

// The bytes for one CP437 character in a terminal of the given charset,
// appended to out. lineDrawing tracks the DEC line-drawing set (1 on, 0 off,
// -1 unknown) and is switched as needed.
void AppendCharsetGlyph(std::string& out, uint8_t ch, Charset charset, int& lineDrawing);

// Switches back from the DEC line-drawing set (what a restore must do in a
// terminal of a Latin charset).
inline constexpr std::string_view kLineDrawingOff = "\x1b(B";

// A full frame for a terminal smaller than the screen: a request in German to
// enlarge the window to 80 x needRows, centred and drawn only within rows x cols.
// The second line says the terminal's size now; escLeaves adds that Esc
// leaves the screen that needs the larger size.
std::string TooSmallFrame(int rows, int cols, int needRows = Screen::kRows, bool escLeaves = false,
                          Charset charset = Charset::Utf8);

}  // namespace zeva::ui
