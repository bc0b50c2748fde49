// SPDX-License-Identifier: GPL-3.0-or-later
// The window device: the virtual screen in a desktop window (SDL2), as a VGA
// monitor shows it, at an integer scale; keys and mouse as in the terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/layer.h"
#include "window/window_input.h"
#include "ui/device.h"
#include "ui/render.h"
#include "ui/screen.h"

namespace zeva::window {

// Thrown by WaitEvent and Pause when the user closed the window.
struct WindowClosed : DeviceClosed {
  WindowClosed() : DeviceClosed("window closed") {}
};

// The PC key code of a key pressed in the window (an SDL key code and
// modifier bits), for the keys that deliver no text: Enter, Esc, Tab,
// Backspace, F1..F10, the cursor block, the keypad without Num Lock, Ctrl and
// Alt with a letter. Empty for keys whose text comes as typed text, and for
// keys of no meaning here.
std::optional<uint16_t> KeyOfSdlKey(int32_t sym, uint16_t mod);

// True when Alt was held as a modifier of its own (left Alt, or right Alt
// where it is not AltGr: the key then types its plain letter).
bool IsAltLetter(int32_t sym, uint16_t mod, std::string_view typed);

// The key codes of text typed in the window (UTF-8). Characters CP437 cannot
// hold are counted in refused.
std::vector<uint16_t> KeysOfText(std::string_view utf8, int& refused);

class SdlDevice : public Device {
 public:
  explicit SdlDevice(std::string title = "ZEVA");
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  // Opens the window on the display (throws std::runtime_error with SDL's
  // reason when there is none). The beep is a short tone; where there is no
  // sound the window flashes instead.
  void Open();
  void Close();
  bool isOpen() const { return window_ != nullptr; }

  void Present(const Screen& screen) override;
  // Blocks until a key or a left-button mouse event, keeping the blinking
  // text and cursor going. Throws WindowClosed.
  Event WaitEvent() override;
  // The idle lock's wait: nothing when no input came for ms milliseconds.
  std::optional<Event> WaitEventFor(int ms) override;
  void Beep() override;
  void Pause(int ms) override;
  bool EventWaiting() override;
  // The cells that fit into the window at its scale (a window made larger
  // holds more); a change of the window's size comes as a Resize event
  // while a screen follows the room.
  Room CurrentRoom() override;

  int scale() const { return scale_; }
  int beeps() const { return beeps_; }

 private:
  struct Sdl;
  int64_t Now() const;
  void Draw(bool force);
  // Takes one SDL event: window events, the close request, keys and mouse.
  void Take(const void* sdlEvent);
  void Pump(int timeoutMs);
  std::optional<Event> WaitWithin(int idleMs);
  void ToggleFullScreen();
  void OpenAudio();
  void QuietAudio();

  std::string title_;
  void* window_ = nullptr;  // SDL_Window*
  std::unique_ptr<Sdl> sdl_;
  int scale_ = 1;
  int beeps_ = 0;
  bool closed_ = false;
  bool closeRequested_ = false;  // the close button, not yet reported

  Screen wanted_;
  bool haveScreen_ = false;
  BlinkPhase shownPhase_{};
  bool dirty_ = true;
  Picture frame_;

  std::deque<Event> events_;
  FrameMouse mouse_;
};

}  // namespace zeva::window
