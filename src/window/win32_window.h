// SPDX-License-Identifier: GPL-3.0-or-later
// The window device on Windows: the virtual screen in a window of its own
// (Win32 and GDI), as a VGA monitor shows it, at an integer scale; keys and
// mouse as in the terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "window/layer.h"
#include "window/window_input.h"
#include "ui/device.h"
#include "ui/render.h"
#include "ui/screen.h"

namespace zeva::window {

// Thrown by WaitEvent and Pause when the window is gone or Windows ends the
// session.
struct WindowClosed : DeviceClosed {
  WindowClosed() : DeviceClosed("window closed") {}
};

// The PC key code of a key pressed in the window (a virtual-key code with
// the state of Shift, Ctrl, Alt and Num Lock), for the keys that deliver no
// typed character: Enter, Esc, Tab, Backspace, F1..F10, the cursor block,
// the keypad without Num Lock, Ctrl or Alt with a letter. Empty otherwise.
std::optional<uint16_t> KeyOfVirtualKey(unsigned vk, bool shift, bool ctrl, bool alt, bool extended);

class Win32Window : public Device {
 public:
  explicit Win32Window(std::string title = "ZEVA");
  ~Win32Window() override;
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Opens the window (throws std::runtime_error with the reason).
  void Open();
  void Close();
  bool isOpen() const { return window_ != nullptr; }

  void Present(const Screen& screen) override;
  Event WaitEvent() override;
  // The idle lock's wait: nothing when no input came for ms milliseconds.
  std::optional<Event> WaitEventFor(int ms) override;
  void Beep() override;
  void Pause(int ms) override;
  bool EventWaiting() override;
  // The cells that fit into the client area at its scale; a change of the
  // window's size comes as a Resize event while a screen follows the room.
  Room CurrentRoom() override;

  int scale() const { return scale_; }

  // The window's message handler (public for the window procedure).
  intptr_t Handle(unsigned msg, uintptr_t wParam, intptr_t lParam);

 private:
  int64_t Now() const;
  void Draw(bool force);
  void Paint();
  // Waits at most timeoutMs (-1: until a message) and handles the messages.
  void Pump(int timeoutMs);
  std::optional<Event> WaitWithin(int idleMs);
  void ThrowIfClosed();
  void Mouse(unsigned msg, int x, int y);
  void ToggleFullScreen();

  std::string title_;
  void* window_ = nullptr;  // HWND
  int scale_ = 1;
  uint64_t start_ = 0;
  bool closed_ = false;
  bool closeRequested_ = false;
  bool fullScreen_ = false;
  long savedStyle_ = 0;
  int savedRect_[4] = {};

  Screen wanted_;
  bool haveScreen_ = false;
  BlinkPhase shownPhase_{};
  bool dirty_ = true;
  Picture frame_;

  std::deque<Event> events_;
  FrameMouse mouse_;
  uint16_t highSurrogate_ = 0;
};

}  // namespace zeva::window
