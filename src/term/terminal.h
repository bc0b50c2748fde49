// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal device: the virtual screen in a text terminal, keys and mouse
// from it. The terminal is restored on every way out: Close, the destructor,
// termination signals and crash signals.
#pragma once

#ifndef _WIN32
#include <termios.h>
#endif

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "term/layer.h"
#include "ui/device.h"
#include "ui/screen.h"
#include "term/term_input.h"
#include "term/term_output.h"

namespace zeva::term {

// Thrown by WaitEvent when the terminal's input has ended (end of file or a
// hang-up): no more keys can come.
struct TerminalClosed : DeviceClosed {
  TerminalClosed() : DeviceClosed("terminal input closed") {}
};

// With hold set, SIGTERM and SIGHUP no longer end the program in the
// handler: the open device's WaitEvent and Pause throw EndSignal, so the
// program can rescue its data and then end by the signal itself. A second
// such signal ends at once, as without hold.
void HoldEndSignals(bool hold);

class TerminalDevice : public Device {
 public:
  // Reads from inFd and writes to outFd; the colour mode follows TERM and
  // COLORTERM. Nothing is changed on the terminal before Open.
  explicit TerminalDevice(int inFd = 0, int outFd = 1);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Raw mode, the alternate screen, cursor hidden, mouse on, Esc for Meta,
  // screen cleared, and the signal handlers that restore the terminal; a
  // terminal smaller than 80 x 25 is asked to grow. Only one device can be
  // open at a time (std::logic_error otherwise). Then the probe: how the
  // terminal can show a graphics screen (kitty, sixel, else character cells),
  // its colours and its cell size in pixels. Open does not wait for the
  // answers: the first screen is drawn at once, and the answers are taken
  // when the program first waits for a key (WaitEvent, Pause), at most
  // kProbeTimeoutMs after Open; keys typed meanwhile are kept. What they
  // change is drawn anew.
  void Open();
  // A terminal answers the device attributes at once; a slow link (ssh over
  // a bad line) or a terminal still starting up can take a second or more.
  static constexpr int kProbeTimeoutMs = 2000;
  // Undoes Open; does nothing when not open.
  void Close();
  bool isOpen() const { return open_; }

  void Present(const Screen& screen) override;
  // Blocks until a key or a left-button mouse event; mouse rows are the
  // screen's rows, also where a smaller terminal shows a part of it. While
  // the terminal is smaller than 80 x 23, input is dropped but for F1, Esc on
  // a graphics screen, and q or Ctrl-C, which throw CloseRequest. Throws
  // TerminalClosed.
  Event WaitEvent() override;
  // The idle lock's wait: nothing when no input came for ms milliseconds.
  std::optional<Event> WaitEventFor(int ms) override;
  void Beep() override;
  // Sleeps while reading the input: keys typed meanwhile are kept for
  // WaitEvent.
  void Pause(int ms) override;
  bool EventWaiting() override { return !ahead_.empty(); }
  // The terminal's size (80 x 25 while it is not known). While a screen
  // follows it, a change comes from WaitEvent as a Resize event.
  Room CurrentRoom() override;

  ColorMode colorMode() const { return writer_.colorMode(); }
  // Forces a colour mode; the next present repaints everything.
  void SetColorMode(ColorMode mode) { writer_.SetColorMode(mode); }

  Charset charset() const { return writer_.charset(); }
  // Forces the charset (the constructor takes the locale's); the next present
  // repaints everything.
  void SetCharset(Charset charset);
  // True when the terminal answered the kitty keyboard query: Esc and the
  // Alt and Ctrl combinations come as unambiguous reports.
  bool kittyKeys() const { return kittyKeys_; }
  // The terminal's size as the device takes it (0 x 0 when it is no terminal).
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  PictureMode pictureMode() const { return writer_.pictureMode(); }
  // Forces a picture mode for graphics screens (Open decides it from the
  // probe); the next present repaints everything.
  void SetPictureMode(PictureMode mode);

  // All bytes written to the terminal so far.
  uint64_t bytesWritten() const { return bytesWritten_; }
  // True while the terminal is smaller than 80 x 23 and shows the request to
  // enlarge it.
  bool tooSmall() const { return tooSmall_; }

 private:
  // The next event; nothing once idleMs (>= 0) passed without input.
  std::optional<Event> WaitWithin(int idleMs);
  void Write(std::string_view bytes);
  void SetRaw();
  void Probe();
  // Takes the answers to the probe Open sent, if it is still open: the
  // second step of the probe, what the answers allow, and the rows asked for.
  void FinishProbe();
  // The usual terminal opens at 80 x 24: asked for the screen's 25 rows.
  void AskForScreenRows();
  // On the way out before the answers were taken: they are read (at most
  // until the probe's deadline), so that none reaches the shell.
  void DropProbe();
  // Reads the terminal's answers into the parser until it has seen so many
  // primary device attributes (true) or the deadline passed (false).
  bool ReadProbeReplies(int da1s, std::chrono::steady_clock::time_point deadline);
  // After the probe: what the answers allow.
  void TakeProbeReplies();
  void UpdateSize();
  bool TooSmall() const;
  void RepaintAll();
  void HandleNotices();
  void Resized();
  bool TakeRoomChange(Event& e);
  // The first steps of WaitEvent on both systems: a quit request the
  // program did not act on becomes its question and an event read ahead
  // comes first (EventAhead); then, before waiting, a change of the room
  // and an event the parser holds (EventAtHand).
  std::optional<Event> EventAhead();
  std::optional<Event> EventAtHand();
  bool Accept(Event& e);
  bool EscLeavesTooSmall() const;
  void AskRowsFor(const Screen& screen);
  void GiveBackRows();
  std::string QuestionShown() const;

  int in_;
  int out_;
  bool multiplexer_;  // inside tmux or GNU screen
  bool open_ = false;
  bool haveTermios_ = false;
#ifdef _WIN32
  unsigned long originalIn_ = 0;  // the console's modes and code pages before Open
  unsigned long originalOut_ = 0;
  unsigned originalInCp_ = 0;
  unsigned originalOutCp_ = 0;
#else
  termios original_{};
#endif
  bool outputBroken_ = false;
  uint64_t bytesWritten_ = 0;

  FrameWriter writer_;
  InputParser parser_;
  std::deque<Event> ahead_;  // events read during a pause
  Screen wanted_;  // the last presented screen, for repaints
  bool haveScreen_ = false;
  bool tooSmall_ = false;
  bool tooSmallEsc_ = false;  // the message shown says that Esc leaves
  int rows_ = 0;
  int cols_ = 0;
  bool kittyKeys_ = false;
  bool probePending_ = false;  // the probe was sent, its answers not yet taken
  bool probeSent_ = false;     // ... to a terminal (nothing is asked of a file or pipe)
  std::chrono::steady_clock::time_point probeDeadline_{};
  bool sizeFromReport_ = false;  // the terminal tells no size: asked instead
  int cellWidth_ = 0;  // pixels of a cell as the terminal told, 0 unknown
  int cellHeight_ = 0;
  int askedRowsBefore_ = 0;  // the size before more rows were asked for a chart, 0 none asked
  int askedColsBefore_ = 0;
  bool quitRequested_ = false;  // q while too small: the program is asked to end
  bool quitAsked_ = false;      // ... and asks whether to
  bool roomChanged_ = false;    // resized since the last Resize event
};

}  // namespace zeva::term
