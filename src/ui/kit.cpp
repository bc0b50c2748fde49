// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit.h"

#include <algorithm>
#include <cctype>

#include "base/cp437.h"
#include "base/error.h"
#include "ui/kit_internal.h"

namespace zeva::ui {

// Draws boxes, stacked windows and buttons into one virtual screen and turns device events into
// key codes. Opening a window saves the cells beneath it and closing writes them back, which works
// because only the top window is closed or moved. Click zones carry the stack depth they were made
// at, so they vanish or shift with their window. Input runs through NextEvent, which hands out a
// held-back event before asking the device; keys then pass TakeKey, which leaves by throwing
// Restart on F1. The reading loops present the screen before they wait.
std::string Cp(std::string_view utf8) { return Utf8ToCp437(utf8); }

Kit::Kit(Device& device) : device_(device) { MenuItem.fill(0); }
Kit::~Kit() = default;

void Kit::Present() { device_.Present(screen_); }

// --- Screen output ---------------------------------------------------------

void Kit::PrintAt(int row, int col, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) screen_.PutChar(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]));
}

void Kit::DrawFrame(int row, int col, int height, int width, int attr, int frame) {
  if (height < 1 || width < 1) return;
  const FrameChars& f = kFrames[(frame >= 0 && frame <= 7) ? frame : 0];
  // Attribute 0 means that no colour is given: such cells go through PutChar with the character
  // alone.
  auto put = [&](int r, int c, uint8_t ch) {
    if (attr == 0) screen_.PutChar(r, c, ch);
    else screen_.Put(r, c, ch, static_cast<uint8_t>(attr));
  };
  int bottom = row + height - 1, right = col + width - 1;
  for (int c = col + 1; c < right; ++c) {
    put(row, c, f.h);
    put(bottom, c, f.h);
  }
  for (int r = row + 1; r < bottom; ++r) {
    put(r, col, f.v);
    put(r, right, f.v);
  }
  // Corners come last: at height 1 or width 1 two corners share a cell, and the bottom or right
  // one stays.
  put(row, col, f.tl);
  put(row, right, f.tr);
  put(bottom, col, f.bl);
  put(bottom, right, f.br);
}

void Kit::DrawShadow(int row, int col, int height, int width) {
  // A 4 x 20 box at (5, 10) shades columns 30 and 31 of rows 6 to 9, then columns 12 to 29 of row
  // 9. Only attributes change, so text under the shadow stays readable.
  for (int r = row + 1; r <= row + height; ++r)
    for (int c = col + width; c <= col + width + 1; ++c) screen_.PutAttr(r, c, kShadowAttr);
  for (int c = col + 2; c < col + width; ++c) screen_.PutAttr(row + height, c, kShadowAttr);
}

void Kit::Box(int row, int col, int height, int width, int attr, int frame, int shadow, int fill) {
  if (fill != 0) {
    for (int r = row + 1; r < row + height - 1; ++r)
      for (int c = col + 1; c < col + width - 1; ++c) {
        if (attr == 0) screen_.PutChar(r, c, ' ');
        else screen_.Put(r, c, ' ', static_cast<uint8_t>(attr));
      }
  }
  DrawFrame(row, col, height, width, attr, frame);
  if (shadow != 0) DrawShadow(row, col, height, width);
}

void Kit::Desktop(int attr) {
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) screen_.Put(r, c, 0xB1, static_cast<uint8_t>(attr));
}

// --- Windows ---------------------------------------------------------------

void Kit::SaveUnder(Window& w) {
  w.under.clear();
  w.under.reserve(static_cast<size_t>(w.saveH * w.saveW));
  for (int r = 0; r < w.saveH; ++r)
    for (int c = 0; c < w.saveW; ++c) w.under.push_back(screen_.Get(w.saveRow + r, w.saveCol + c));
}

// Reads the cells in the row-by-row order SaveUnder stored them, so the save rectangle must not
// have changed since that call.
void Kit::RestoreUnder(const Window& w) {
  size_t i = 0;
  for (int r = 0; r < w.saveH; ++r)
    for (int c = 0; c < w.saveW; ++c, ++i) screen_.Put(w.saveRow + r, w.saveCol + c, w.under[i].ch, w.under[i].attr);
}

Kit::Window* Kit::Top() { return windows_.empty() ? nullptr : windows_.back().get(); }
int Kit::WindowCount() const { return static_cast<int>(windows_.size()); }

void Kit::WinOpen(int row, int col, int height, int width, int attr, int frame, int shadow) {
  // At the limit nothing opens, and calls such as WinTitle go on acting on the window already on
  // top.
  if (windows_.size() >= kMaxWindows) return;
  auto w = std::make_unique<Window>();
  *w = Window{row, col, height, width, attr, frame, shadow, false, row, col, height + (shadow ? 1 : 0),
              width + (shadow ? 2 : 0), {}};
  // Must run before Box draws, or the window would save its own cells. The saved area includes the
  // shadow: a 10 x 30 window with one saves 11 x 32 cells.
  SaveUnder(*w);
  windows_.push_back(std::move(w));
  Box(row, col, height, width, attr, frame, shadow, -1);
}

void Kit::WinCloseBox() {
  Window* w = Top();
  if (!w) return;
  // This flag also makes the top row a drag strip; a window without it cannot be moved with the
  // mouse.
  w->closeBox = true;
  // Keeps background bits 4 to 6 of the frame cell, so 0x1F gives 0x10, and the close box colour
  // is ORed onto that.
  uint8_t bg = static_cast<uint8_t>(screen_.Get(w->row, w->col + 1).attr & 0x70);
  uint8_t a = static_cast<uint8_t>(bg | dialog.closeBox);
  screen_.Put(w->row, w->col + 1, '[', a);
  screen_.Put(w->row, w->col + 2, kCloseBoxChar, a);
  screen_.Put(w->row, w->col + 3, ']', a);
}

// Positions 4 to 6 use the bottom edge, 7 a filled bar on the first inner row, the others the top
// edge. In a window at column 5 of width 30, a 10-character title starts at column 9 on the left,
// 15 centred and 21 on the right. The left start leaves the close box cells free.
void Kit::WinTitle(int pos, std::string_view title, int attr) {
  Window* w = Top();
  if (!w) return;
  uint8_t a = static_cast<uint8_t>(attr == 0 ? w->attr : attr);
  int len = static_cast<int>(title.size());
  int row = (pos >= 4 && pos <= 6) ? w->row + w->height - 1 : w->row;
  int col = w->col + 4;
  switch (pos) {
    case 2: case 5: col = w->col + (w->width - len) / 2; break;
    case 3: case 6: col = w->col + w->width - 4 - len; break;
    case 7: {
      row = w->row + 1;
      for (int c = w->col + 1; c < w->col + w->width - 1; ++c) screen_.Put(row, c, ' ', a);
      col = w->col + (w->width - len) / 2;
      break;
    }
    default: break;
  }
  for (int i = 0; i < len; ++i) screen_.Put(row, col + i, static_cast<uint8_t>(title[i]), a);
}

void Kit::WinClose() {
  if (windows_.empty()) return;
  RestoreUnder(*Top());
  windows_.pop_back();
  int depth = WindowCount();
  // The depth is taken after the pop: closing the third window leaves 2, and zones made at depth 3
  // go.
  std::erase_if(zones_, [depth](const Zone& z) { return z.depth > depth; });
}

void Kit::MoveTopWindow(int dRow, int dCol) {
  Window* w = Top();
  if (!w) return;
  // Keep the window itself on the screen.
  int newRow = std::clamp(w->row + dRow, 1, std::max(1, Screen::kRows - w->height + 1));
  // The inner max keeps the upper bound at 1 or more for a window wider than the screen;
  // std::clamp needs bounds in order.
  int newCol = std::clamp(w->col + dCol, 1, std::max(1, Screen::kCols - w->width + 1));
  // The shift is taken again from the clamped position, so zones, save area and dialog move
  // exactly as far as the window does.
  dRow = newRow - w->row;
  dCol = newCol - w->col;
  if (dRow == 0 && dCol == 0) return;
  std::vector<Cell> content;
  content.reserve(static_cast<size_t>(w->height * w->width));
  for (int r = 0; r < w->height; ++r)
    for (int c = 0; c < w->width; ++c) content.push_back(screen_.Get(w->row + r, w->col + c));
  // The order matters where old and new place overlap: the content is copied first, the old place
  // is restored, and only then is the new place saved. Otherwise the window's own cells would end
  // up in its saved background.
  RestoreUnder(*w);
  w->row = newRow;
  w->col = newCol;
  w->saveRow += dRow;
  w->saveCol += dCol;
  SaveUnder(*w);
  int i = 0;
  for (int r = 0; r < w->height; ++r)
    for (int c = 0; c < w->width; ++c, ++i) {
      const Cell& cell = content[static_cast<size_t>(i)];
      screen_.Put(w->row + r, w->col + c, cell.ch, cell.attr);
    }
  // The shadow is not part of the copied content; it is cast anew on the cells at the new place.
  if (w->shadow) DrawShadow(w->row, w->col, w->height, w->width);
  int depth = WindowCount();
  for (Zone& z : zones_)
    if (z.depth == depth) {
      z.row += dRow;
      z.col += dCol;
    }
  // A framed dialog in this window keeps its own position, which is also written back through the
  // caller's row and column variables.
  if (dlg_ && dlg_->framed && dlg_->depth == depth) {
    dlg_->row += dRow;
    dlg_->col += dCol;
    *dlg_->rowVar = dlg_->row;
    *dlg_->colVar = dlg_->col;
  }
}

bool Kit::OnCloseBox(const Event& e) {
  Window* w = Top();
  return w && w->closeBox && e.row == w->row && e.col >= w->col + 1 && e.col <= w->col + 3;
}

// The strip covers the close box cells too, so callers test OnCloseBox first.
bool Kit::OnDragStrip(const Event& e) {
  Window* w = Top();
  return w && w->closeBox && e.row == w->row && e.col >= w->col && e.col < w->col + w->width;
}

void Kit::DragWindow(const Event& down) {
  // The window follows the mouse from where it was when the drag began.
  const int startRow = Top()->row, startCol = Top()->col;
  for (;;) {
    Present();
    Event e = NextEvent();
    if (e.kind == Event::Kind::Key) {
      // A key ends the drag and is held back, so the next NextEvent returns it to the loop that
      // started the drag.
      pending_ = e;
      return;
    }
    if (e.kind == Event::Kind::MouseDown) continue;
    Window* w = Top();
    // The target is reckoned from the start of the drag, so clamped steps add no drift. With start
    // row 5, press at row 5, mouse at row 8 and window now at 6, the move is 5 + 8 - 5 - 6 = 2.
    MoveTopWindow(startRow + e.row - down.row - w->row, startCol + e.col - down.col - w->col);
    if (e.kind == Event::Kind::MouseUp) return;
  }
}

// --- Keys and buttons ------------------------------------------------------

Event Kit::NextEvent() {
  if (pending_) {
    Event e = *pending_;
    pending_.reset();
    return e;
  }
  for (;;) {
    try {
      // The hook may read input through NextEvent itself; the flag sends such nested calls to the
      // plain wait. After the hook returns, the idle time starts over.
      while (idleMs_ > 0 && idleHook_ && !inIdleHook_) {
        if (std::optional<Event> e = device_.WaitEventFor(idleMs_)) return *e;
        inIdleHook_ = true;
        try {
          idleHook_();
        } catch (...) {
          inIdleHook_ = false;
          throw;
        }
        inIdleHook_ = false;
      }
      return device_.WaitEvent();
    } catch (const CloseRequest&) {
      // A further close request while the question is being asked is passed on, so it cannot open
      // a second question. An answer of true resumes waiting; false lets the request through.
      if (!closeQuestion_ || askingClose_) throw;
      askingClose_ = true;
      bool takenBack = false;
      try {
        takenBack = closeQuestion_();
      } catch (...) {
        askingClose_ = false;
        throw;
      }
      askingClose_ = false;
      if (!takenBack) throw;
    }
  }
}

void Kit::Pause(int ms) {
  Present();
  device_.Pause(ms);
  // F1 among the keys typed meanwhile restarts; the first other event waits
  // for the next input, further type-ahead is dropped.
  while (device_.EventWaiting()) {
    // Reads the device directly. NextEvent would hand back the held event, which would be stored
    // again while the device's queue never got shorter.
    Event e = device_.WaitEvent();
    if (e.kind == Event::Kind::Key && e.key == kKeyF1) throw Restart{};
    if (!pending_) pending_ = e;
  }
}

uint16_t Kit::TakeKey(uint16_t key) {
  // Thrown before lastKey_ is set, so LastKeyChar still tells the key before F1.
  if (key == kKeyF1) throw Restart{};
  lastKey_ = key;
  return key;
}

int Kit::LastKeyChar() const {
  int ch = KeyChar(lastKey_);
  // Keys without a character give their scan code: Enter (0x1C0D) gives 13, F2 (0x3C00) gives 60.
  return ch != 0 ? ch : KeyScan(lastKey_);
}

uint16_t Kit::GetKey(int mode) {
  for (;;) {
    Present();
    Event e = NextEvent();
    if (e.kind == Event::Kind::Key) return TakeKey(e.key);
    if (e.kind != Event::Kind::MouseDown) continue;
    if (OnCloseBox(e)) return TakeKey(kKeyEsc);
    if (OnDragStrip(e)) {
      DragWindow(e);
      continue;
    }
    if (mode == -1) {
      // Newest zones are tried first, so a button in the top window wins over one lying beneath
      // it.
      for (auto it = zones_.rbegin(); it != zones_.rend(); ++it)
        if (e.row == it->row && e.col >= it->col && e.col < it->col + it->width) return TakeKey(it->key);
      // A click elsewhere ends a wait for "any key or click"; it is no
      // key any caller offers.
      lastKey_ = 0;
      return 0;
    }
  }
}

Event Kit::GetEvent() {
  for (;;) {
    Present();
    Event e = NextEvent();
    if (e.kind == Event::Kind::Key) {
      e.key = TakeKey(e.key);
      return e;
    }
    // GetKey and ReadKey drop Resize events; a screen that follows the device's room must read
    // through here.
    if (e.kind == Event::Kind::Resize) return e;
    if (e.kind != Event::Kind::MouseDown) continue;
    if (OnCloseBox(e)) return Event::Key(TakeKey(kKeyEsc));
    if (OnDragStrip(e)) {
      DragWindow(e);
      continue;
    }
    return e;
  }
}

uint16_t Kit::ReadKey() {
  for (;;) {
    Present();
    Event e = NextEvent();
    if (e.kind == Event::Kind::Key) return TakeKey(e.key);
  }
}

std::string Kit::LineInput(std::string_view prompt, int lastCol, LineOptions options) {
  screen_.Print(prompt);
  const int row = screen_.cursorRow, col = screen_.cursorCol;
  // The input stays on its row (and inside the box it is asked in).
  const int end = (lastCol > 0 && lastCol < Screen::kCols) ? lastCol : Screen::kCols - 1;
  // A text longer than its room scrolls: its end is shown, one cell free
  // for the cursor behind it, a "\xAE" in the first cell for the part
  // scrolled out. Without a longer limit the room is the limit.
  const bool scrolls = options.scrollTo > 0;
  // With the cursor at column 11 and end 20 the room is 10. The minimum of 2 for a scrolling input
  // keeps room - 2 below from wrapping around.
  const size_t room = static_cast<size_t>(std::max(scrolls ? 2 : 0, end - col + 1));
  const size_t most = scrolls ? options.scrollTo : room;
  std::string text = std::move(options.text);
  if (text.size() > most) text.resize(most);
  // The cells written so far: a scrolling input owns its whole room from
  // the start, a plain one the cells its text has reached.
  size_t drawn = scrolls ? room : 0;
  screen_.cursorVisible = true;
  for (;;) {
    const bool scrolled = scrolls && text.size() >= room;
    std::string shown;
    if (scrolled) shown.push_back('\xAE');
    // With room 10 and 12 characters, the mark and the last 8 fill 9 cells and the cursor takes
    // the tenth.
    shown.append(text, scrolled ? text.size() - (room - 2) : 0);
    const size_t cursor = shown.size();
    // The count never shrinks, so the padding blanks out characters removed by Backspace.
    drawn = std::max(drawn, shown.size());
    shown.resize(drawn, ' ');
    for (size_t i = 0; i < drawn; ++i)
      screen_.Put(row, col + static_cast<int>(i), static_cast<uint8_t>(shown[i]), screen_.color);
    screen_.Locate(row, col + static_cast<int>(cursor));
    const uint16_t key = ReadKey();
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace) {
      if (!text.empty()) text.pop_back();
      continue;
    }
    const uint8_t ch = KeyChar(key);
    // Esc, Tab and function keys end here without effect; of the ordinary keys only Enter finishes
    // the input.
    if (ch < 0x20 || ch == 0x7F) continue;
    if (text.size() >= most) {
      Beep();
      continue;
    }
    // Leading blanks are dropped, so they do not count.
    const size_t first = text.find_first_not_of(' ');
    const int kept = first == std::string::npos ? 0 : static_cast<int>(text.size() - first);
    // With maxChars 2, "  ab" counts as 2 and is full, while a blank typed before any other
    // character adds nothing.
    if (options.maxChars > 0 && kept + (kept > 0 || ch != ' ' ? 1 : 0) > options.maxChars) {
      Beep();
      if (options.whenFull) options.whenFull();
      continue;
    }
    text.push_back(static_cast<char>(ch));
  }
  screen_.cursorVisible = false;
  screen_.Locate(row < Screen::kRows ? row + 1 : row, 1);
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::optional<base::Secret> Kit::SecretInput(int lastCol) {
  const int row = screen_.cursorRow, col = screen_.cursorCol;
  const int end = (lastCol > 0 && lastCol < Screen::kCols) ? lastCol : Screen::kCols - 1;
  const int room = std::max(0, end - col + 1);
  base::Secret text;
  int shown = 0;
  // The UTF-8 length of each character typed, for Backspace.
  std::vector<unsigned char> lengths;
  screen_.cursorVisible = true;
  for (;;) {
    screen_.Locate(row, col + shown);
    Present();
    Event e = NextEvent();
    if (e.kind != Event::Kind::Key) continue;
    uint16_t key = TakeKey(e.key);
    if (key == kKeyEnter) break;
    // Esc returns no value, which callers can tell from an empty entry confirmed with Enter.
    if (key == kKeyEsc) {
      screen_.cursorVisible = false;
      return std::nullopt;
    }
    if (key == kKeyBackspace) {
      if (shown > 0) {
        // One typed character may be up to three bytes, and all of them must go or a broken UTF-8
        // sequence would stay.
        for (unsigned char n = lengths.back(); n > 0; --n) text.DropLast();
        lengths.pop_back();
        --shown;
        screen_.Put(row, col + shown, ' ', screen_.color);
      }
      continue;
    }
    uint8_t ch = KeyChar(key);
    if (ch < 0x20 || ch == 0x7F) continue;
    if (shown >= room) {
      Beep();
      continue;
    }
    // Encodes the character as UTF-8: 0x81 (ü) is U+00FC and becomes C3 BC. CP437 maps to nothing
    // above U+FFFF, so three bytes are enough.
    const uint32_t cp = base::Cp437ToUnicode(ch);
    unsigned char n = 0;
    if (cp < 0x80) {
      text.Append(static_cast<char>(cp));
      n = 1;
    } else if (cp < 0x800) {
      text.Append(static_cast<char>(0xC0 | (cp >> 6)));
      text.Append(static_cast<char>(0x80 | (cp & 0x3F)));
      n = 2;
    } else {
      text.Append(static_cast<char>(0xE0 | (cp >> 12)));
      text.Append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      text.Append(static_cast<char>(0x80 | (cp & 0x3F)));
      n = 3;
    }
    lengths.push_back(n);
    ch = 0;
    screen_.Put(row, col + shown, '*', screen_.color);
    ++shown;
  }
  screen_.cursorVisible = false;
  return text;
}

void Kit::DrawButtonAt(int row, int col, std::string_view raw, int attr, int hotAttr) {
  Caption c = ParseCaption(raw);
  int len = static_cast<int>(c.text.size());
  screen_.Put(row, col, ' ', static_cast<uint8_t>(attr));
  for (int i = 0; i < len; ++i)
    screen_.Put(row, col + 1 + i, static_cast<uint8_t>(c.text[static_cast<size_t>(i)]),
                static_cast<uint8_t>(i == c.hot ? hotAttr : attr));
  screen_.Put(row, col + len + 1, ' ', static_cast<uint8_t>(attr));
  // Half-block shadow: black on whatever background lies there.
  auto shade = [&](int r, int cc, uint8_t ch) {
    screen_.Put(r, cc, ch, static_cast<uint8_t>(screen_.Get(r, cc).attr & 0x70));
  };
  // Four letters at (10, 20) fill columns 20 to 25; the shadow takes column 26 of row 10 and
  // columns 21 to 26 of row 11.
  shade(row, col + len + 2, kLowerHalf);
  for (int cc = col + 1; cc <= col + len + 2; ++cc) shade(row + 1, cc, kUpperHalf);
}

int Kit::Button(int row, int col, std::string_view caption, uint16_t key) {
  DrawButtonAt(row, col, caption, dialog.button, dialog.hotLetter);
  int len = static_cast<int>(ParseCaption(caption).text.size());
  // A button drawn again at the same place replaces its old zone.
  const int depth = WindowCount();
  // The depth is compared too, so a button at the same cell in a window beneath keeps its zone.
  std::erase_if(zones_, [&](const Zone& z) { return z.row == row && z.col == col && z.depth == depth; });
  zones_.push_back(Zone{row, col, len + 2, key, depth});
  // The count is the new zone's 1-based place in the list at this moment; later removals can shift
  // it.
  return static_cast<int>(zones_.size());
}

// --- Reset -----------------------------------------------------------------

void Kit::TakeDeviceRoom() {
  // Following is switched on before the room is read. Later changes arrive only as Resize events,
  // and the screen keeps its size until this is called again.
  device_.FollowRoom(true);
  const Room room = device_.CurrentRoom();
  screen_.Resize(room.rows, room.cols);
}

void Kit::DefaultRoom() {
  device_.FollowRoom(false);
  screen_.Resize(Screen::kRows, Screen::kCols);
}

void Kit::Reset() {
  DefaultRoom();
  // The windows are dropped without restoring what lay beneath, so their cells stay until the
  // screen is drawn anew.
  windows_.clear();
  zones_.clear();
  dlg_.reset();
  menuList_.reset();
  pending_.reset();
  screen_.cursorVisible = false;
}

}  // namespace zeva::ui
