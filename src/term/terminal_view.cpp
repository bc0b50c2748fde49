// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of the terminal device that do not depend on the system: the
// view of the screen in the terminal's size, the message of a terminal that
// is too small, and which events reach the program.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "term/terminal.h"
#include "term/terminal_view.h"
#include "ui/keys.h"

namespace zeva::term {

std::string RestoreText(bool kittyPictures, bool kittyKeys, bool lineDrawing) {
  std::string restore(kRestoreStart);
  if (kittyPictures) restore += kKittyDelete;
  if (kittyKeys) restore += kKittyKeysOff;
  if (lineDrawing) restore += kLineDrawingOff;
  restore += kRestoreEnd;
  return restore;
}

std::string SizeRequest(int rows, int cols) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

bool InMultiplexer() {
  const char* term = std::getenv("TERM");
  const std::string_view t = term ? term : "";
  return std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr || t.starts_with("screen") ||
         t.starts_with("tmux");
}

// A size of 0 means the terminal does not know; then assume it fits. Every
// screen can be shown in 80 x 23.
bool TerminalDevice::TooSmall() const {
  return rows_ > 0 && cols_ > 0 && (rows_ < FrameWriter::kMinRows || cols_ < Screen::kCols);
}

// A chart in cells is drawn for 30 rows: asked for while it is shown, and the
// rows given back after. A terminal that stays smaller gets the chart
// squeezed into its rows.
void TerminalDevice::AskRowsFor(const Screen& screen) {
  const bool wantsRows = screen.mode == Screen::Mode::Graphics && writer_.pictureMode() == PictureMode::Cells &&
                         rows_ > 0 && rows_ < Screen::kGraphicsRows;
  if (wantsRows && !multiplexer_ && askedRowsBefore_ == 0) {
    askedRowsBefore_ = rows_;
    askedColsBefore_ = cols_;
    Write(SizeRequest(Screen::kGraphicsRows, std::max(cols_, Screen::kCols)));
  } else if (screen.mode == Screen::Mode::Text) {
    GiveBackRows();
  }
}

void TerminalDevice::GiveBackRows() {
  if (askedRowsBefore_ == 0) return;
  Write(SizeRequest(askedRowsBefore_, askedColsBefore_));
  askedRowsBefore_ = askedColsBefore_ = 0;
}

// The question line of the screen (the one that ends in "(j/n)"), without
// its box: shown in place of the keys while the terminal is too small.
std::string TerminalDevice::QuestionShown() const {
  if (!quitAsked_) return {};
  for (int r = 1; r <= wanted_.rows(); ++r) {
    std::string row;
    for (int c = 1; c <= wanted_.cols(); ++c) row += static_cast<char>(wanted_.Get(r, c).ch);
    const size_t at = row.find("(j/n)");
    if (at == std::string::npos) continue;
    // Only what stands inside the question's box: the frame's lines end it
    // on both sides, so a menu or text beside the box does not come along.
    auto frame = [](char ch) {
      const auto b = static_cast<uint8_t>(ch);
      return b < 0x20 || (b >= 0xB0 && b <= 0xDF);
    };
    size_t begin = at, end = at;
    while (begin > 0 && !frame(row[begin - 1])) --begin;
    while (end < row.size() && !frame(row[end])) ++end;
    row = row.substr(begin, end - begin);
    const size_t first = row.find_first_not_of(' ');
    return row.substr(first, row.find_last_not_of(' ') - first + 1);
  }
  return "Beenden ? (j/n)";
}

Room TerminalDevice::CurrentRoom() {
  if (rows_ <= 0 || cols_ <= 0) return Room{};
  return Room{rows_, cols_};
}

void TerminalDevice::FinishProbe() {
  if (!probePending_) return;
  probePending_ = false;
  const ColorMode colours = writer_.colorMode();
  const int rows = rows_;
  const int cols = cols_;
  if (probeSent_ && ReadProbeReplies(1, probeDeadline_) && !multiplexer_ && !parser_.replies().multiplexer) {
    parser_.ExpectGraphicsAnswer();
    Write(kGraphicsProbe);
    // The colour query set and reset colours behind the frame writer's back.
    writer_.Invalidate();
    ReadProbeReplies(2, probeDeadline_);
  }
  TakeProbeReplies();
  UpdateSize();
  AskForScreenRows();
  if (writer_.colorMode() != colours || rows_ != rows || cols_ != cols) RepaintAll();
  if (rows_ != rows || cols_ != cols) roomChanged_ = true;
}

// A terminal that stays smaller shows 24 of the 25 rows.
void TerminalDevice::AskForScreenRows() {
  if (!multiplexer_ && rows_ > 0 && cols_ > 0 && (rows_ < Screen::kRows || cols_ < Screen::kCols))
    Write(SizeRequest(std::max(rows_, Screen::kRows), std::max(cols_, Screen::kCols)));
}

void TerminalDevice::DropProbe() {
  if (!probePending_) return;
  probePending_ = false;
  if (probeSent_) ReadProbeReplies(1, probeDeadline_);
  parser_.EndProbe();
}

// The size is read anew and the screen drawn for it; a screen that follows
// the room hears of it at the next WaitEvent.
void TerminalDevice::Resized() {
  UpdateSize();
  RepaintAll();
  roomChanged_ = true;
}

std::optional<Event> TerminalDevice::EventAhead() {
  if (quitRequested_) {
    // The program did not end at the request: it asks.
    quitRequested_ = false;
    quitAsked_ = true;
    if (tooSmall_) RepaintAll();
  }
  if (ahead_.empty()) return std::nullopt;
  Event e = ahead_.front();
  ahead_.pop_front();
  return e;
}

std::optional<Event> TerminalDevice::EventAtHand() {
  if (Event resize; TakeRoomChange(resize)) return resize;
  while (std::optional<Event> e = parser_.Next()) {
    Event ev = *e;
    if (Accept(ev)) return ev;
  }
  return std::nullopt;
}

bool TerminalDevice::TakeRoomChange(Event& e) {
  if (!roomChanged_) return false;
  roomChanged_ = false;
  if (!followsRoom()) return false;
  const Room room = CurrentRoom();
  e = Event::Resize(room.rows, room.cols);
  return true;
}

void TerminalDevice::Present(const Screen& screen) {
  HandleNotices();
  wanted_ = screen;
  haveScreen_ = true;
  AskRowsFor(screen);
  if (tooSmall_) {
    // Shown once the terminal is large enough; the keys of the message
    // follow the screen.
    if (EscLeavesTooSmall() != tooSmallEsc_) RepaintAll();
    return;
  }
  std::string frame;
  writer_.Render(screen, frame);
  Write(frame);
}

void TerminalDevice::Beep() { Write("\a"); }

void TerminalDevice::RepaintAll() {
  writer_.Invalidate();
  if (tooSmall_) {
    std::string frame;
    if (writer_.pictureMode() == PictureMode::Kitty) frame += kKittyDelete;
    tooSmallEsc_ = EscLeavesTooSmall();
    frame += TooSmallFrame(rows_, cols_, FrameWriter::kMinRows, tooSmallEsc_, writer_.charset(),
                           QuestionShown());
    Write(frame);
  } else if (haveScreen_) {
    std::string frame;
    writer_.Render(wanted_, frame);
    Write(frame);
  } else {
    Write("\x1b[0m\x1b[2J");
  }
}

// Whether an event goes to the program. A press outside the screen (in a
// larger terminal) is not on anything; drags and releases are pulled onto
// the screen so the program still sees where a drag ends.
// While the terminal is too small only F1 (back to the title screen), on a
// graphics screen Esc (leave it), and q or Ctrl-C (end the program) count:
// the user sees nothing else. Ending goes the way of the window's close
// button: the program ends, or asks first when the test is not saved; the
// question is then shown in the message, and only its answers count.
bool TerminalDevice::EscLeavesTooSmall() const { return haveScreen_ && wanted_.mode == Screen::Mode::Graphics; }

bool TerminalDevice::Accept(Event& e) {
  if (tooSmall_) {
    if (e.kind != Event::Kind::Key) return false;
    const uint8_t ch = KeyChar(e.key);
    if (quitAsked_) {
      if (ch != 'j' && ch != 'n' && e.key != kKeyEsc && e.key != kKeyF1) return false;
      quitAsked_ = false;
      RepaintAll();
      return true;
    }
    if (ch == 'q' || ch == 'Q' || ch == 3) {
      quitRequested_ = true;
      throw CloseRequest();
    }
    return e.key == kKeyF1 || (e.key == kKeyEsc && EscLeavesTooSmall());
  }
  quitAsked_ = false;
  if (e.kind == Event::Kind::Key) return true;
  // Terminal rows to the screen's rows: the view of a text screen in 24 rows
  // may start at its row 2; a chart may be squeezed.
  const int wanted = haveScreen_ ? writer_.RowsNeeded(wanted_) : Screen::kRows;
  const int rows = rows_ > 0 ? std::min(rows_, wanted) : wanted;
  const int cols = haveScreen_ && wanted_.mode == Screen::Mode::Text ? wanted_.cols() : Screen::kCols;
  if (e.kind == Event::Kind::MouseDown && (e.row < 1 || e.row > rows || e.col < 1 || e.col > cols)) return false;
  e.row = writer_.ScreenRow(std::clamp(e.row, 1, rows));
  e.col = std::clamp(e.col, 1, cols);
  return true;
}

}  // namespace zeva::term
