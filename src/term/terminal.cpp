// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <system_error>

#include "base/signals.h"
#include "term/terminal_view.h"
#include "ui/keys.h"

namespace zeva::term {

namespace {

// ---- What the signal handlers use --------------------------------------
// Set before the handlers are installed and reset after they are removed, so
// a handler only ever reads finished values. Handlers allocate nothing and
// draw nothing: they write the fixed restore string, reset the terminal
// modes and pass the signal on, or poke the self-pipe for the main loop.

int gInFd = -1;
int gOutFd = -1;
bool gHaveTermios = false;
volatile sig_atomic_t gKitty = 0;
volatile sig_atomic_t gKittyKeys = 0;
volatile sig_atomic_t gLineDrawing = 0;
termios gOriginal{};
int gPipe[2] = {-1, -1};
const TerminalDevice* gOwner = nullptr;

// The signals that end the program (the first nine) restore the terminal,
// then take their default course (termination, core dump); the others stop,
// continue and resize it.
constexpr int kAllSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE,
                               SIGILL,  SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction gSaved[std::size(kAllSignals)];
struct sigaction gStopAction;

void WriteFully(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, data, len);
    if (n > 0) {
      data += n;
      len -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

void WriteRestore(int fd, bool kitty, bool kittyKeys, bool lineDrawing) {
  WriteFully(fd, kRestoreStart.data(), kRestoreStart.size());
  if (kitty) WriteFully(fd, kKittyDelete.data(), kKittyDelete.size());
  if (kittyKeys) WriteFully(fd, kKittyKeysOff.data(), kKittyKeysOff.size());
  if (lineDrawing) WriteFully(fd, kLineDrawingOff.data(), kLineDrawingOff.size());
  WriteFully(fd, kRestoreEnd.data(), kRestoreEnd.size());
}

void RestoreFromSignal() {
  if (gOutFd >= 0) WriteRestore(gOutFd, gKitty != 0, gKittyKeys != 0, gLineDrawing != 0);
  if (gHaveTermios) tcsetattr(gInFd, TCSANOW, &gOriginal);
}

// SIGTERM and SIGHUP held for the main loop (HoldEndSignals): the first one
// is only noted and the main loop woken. Those that follow while the rescue
// is written are let go: a logout sends SIGTERM and then SIGHUP, a closed
// terminal SIGHUP from the shell and from the kernel, and neither may cut
// the rescue off (SIGKILL still ends a program that does not end).
volatile sig_atomic_t gHoldEnd = 0;
volatile sig_atomic_t gHeldSignal = 0;

void Notify(char what);

void OnEndSignal(int sig) {
  if (gHoldEnd && (sig == SIGTERM || sig == SIGHUP)) {
    if (gHeldSignal == 0) {
      gHeldSignal = sig;
      Notify('E');
    }
    return;
  }
  RestoreFromSignal();
  RaiseDefaultAction(sig);
  // A fault signal returns here only if it was sent from outside; returning
  // re-runs the faulting instruction under the default action.
}

void OnStopSignal(int sig) {
  int savedErrno = errno;
  RestoreFromSignal();
  RaiseDefaultAction(sig);  // stopped here until SIGCONT
  // Continued: catch the next stop again. The main loop sets the terminal up
  // anew, woken by the SIGCONT handler.
  sigaction(SIGTSTP, &gStopAction, nullptr);
  errno = savedErrno;
}

void Notify(char what) {
  int savedErrno = errno;
  if (gPipe[1] >= 0) {
    ssize_t ignored = ::write(gPipe[1], &what, 1);  // a full pipe has the news already
    (void)ignored;
  }
  errno = savedErrno;
}

void OnContinue(int) { Notify('C'); }
void OnResize(int) { Notify('W'); }

void InstallHandlers() {
  for (size_t i = 0; i < std::size(kAllSignals); ++i) {
    const int sig = kAllSignals[i];
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (sig == SIGCONT || sig == SIGWINCH) {
      sa.sa_handler = sig == SIGCONT ? OnContinue : OnResize;
      sa.sa_flags = SA_RESTART;
    } else {
      // Nothing else of ours may run in the middle of a restore.
      sigfillset(&sa.sa_mask);
      sa.sa_handler = sig == SIGTSTP ? OnStopSignal : OnEndSignal;
      sa.sa_flags = SA_RESTART;
      if (sig == SIGTSTP) gStopAction = sa;
    }
    sigaction(sig, &sa, &gSaved[i]);
  }
}

void RemoveHandlers() {
  for (size_t i = 0; i < std::size(kAllSignals); ++i) sigaction(kAllSignals[i], &gSaved[i], nullptr);
}

}  // namespace

void HoldEndSignals(bool hold) { gHoldEnd = hold ? 1 : 0; }

TerminalDevice::TerminalDevice(int inFd, int outFd)
    : in_(inFd),
      out_(outFd),
      multiplexer_(InMultiplexer()),
      writer_(ColorModeFor(std::getenv("TERM"), std::getenv("COLORTERM"))) {
  SetCharset(LocaleCharset());
}

void TerminalDevice::SetCharset(Charset charset) {
  writer_.SetCharset(charset);
  parser_.SetCharset(charset);
  if (open_) gLineDrawing = charset == Charset::Latin1 || charset == Charset::Latin9;
}

TerminalDevice::~TerminalDevice() { Close(); }

void TerminalDevice::Open() {
  if (open_) return;
  if (gOwner) throw std::logic_error("a terminal device is open already");
  if (pipe2(gPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    gPipe[0] = gPipe[1] = -1;
    throw std::system_error(errno, std::generic_category(), "pipe2");
  }
  haveTermios_ = tcgetattr(in_, &original_) == 0;

  gInFd = in_;
  gOutFd = out_;
  gOriginal = original_;
  gHaveTermios = haveTermios_;
  gLineDrawing = writer_.charset() == Charset::Latin1 || writer_.charset() == Charset::Latin9;
  gOwner = this;
  gHeldSignal = 0;
  InstallHandlers();

  SetRaw();
  open_ = true;
  outputBroken_ = false;
  Write(kSetup);
  Probe();
  UpdateSize();
  RepaintAll();
}

// Asks the terminal what it is and what it can draw (the first step of the
// probe); FinishProbe takes the answers. Everything read meanwhile goes
// through the input parser: the answers are taken out there, typed keys wait
// for WaitEvent.
void TerminalDevice::Probe() {
  probePending_ = true;
  probeSent_ = false;
  probeDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kProbeTimeoutMs);
  if (isatty(in_) && isatty(out_)) {
    winsize ws{};
    if (ioctl(out_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
      sizeFromReport_ = true;
      parser_.ExpectCursorReport();
      Write(kSizeQuery);
    }
    Write(kProbe);
    probeSent_ = true;
  }
}

bool TerminalDevice::ReadProbeReplies(int da1s, std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  while (parser_.replies().da1Count < da1s) {
    // Rounded up, and a poll that wakes a little early waits on: the
    // probe waits its whole bound.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{in_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    if (ready < 0 || (p.revents & POLLNVAL)) break;
    char buf[1024];
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n > 0) {
      parser_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      break;  // the end of the input shows in WaitEvent
    }
  }
  return parser_.replies().da1Count >= da1s;
}

void TerminalDevice::TakeProbeReplies() {
  parser_.EndProbe();
  if (parser_.replies().multiplexer) multiplexer_ = true;
  const TerminalReplies& r = parser_.replies();
  // A multiplexer shows a picture only where the terminal outside it can, and
  // a pane may move to another terminal: its charts are drawn in half blocks.
  writer_.SetPictureMode(multiplexer_ ? PictureMode::Cells : PictureModeFor(r));
  cellWidth_ = r.cellWidth;
  cellHeight_ = r.cellHeight;
  gKitty = writer_.pictureMode() == PictureMode::Kitty;
  // More colours than TERM promised, where the terminal showed it keeps them.
  if (r.directColor && writer_.colorMode() != ColorMode::Truecolor) {
    writer_.SetColorMode(ColorMode::Truecolor);
  } else if (r.colors256 && writer_.colorMode() == ColorMode::Ansi16) {
    writer_.SetColorMode(ColorMode::Palette256);
  }
  if (r.kittyKeys) {
    kittyKeys_ = true;
    gKittyKeys = 1;
    Write(kKittyKeysOn);
  }
}

void TerminalDevice::SetPictureMode(PictureMode mode) {
  writer_.SetPictureMode(mode);
  if (open_) gKitty = mode == PictureMode::Kitty;
}

void TerminalDevice::Close() {
  if (!open_) return;
  DropProbe();
  open_ = false;
  GiveBackRows();
  Write(RestoreText(writer_.pictureMode() == PictureMode::Kitty, kittyKeys_,
                    writer_.charset() == Charset::Latin1 || writer_.charset() == Charset::Latin9));
  if (haveTermios_) tcsetattr(in_, TCSANOW, &original_);

  RemoveHandlers();
  gOwner = nullptr;
  gHaveTermios = false;
  gKitty = 0;
  gKittyKeys = 0;
  gLineDrawing = 0;
  kittyKeys_ = false;
  gInFd = gOutFd = -1;
  for (int& fd : gPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  writer_.Invalidate();
}

void TerminalDevice::SetRaw() {
  if (!haveTermios_) return;
  termios raw = original_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_, TCSANOW, &raw);
}

// Writes everything, retrying partial writes; a terminal that is gone
// (EIO, EPIPE) ends the output for good.
void TerminalDevice::Write(std::string_view bytes) {
  while (!bytes.empty() && !outputBroken_) {
    ssize_t n = ::write(out_, bytes.data(), bytes.size());
    if (n > 0) {
      bytesWritten_ += static_cast<uint64_t>(n);
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{out_, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      outputBroken_ = true;
    }
  }
}

void TerminalDevice::UpdateSize() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) != 0 && ioctl(in_, TIOCGWINSZ, &ws) != 0) ws = winsize{};
  rows_ = ws.ws_row;
  cols_ = ws.ws_col;
  if (sizeFromReport_ && (rows_ == 0 || cols_ == 0)) {
    // The terminal did not tell its size: where the cursor stopped, else the
    // size of the classic terminal.
    const TerminalReplies& r = parser_.replies();
    rows_ = r.cursorRow > 0 ? r.cursorRow : 24;
    cols_ = r.cursorCol > 0 ? r.cursorCol : 80;
    ws.ws_xpixel = ws.ws_ypixel = 0;
  }
  // The cell size: from the window's pixels where the terminal reports them,
  // else from its answer to the probe, else 8 x 16.
  int cw = cellWidth_ > 0 ? cellWidth_ : 8;
  int ch = cellHeight_ > 0 ? cellHeight_ : 16;
  if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && cols_ > 0 && rows_ > 0) {
    cw = ws.ws_xpixel / cols_;
    ch = ws.ws_ypixel / rows_;
  }
  // The sixel picture leaves the last row free: a picture that reaches it
  // puts the cursor below the screen, and the terminal scrolls the picture's
  // top row away (xterm, mlterm and others).
  const int pictureRows = rows_ >= FrameWriter::kMinRows ? std::min(rows_, Screen::kRows) : Screen::kRows;
  writer_.SetSixelSize(Screen::kCols * std::max(cw, 1), (pictureRows - 1) * std::max(ch, 1));
  writer_.SetRows(rows_);
  writer_.SetCols(cols_);
  tooSmall_ = TooSmall();
}

// Takes the news the signal handlers left in the self-pipe.
void TerminalDevice::HandleNotices() {
  if (!open_ || gPipe[0] < 0) return;
  bool resized = false;
  bool continued = false;
  char buf[64];
  for (;;) {
    ssize_t n = ::read(gPipe[0], buf, sizeof buf);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == 'W') resized = true;
        if (buf[i] == 'C') continued = true;
      }
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (continued) {
    SetRaw();
    Write(kSetup);
    if (kittyKeys_) Write(kKittyKeysOn);
  }
  if (resized || continued) Resized();
}

void TerminalDevice::Pause(int ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  FinishProbe();
  for (;;) {
    if (gHeldSignal != 0) throw EndSignal(gHeldSignal);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{in_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & (POLLNVAL | POLLHUP | POLLERR))) break;
    char buf[1024];
    const ssize_t n = ::read(in_, buf, sizeof buf);
    if (n <= 0) break;  // the end of the input shows in WaitEvent
    parser_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    while (std::optional<Event> e = parser_.Next()) {
      Event ev = *e;
      if (Accept(ev)) ahead_.push_back(ev);
    }
  }
}

Event TerminalDevice::WaitEvent() { return *WaitWithin(-1); }

std::optional<Event> TerminalDevice::WaitEventFor(int ms) { return WaitWithin(ms); }

std::optional<Event> TerminalDevice::WaitWithin(int idleMs) {
  using Clock = std::chrono::steady_clock;
  if (gHeldSignal != 0) throw EndSignal(gHeldSignal);
  FinishProbe();
  if (std::optional<Event> e = EventAhead()) return *e;
  const Clock::time_point idleEnd = Clock::now() + std::chrono::milliseconds(idleMs < 0 ? 0 : idleMs);
  for (;;) {
    if (gHeldSignal != 0) throw EndSignal(gHeldSignal);
    if (std::optional<Event> e = EventAtHand()) return *e;

    pollfd fds[2] = {{in_, POLLIN, 0}, {open_ ? gPipe[0] : -1, POLLIN, 0}};
    const bool waiting = parser_.Waiting();
    int timeout = waiting ? parser_.MsUntilTimeout() : -1;
    if (idleMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(idleEnd - Clock::now()).count();
      if (left <= 0 && !waiting) return std::nullopt;
      const int idleLeft = static_cast<int>(std::max<long long>(left, 0));
      timeout = timeout < 0 ? idleLeft : std::min(timeout, idleLeft);
    }
    const Clock::time_point start = Clock::now();
    const int ready = poll(fds, 2, timeout);
    const int savedErrno = errno;
    if (waiting) {
      auto ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
      if (ready == 0) ms = std::max(ms, timeout);
      parser_.Elapsed(ms);
    }
    if (ready < 0) {
      if (savedErrno == EINTR) continue;
      throw std::system_error(savedErrno, std::generic_category(), "poll");
    }

    if (fds[1].revents & POLLIN) HandleNotices();
    if (fds[0].revents & POLLNVAL) throw TerminalClosed();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      ssize_t n = ::read(in_, buf, sizeof buf);
      if (n > 0) {
        parser_.Feed(std::string_view(buf, static_cast<size_t>(n)));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        throw TerminalClosed();
      }
    }
    for (int beeps = parser_.TakeBeeps(); beeps > 0; --beeps) {
      if (!tooSmall_) Beep();
    }
  }
}

}  // namespace zeva::term
