// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal device in a Windows console (Windows Terminal, the console of
// cmd and PowerShell) through its virtual-terminal mode: the same escape
// sequences out and the same key and mouse reports in as in a terminal on
// Linux. The console's modes and code pages are restored on every way out:
// Close, the destructor, the console's close button and the end of the
// session.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/win32.h"
#include "term/terminal.h"
#include "term/terminal_view.h"
#include "ui/keys.h"

namespace zeva::term {

namespace {

// What the control handler, on a thread of its own, needs to restore the
// console.
HANDLE gIn = INVALID_HANDLE_VALUE;
HANDLE gOut = INVALID_HANDLE_VALUE;
DWORD gInMode = 0;
DWORD gOutMode = 0;
UINT gInCp = 0;
UINT gOutCp = 0;
const TerminalDevice* gOwner = nullptr;
volatile LONG gHoldEnd = 0;
volatile LONG gHeldSignal = 0;
HANDLE gWake = nullptr;  // set when the control handler has news for the waits
HANDLE gRescued = nullptr;  // set when the program has done what it must before it ends

void WriteFully(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0) return;
    bytes.remove_prefix(n);
  }
}

void RestoreConsole() {
  if (gOut == INVALID_HANDLE_VALUE) return;
  WriteFully(gOut, kRestoreStart);
  WriteFully(gOut, kRestoreEnd);
  SetConsoleMode(gIn, gInMode);
  SetConsoleMode(gOut, gOutMode);
  if (gInCp) SetConsoleCP(gInCp);
  if (gOutCp) SetConsoleOutputCP(gOutCp);
}

// The console closed, the user logging off or Windows shutting down: the
// program is ended when this handler returns (or after some seconds). With
// hold set the waits end with EndSignal, and the handler gives the program
// time to rescue an unsaved test and restore the console.
BOOL WINAPI OnControl(DWORD type) {
  if (type != CTRL_CLOSE_EVENT && type != CTRL_LOGOFF_EVENT && type != CTRL_SHUTDOWN_EVENT &&
      type != CTRL_BREAK_EVENT && type != CTRL_C_EVENT)
    return FALSE;
  if (gHoldEnd) {
    // An event that follows the first (a logoff after the close) waits for
    // the same rescue rather than ending the program in its middle.
    if (InterlockedCompareExchange(&gHeldSignal, SIGTERM, 0) == 0 && gWake) SetEvent(gWake);
    if (gRescued) WaitForSingleObject(gRescued, 4000);
    return TRUE;
  }
  RestoreConsole();
  ExitProcess(128 + SIGTERM);
}

}  // namespace

void HoldEndSignals(bool hold) { InterlockedExchange(&gHoldEnd, hold ? 1 : 0); }

TerminalDevice::TerminalDevice(int inFd, int outFd)
    : in_(inFd),
      out_(outFd),
      multiplexer_(InMultiplexer()),
      writer_(ColorModeFor(std::getenv("TERM"), std::getenv("COLORTERM"))) {
  // The console in virtual-terminal mode shows 24-bit colour.
  if (!std::getenv("TERM")) writer_.SetColorMode(ColorMode::Truecolor);
  SetCharset(LocaleCharset());
}

void TerminalDevice::SetCharset(Charset charset) {
  writer_.SetCharset(charset);
  parser_.SetCharset(charset);
}

TerminalDevice::~TerminalDevice() {
  Close();
}

void TerminalDevice::Open() {
  if (open_) return;
  if (gOwner) throw std::logic_error("a terminal device is open already");
  // The console of the process: its standard input and output.
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD inMode = 0, outMode = 0;
  if (!GetConsoleMode(in, &inMode) || !GetConsoleMode(out, &outMode))
    throw std::runtime_error("keine Konsole an Ein- und Ausgabe");
  if (!SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                DISABLE_NEWLINE_AUTO_RETURN)) {
    throw std::runtime_error("die Konsole kann keine Terminal-Sequenzen (Windows 10 oder neuer nötig)");
  }
  // Keys as terminal sequences, the mouse reported (quick edit would take
  // it for selecting text), no line editing, no echo, Ctrl+C as a key.
  SetConsoleMode(in, ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  originalIn_ = inMode;
  originalOut_ = outMode;
  originalInCp_ = GetConsoleCP();
  originalOutCp_ = GetConsoleOutputCP();
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  haveTermios_ = true;
  gIn = in;
  gOut = out;
  gInMode = inMode;
  gOutMode = outMode;
  gInCp = originalInCp_;
  gOutCp = originalOutCp_;
  gOwner = this;
  gHeldSignal = 0;
  gWake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  gRescued = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnControl, TRUE);
  open_ = true;
  outputBroken_ = false;
  Write(kSetup);
  Probe();
  UpdateSize();
  RepaintAll();
}

namespace {

// Reads what the console has: the characters of key events (in
// virtual-terminal input mode the keys come as their terminal sequences) as
// UTF-8, and whether the size changed. Does not block.
bool ReadConsoleBytes(HANDLE in, std::string& bytes, bool& resized) {
  for (;;) {
    DWORD pending = 0;
    if (!GetNumberOfConsoleInputEvents(in, &pending)) return false;
    if (pending == 0) return true;
    INPUT_RECORD records[128];
    DWORD n = 0;
    if (!ReadConsoleInputW(in, records, static_cast<DWORD>(std::min<DWORD>(pending, 128)), &n)) return false;
    std::wstring units;
    for (DWORD i = 0; i < n; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown && r.Event.KeyEvent.uChar.UnicodeChar != 0) {
        for (WORD k = 0; k < std::max<WORD>(1, r.Event.KeyEvent.wRepeatCount); ++k)
          units += r.Event.KeyEvent.uChar.UnicodeChar;
      } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized = true;
      }
    }
    bytes += win32::Utf8(units);
  }
}

}  // namespace

// The probe's first step, as on a terminal of Linux; FinishProbe takes the
// answers.
void TerminalDevice::Probe() {
  probePending_ = true;
  probeSent_ = true;
  probeDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  Write(kProbe);
}

bool TerminalDevice::ReadProbeReplies(int da1s, std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  HANDLE in = gIn;
  while (parser_.replies().da1Count < da1s) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    if (WaitForSingleObject(in, static_cast<DWORD>(left)) != WAIT_OBJECT_0) continue;
    std::string bytes;
    bool resized = false;
    if (!ReadConsoleBytes(in, bytes, resized)) break;
    parser_.Feed(bytes);
  }
  return parser_.replies().da1Count >= da1s;
}

void TerminalDevice::TakeProbeReplies() {
  parser_.EndProbe();
  if (parser_.replies().multiplexer) multiplexer_ = true;
  const TerminalReplies& r = parser_.replies();
  writer_.SetPictureMode(PictureModeFor(r));
  cellWidth_ = r.cellWidth;
  cellHeight_ = r.cellHeight;
  if (r.kittyKeys) {
    kittyKeys_ = true;
    Write(kKittyKeysOn);
  }
}

void TerminalDevice::SetPictureMode(PictureMode mode) { writer_.SetPictureMode(mode); }

void TerminalDevice::Close() {
  if (!open_) return;
  DropProbe();
  open_ = false;
  GiveBackRows();
  Write(RestoreText(writer_.pictureMode() == PictureMode::Kitty, kittyKeys_,
                    writer_.charset() == Charset::Latin1 || writer_.charset() == Charset::Latin9));
  SetConsoleMode(gIn, originalIn_);
  SetConsoleMode(gOut, originalOut_);
  SetConsoleCP(originalInCp_);
  SetConsoleOutputCP(originalOutCp_);
  kittyKeys_ = false;
  gOwner = nullptr;
  gIn = gOut = INVALID_HANDLE_VALUE;
  // A control handler waiting for the program may end it now.
  if (gRescued) SetEvent(gRescued);
  writer_.Invalidate();
}

void TerminalDevice::SetRaw() {}

void TerminalDevice::Write(std::string_view bytes) {
  if (outputBroken_ || gOut == INVALID_HANDLE_VALUE) return;
  while (!bytes.empty()) {
    DWORD n = 0;
    if (!WriteFile(gOut, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) || n == 0) {
      outputBroken_ = true;
      return;
    }
    bytesWritten_ += n;
    bytes.remove_prefix(n);
  }
}

void TerminalDevice::UpdateSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (gOut != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(gOut, &info)) {
    rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
    cols_ = info.srWindow.Right - info.srWindow.Left + 1;
  } else {
    rows_ = cols_ = 0;
  }
  const int cw = cellWidth_ > 0 ? cellWidth_ : 8;
  const int ch = cellHeight_ > 0 ? cellHeight_ : 16;
  // The sixel picture leaves the last row free, as in a terminal on Linux.
  const int pictureRows = rows_ >= FrameWriter::kMinRows ? std::min(rows_, Screen::kRows) : Screen::kRows;
  writer_.SetSixelSize(Screen::kCols * cw, (pictureRows - 1) * ch);
  writer_.SetRows(rows_);
  writer_.SetCols(cols_);
  tooSmall_ = TooSmall();
}

void TerminalDevice::HandleNotices() {}

void TerminalDevice::Pause(int ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  FinishProbe();
  for (;;) {
    if (gHeldSignal != 0) throw EndSignal(static_cast<int>(gHeldSignal));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    HANDLE waits[2] = {gIn, gWake};
    const DWORD got = WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(left));
    if (got != WAIT_OBJECT_0) continue;
    std::string bytes;
    bool resized = false;
    if (!ReadConsoleBytes(gIn, bytes, resized)) break;
    if (resized) Resized();
    parser_.Feed(bytes);
    while (std::optional<Event> e = parser_.Next()) {
      Event ev = *e;
      if (Accept(ev)) ahead_.push_back(ev);
    }
  }
}

Event TerminalDevice::WaitEvent() { return *WaitWithin(-1); }

std::optional<Event> TerminalDevice::WaitEventFor(int ms) { return WaitWithin(ms < 0 ? 0 : ms); }

std::optional<Event> TerminalDevice::WaitWithin(int idleMs) {
  using Clock = std::chrono::steady_clock;
  if (gHeldSignal != 0) throw EndSignal(static_cast<int>(gHeldSignal));
  FinishProbe();
  if (std::optional<Event> e = EventAhead()) return *e;
  const Clock::time_point idleEnd = Clock::now() + std::chrono::milliseconds(idleMs < 0 ? 0 : idleMs);
  for (;;) {
    if (gHeldSignal != 0) throw EndSignal(static_cast<int>(gHeldSignal));
    if (std::optional<Event> e = EventAtHand()) return *e;
    const bool waiting = parser_.Waiting();
    int timeout = waiting ? parser_.MsUntilTimeout() : -1;
    if (idleMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(idleEnd - Clock::now()).count();
      if (left <= 0 && !waiting) return std::nullopt;
      const int idleLeft = static_cast<int>(std::max<long long>(left, 0));
      timeout = timeout < 0 ? idleLeft : std::min(timeout, idleLeft);
    }
    const Clock::time_point start = Clock::now();
    HANDLE waits[2] = {gIn, gWake};
    const DWORD got = WaitForMultipleObjects(2, waits, FALSE, timeout < 0 ? INFINITE : static_cast<DWORD>(timeout));
    if (waiting) {
      auto ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
      if (got == WAIT_TIMEOUT) ms = std::max(ms, timeout);
      parser_.Elapsed(ms);
    }
    if (got == WAIT_FAILED) throw TerminalClosed();
    if (got == WAIT_OBJECT_0) {
      std::string bytes;
      bool resized = false;
      if (!ReadConsoleBytes(gIn, bytes, resized)) throw TerminalClosed();
      if (resized) Resized();
      parser_.Feed(bytes);
    }
    for (int beeps = parser_.TakeBeeps(); beeps > 0; --beeps) {
      if (!tooSmall_) Beep();
    }
  }
}

}  // namespace zeva::term
