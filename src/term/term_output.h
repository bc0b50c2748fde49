// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal output: the bytes that bring a terminal's picture up to date with
// the virtual screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "term/layer.h"
#include "ui/screen.h"
#include "term/term_picture.h"

namespace zeva::term {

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

  // The terminal rows the screen is drawn for: 30 for a graphics screen in
  // cells, otherwise 25.
  int RowsNeeded(const Screen& screen) const;
  // The fewest rows any screen can be shown in: a text screen of 25 rows in
  // 24 shows 24 of them (in 23, a pane of tmux in a terminal of 24 rows, 23),
  // a graphics screen is drawn into the rows there are.
  static constexpr int kMinRows = 23;

  // The terminal's rows (0 unknown: as many as a screen needs). A change
  // repaints everything.
  void SetRows(int rows);
  int rows() const { return rows_; }
  // The screen row above the terminal's first row: 0, or 1 while a text
  // screen in 24 rows shows its rows 2 to 25 (up to 2 in 23 rows).
  int viewTop() const { return viewTop_; }
  // The row of the screen (text rows 1..25, or 1..30 on a graphics screen)
  // that terminal row row shows.
  int ScreenRow(int row) const;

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

  int ViewTopFor(const Screen& screen) const;
  void PlaceTextRows(const Screen& screen);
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
  int rows_ = 0;
  int viewTop_ = 0;
  int cellRows_ = Screen::kGraphicsRows;  // terminal rows of a graphics screen in cells
  std::array<int, Screen::kGraphicsRows + 1> textRowAt_{};  // terminal row of each text row, 0 none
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
// The second line says the terminal's size now, the third the keys that work:
// F1 and q (to end the program); escLeaves adds that Esc leaves the screen
// that needs the larger size. A question, where given, takes the place of
// the keys.
std::string TooSmallFrame(int rows, int cols, int needRows = FrameWriter::kMinRows, bool escLeaves = false,
                          Charset charset = Charset::Utf8, std::string_view question = {});

}  // namespace zeva::term
