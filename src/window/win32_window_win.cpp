// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32_window.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <stdexcept>

#include "base/cp437.h"
#include "base/win32.h"
#include "ui/font.h"
#include "ui/keys.h"

namespace zeva::window {

namespace {

// Runs the text screen in a native window on the thread that waits for input. Messages go from
// Pump through WindowProc to Handle, which turns keys, typed characters, mouse and size changes
// into entries of events_ and close notices into flags. WaitWithin takes entries from that queue,
// and ThrowIfClosed turns the flags into exceptions. In the other direction Present stores a
// screen, Draw renders it into frame_, and Paint copies that picture to the window, again as a
// message. The waiting loops also keep the blinking alive, so it stops while the program neither
// waits nor pauses.
constexpr wchar_t kClassName[] = L"ZevaWindow";

// The object pointer arrives with WM_NCCREATE and is kept in the window's user data. Messages
// before that, and those after Close has cleared it, find no device and get the default treatment.
// A result of -1 from Handle also asks for the default.
LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* device = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (device) {
    const intptr_t result = device->Handle(msg, wParam, lParam);
    if (result != -1) return result;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The window icon: a white Z of the screen font, twice its size, on the green
// of the menu bar.
HICON MakeIcon() {
  constexpr int kSize = 32;
  BITMAPV5HEADER bi{};
  bi.bV5Size = sizeof bi;
  bi.bV5Width = kSize;
  // A negative height makes the rows run top-down, so that y * kSize + x addresses the pixel at x,
  // y.
  bi.bV5Height = -kSize;
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_RGB;
  void* bits = nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, dc);
  if (!colour) return nullptr;
  auto* px = static_cast<uint32_t*>(bits);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool frame = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
      // The 8 x 16 glyph is doubled to 16 x 32 and placed at x = 8 to 23: x = 8 and 9 give column
      // 0, x = 22 and 23 give column 7. Left of 8 gx can be negative, so the range test on x must
      // come before the shift in ink.
      const int gx = (x - 8) / 2;
      const int gy = y / 2;
      const bool ink = x >= 8 && x < 24 && (kFont8x16[static_cast<uint8_t>('Z')][gy] & (0x80 >> gx)) != 0;
      px[y * kSize + x] = frame ? 0xFF00AAAA : ink ? 0xFFFFFFFF : 0xFF00AA00;
    }
  }
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so the originals are still ours to delete; the icon
  // itself goes to the caller.
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

// The window keeps whole pixels when Windows scales the desktop.
void BeDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  // The function is looked up at run time because older Windows versions do not export it, and
  // linking to it directly would keep the program from starting there.
  if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
    if (auto set = reinterpret_cast<SetContext>(
            reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")))) {
      set(reinterpret_cast<HANDLE>(-4));  // per monitor, version 2
      return;
    }
  }
  SetProcessDPIAware();
}

}  // namespace

// Named keys are decided first and whatever the modifiers, except that Shift changes Tab. Only the
// letters A to Z then depend on Ctrl and Alt; digits, punctuation and plain letters give nothing
// here and arrive through WM_CHAR.
std::optional<uint16_t> KeyOfVirtualKey(unsigned vk, bool shift, bool ctrl, bool alt, bool extended) {
  switch (vk) {
    case VK_RETURN: return kKeyEnter;
    case VK_ESCAPE: return kKeyEsc;
    case VK_TAB: return shift ? kKeyShiftTab : kKeyTab;
    case VK_BACK: return kKeyBackspace;
    case VK_F1: return kKeyF1;
    case VK_F2: return kKeyF2;
    case VK_F3: return kKeyF3;
    case VK_F4: return kKeyF4;
    case VK_F5: return kKeyF5;
    case VK_F6: return kKeyF6;
    case VK_F7: return kKeyF7;
    case VK_F8: return kKeyF8;
    case VK_F9: return kKeyF9;
    case VK_F10: return kKeyF10;
    // The cursor block, and the keypad without Num Lock (Windows reports
    // the keypad's keys then as the cursor keys, not extended).
    case VK_UP: return kKeyUp;
    case VK_DOWN: return kKeyDown;
    case VK_LEFT: return kKeyLeft;
    case VK_RIGHT: return kKeyRight;
    case VK_HOME: return kKeyHome;
    case VK_END: return kKeyEnd;
    case VK_PRIOR: return kKeyPgUp;
    case VK_NEXT: return kKeyPgDn;
    case VK_INSERT: return kKeyIns;
    case VK_DELETE: return kKeyDel;
    default: break;
  }
  (void)extended;
  if (vk < 'A' || vk > 'Z') return std::nullopt;
  // Virtual-key codes of letters are the capitals, and the lookups get small letters: 'C' is 0x43,
  // and 0x43 - 0x41 + 0x61 = 0x63, 'c'.
  const auto letter = static_cast<uint8_t>(vk - 'A' + 'a');
  if (ctrl && alt) return std::nullopt;  // AltGr: its character comes as typed text
  if (alt) return KeyOfAltLetter(letter);
  if (ctrl) return KeyOfCtrlLetter(letter);
  return std::nullopt;
}

Win32Window::Win32Window(std::string title) : title_(std::move(title)) {}

Win32Window::~Win32Window() { Close(); }

// Does nothing when already open. DPI awareness has to be set before the work area is read and the
// window is made, or both would be measured in scaled units.
void Win32Window::Open() {
  if (window_) return;
  BeDpiAware();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  wc.hIcon = MakeIcon();
  // Close leaves the class registered, so a second Open in the same process meets
  // ERROR_CLASS_ALREADY_EXISTS and goes on with the existing class.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw std::runtime_error("kein Fenster möglich (RegisterClass)");
  // These values stand only if the work area query fails.
  RECT work{0, 0, kFrameWidth, kFrameHeight + kFrameMargin};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The largest whole scale at which the window with its frame and title
  // bar fits into the work area.
  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT r{};
  // FitScale gives the starting value, and the loop steps down until the outer size fits too. On a
  // work area 1920 wide, scale 3 needs 640 * 3 = 1920 for the client area alone, so any side
  // border forces scale 2. Scale 1 is taken even if it does not fit, which ends the loop.
  for (scale_ = FitScale(work.right - work.left, work.bottom - work.top);; --scale_) {
    r = RECT{0, 0, kFrameWidth * scale_, kFrameHeight * scale_};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    if (scale_ == 1 || (r.right - r.left <= work.right - work.left && r.bottom - r.top <= work.bottom - work.top))
      break;
  }
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // The clamp to 0 keeps the title bar's left end reachable when the window is larger than the
  // work area.
  const int x = work.left + std::max(0, static_cast<int>((work.right - work.left - w) / 2));
  const int y = work.top + std::max(0, static_cast<int>((work.bottom - work.top - h) / 2));
  // Passing this as the last argument is what hands WindowProc its object. Handle already runs
  // during this call, while window_ is still null.
  HWND hwnd = CreateWindowExW(0, kClassName, win32::Wide(title_).c_str(), style, x, y, w, h, nullptr, nullptr,
                              instance, this);
  if (!hwnd) throw std::runtime_error("kein Fenster möglich (CreateWindow)");
  window_ = hwnd;
  start_ = GetTickCount64();
  // Flags and events from an earlier opening, or from messages sent during creation, must not
  // reach the first wait.
  closed_ = false;
  closeRequested_ = false;
  events_.clear();
  mouse_.Lose();
  dirty_ = true;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  SetForegroundWindow(hwnd);
  UpdateWindow(hwnd);
}

void Win32Window::Close() {
  if (!window_) return;
  HWND hwnd = static_cast<HWND>(window_);
  // The pointer is cleared first so that the messages DestroyWindow sends no longer reach Handle;
  // otherwise WM_DESTROY would set closed_ for a close the program made itself.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
  window_ = nullptr;
}

// The cells of 8 x 16 pixels that fit into the client area at the scale the
// 640 x 480 frame has in it.
Room Win32Window::CurrentRoom() {
  // Without a window, or when the size cannot be read, the answer is a default Room.
  if (!window_) return Room{};
  RECT client;
  if (!GetClientRect(static_cast<HWND>(window_), &client)) return Room{};
  return RoomOfArea(client.right, client.bottom);
}

// Milliseconds since Open; blink phases and wait deadlines share this clock.
int64_t Win32Window::Now() const { return static_cast<int64_t>(GetTickCount64() - start_); }

// Keeps its own copy of the screen, because later blink redraws render it again. Before Open the
// drawing is skipped and dirty_ stays set, so a later Draw picks it up.
void Win32Window::Present(const Screen& screen) {
  wanted_ = screen;
  haveScreen_ = true;
  dirty_ = true;
  Draw(true);
}

void Win32Window::Draw(bool force) {
  if (!window_ || !haveScreen_) return;
  // A screen without blinking parts gets a constant phase, so the passing of time alone does not
  // cause a redraw.
  const BlinkPhase phase = DependsOnPhase(wanted_) ? PhaseAt(Now()) : BlinkPhase{};
  if (!force && !dirty_ && phase == shownPhase_) return;
  RenderFrame(wanted_, phase, frame_);
  shownPhase_ = phase;
  dirty_ = false;
  HWND hwnd = static_cast<HWND>(window_);
  // UpdateWindow sends WM_PAINT at once instead of leaving it to the queue, so Paint has run with
  // the new frame_ when Draw returns.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

void Win32Window::Paint() {
  HWND hwnd = static_cast<HWND>(window_);
  PAINTSTRUCT ps;
  // BeginPaint also marks the area as painted; without it and its EndPaint Windows would keep
  // sending WM_PAINT.
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  const int cw = client.right;
  const int ch = client.bottom;
  const FrameSize size = haveScreen_ ? FrameSizeOf(wanted_) : FrameSize{};
  // The largest whole scale that fits, centred, black around.
  const int s = std::max(1, std::min(cw / size.width, ch / size.height));
  // Example: a 640 x 480 picture in a 1920 x 1080 client area has s = min(3, 2) = 2, so it is 1280
  // x 960 at x = 320, y = 60. In an area smaller than the picture s stays 1, x or y turns
  // negative, and the edges are cut off evenly.
  const int w = size.width * s;
  const int h = size.height * s;
  const int x = (cw - w) / 2;
  const int y = (ch - h) / 2;
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT bands[4] = {{0, 0, cw, y}, {0, y + h, cw, ch}, {0, y, x, y + h}, {x + w, y, cw, y + h}};
  for (const RECT& b : bands)
    if (b.right > b.left && b.bottom > b.top) FillRect(dc, &b, black);
  // frame_ may not match yet, for instance before the first Draw; its pixels are then not read
  // with the wrong dimensions, and the area is filled black.
  if (frame_.width == size.width && frame_.height == size.height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = size.width;
    bi.bmiHeader.biHeight = -size.height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;  // 0x00RRGGBB is the DIB's B, G, R, 0
    bi.bmiHeader.biCompression = BI_RGB;
    // This mode repeats whole pixels without blending, which keeps the enlarged font sharp.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, x, y, w, h, 0, 0, size.width, size.height, frame_.rgb.data(), &bi, DIB_RGB_COLORS,
                  SRCCOPY);
  } else {
    RECT all{x, y, x + w, y + h};
    FillRect(dc, &all, black);
  }
  EndPaint(hwnd, &ps);
}

// Scale and offsets must be computed as in Paint, or clicks would land on other cells than those
// shown.
void Win32Window::Mouse(unsigned msg, int px, int py) {
  HWND hwnd = static_cast<HWND>(window_);
  RECT client;
  GetClientRect(hwnd, &client);
  const FrameSize size = FrameSizeOf(wanted_);
  const int s = std::max(1, std::min(static_cast<int>(client.right) / size.width,
                                     static_cast<int>(client.bottom) / size.height));
  const int ox = (client.right - size.width * s) / 2;
  const int oy = (client.bottom - size.height * s) / 2;
  // Frame pixels; floor division keeps a point left of or above the frame outside it.
  auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  // With ox = 320 and s = 2, px = 319 gives -1, outside the frame; plain division of -1 by 2 would
  // give 0, the first column.
  int x = floorDiv(px - ox, s);
  int y = floorDiv(py - oy, s);
  std::optional<Event> e;
  if (msg == WM_LBUTTONDOWN) {
    e = mouse_.Press(wanted_, x, y);
    // Capture keeps moves and the button's release coming while the pointer is outside the window.
    // It is taken only for a press that produced an event.
    if (e) SetCapture(hwnd);
  } else if (msg == WM_LBUTTONUP) {
    e = mouse_.Release(wanted_, x, y);
    // This brings WM_CAPTURECHANGED and so mouse_.Lose(), which is why Release is asked first.
    if (e) ReleaseCapture();
  } else {
    e = mouse_.Move(wanted_, x, y);
  }
  if (e) events_.push_back(*e);
}

void Win32Window::ToggleFullScreen() {
  HWND hwnd = static_cast<HWND>(window_);
  if (!fullScreen_) {
    RECT r;
    GetWindowRect(hwnd, &r);
    // Position, size and style are saved before any change, as the way back depends on them. The
    // last two values are width and height, as SetWindowPos takes them.
    savedRect_[0] = r.left;
    savedRect_[1] = r.top;
    savedRect_[2] = r.right - r.left;
    savedRect_[3] = r.bottom - r.top;
    savedStyle_ = GetWindowLongW(hwnd, GWL_STYLE);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi);
    SetWindowLongW(hwnd, GWL_STYLE, savedStyle_ & ~WS_OVERLAPPEDWINDOW);
    // SWP_FRAMECHANGED makes Windows apply the changed style; without it the old frame could
    // remain.
    SetWindowPos(hwnd, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right - mi.rcMonitor.left,
                 mi.rcMonitor.bottom - mi.rcMonitor.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    SetWindowLongW(hwnd, GWL_STYLE, savedStyle_);
    SetWindowPos(hwnd, nullptr, savedRect_[0], savedRect_[1], savedRect_[2], savedRect_[3],
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_NOZORDER);
  }
  fullScreen_ = !fullScreen_;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Returns the message's result, or -1 to let WindowProc call DefWindowProcW.
intptr_t Win32Window::Handle(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  switch (msg) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_SIZE:
      // A minimized window has no useful room, so no Resize event is queued for it.
      if (followsRoom() && wParam != SIZE_MINIMIZED) {
        const Room room = CurrentRoom();
        events_.push_back(Event::Resize(room.rows, room.cols));
      }
      InvalidateRect(static_cast<HWND>(window_), nullptr, FALSE);
      return 0;
    case WM_GETMINMAXINFO: {
      // The smallest size allowed by dragging is the one whose client area holds the frame at
      // scale 1.
      RECT r{0, 0, kFrameWidth, kFrameHeight};
      AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = r.right - r.left;
      info->ptMinTrackSize.y = r.bottom - r.top;
      return 0;
    }
    case WM_CLOSE:
      // The close button: the program may still ask before it ends.
      closeRequested_ = true;
      // Answering here keeps the default handler from destroying the window; the next wait reports
      // the request.
      return 0;
    case WM_QUERYENDSESSION:
      // Windows ends the session: the program ends without a question and
      // rescues an unsaved test.
      closed_ = true;
      return TRUE;
    case WM_ENDSESSION:
      // Once this is answered Windows may end the process at any moment,
      // and the message may come before the program has left the message
      // loop (one PeekMessage handles every message sent meanwhile): the
      // program's end hook makes the rescue before the answer.
      if (wParam) {
        closed_ = true;
        RunEndHook();
      }
      return 0;
    case WM_DESTROY:
      closed_ = true;
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // GetKeyState reports a held key in its sign bit, and as of the message being handled rather
      // than of this instant.
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      const bool alt = GetKeyState(VK_MENU) < 0;
      const bool extended = (lParam & (1 << 24)) != 0;
      if (wParam == VK_F11 && !shift && !ctrl && !alt) {
        ToggleFullScreen();
        return 0;
      }
      // The default handler turns this into WM_CLOSE, so it ends up as a close request. It must
      // come before the key lookup, which would deliver it as F4.
      if (wParam == VK_F4 && alt && !ctrl) return -1;  // Alt+F4 closes the window
      // Right Alt is AltGr where the layout has one: Windows reports it as
      // Ctrl and Alt, and the character comes as WM_CHAR.
      if (std::optional<uint16_t> code = KeyOfVirtualKey(static_cast<unsigned>(wParam), shift, ctrl, alt, extended)) {
        if (!(alt && !ctrl && NothingWithAlt(*code))) events_.push_back(Event::Key(*code));
      }
      return 0;  // F10 and Alt do not open a window menu
    }
    case WM_SYSCHAR:
      return 0;  // no beep for Alt with a key
    case WM_CHAR: {
      // WM_CHAR carries one UTF-16 unit, so a character above U+FFFF comes as two messages, and
      // the first half waits in highSurrogate_.
      const auto unit = static_cast<uint16_t>(wParam);
      char32_t cp = unit;
      if (unit >= 0xD800 && unit < 0xDC00) {
        highSurrogate_ = unit;
        return 0;
      }
      if (unit >= 0xDC00 && unit < 0xE000) {
        if (!highSurrogate_) return 0;
        // Example: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A second
        // half without a first is dropped above.
        cp = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
      }
      highSurrogate_ = 0;
      // Control characters came as keys already (Enter, Tab, Ctrl+letter).
      if (cp < 0x20 || cp == 0x7F) return 0;
      // A character without a key code is refused with a beep instead of being lost silently.
      if (const std::optional<uint16_t> key = KeyOfTyped(cp)) events_.push_back(Event::Key(*key));
      else Beep();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      // These macros keep the sign; with the mouse captured, coordinates left of or above the
      // client area are negative.
      Mouse(msg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Capture can also be taken by another window, and the button's release would then not
      // arrive here.
      mouse_.Lose();
      return 0;
    default:
      return -1;
  }
}

void Win32Window::Pump(int timeoutMs) {
  MSG m;
  // Waits only when the queue is empty, then handles everything queued, so one call may add
  // several events or none. A timeout of 0 just polls.
  if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      closed_ = true;
      break;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// closed_ stays set, so each later wait throws again. A close request is cleared before the throw
// and reported once, which lets the program decline it and go on waiting.
void Win32Window::ThrowIfClosed() {
  if (closed_) throw WindowClosed();
  if (closeRequested_) {
    closeRequested_ = false;
    throw CloseRequest();
  }
}

// With -1 WaitWithin has no path that returns empty, so the result can be dereferenced.
Event Win32Window::WaitEvent() { return *WaitWithin(-1); }

// Negative times become 0, since below 0 WaitWithin would wait without limit. With 0 only an event
// already queued is returned.
std::optional<Event> Win32Window::WaitEventFor(int ms) { return WaitWithin(ms < 0 ? 0 : ms); }

// Waits for the next event; with idleMs >= 0, nothing once that long passed
// without one.
std::optional<Event> Win32Window::WaitWithin(int idleMs) {
  if (!window_) throw std::logic_error("the window is not open");
  // The deadline is fixed on entry; blink wake-ups and messages that yield no event do not extend
  // it.
  const int64_t idleEnd = Now() + (idleMs < 0 ? 0 : idleMs);
  for (;;) {
    ThrowIfClosed();
    if (!events_.empty()) {
      const Event e = events_.front();
      events_.pop_front();
      return e;
    }
    // Sleeps until the next blink change or the deadline, whichever is first: with 120 ms to the
    // change and 5000 ms left, 120. A still screen without a deadline sleeps until a message
    // comes.
    int timeout = haveScreen_ && DependsOnPhase(wanted_) ? static_cast<int>(MsToNextPhase(Now())) : -1;
    if (idleMs >= 0) {
      const int64_t left = idleEnd - Now();
      if (left <= 0) return std::nullopt;
      timeout = timeout < 0 ? static_cast<int>(left) : static_cast<int>(std::min<int64_t>(timeout, left));
    }
    Pump(timeout);
    Draw(false);
  }
}

bool Win32Window::EventWaiting() {
  if (!window_) return false;
  Pump(0);
  // A pending close counts as waiting, so that the caller goes on to a wait, which throws it.
  return closed_ || closeRequested_ || !events_.empty();
}

// Input that arrives during the pause stays queued for the next wait; only a close cuts the pause
// short. Without a window it returns at once.
void Win32Window::Pause(int ms) {
  if (!window_) return;
  const int64_t deadline = Now() + ms;
  for (;;) {
    ThrowIfClosed();
    const int64_t left = deadline - Now();
    if (left <= 0) break;
    int64_t timeout = left;
    if (haveScreen_ && DependsOnPhase(wanted_)) timeout = std::min(timeout, MsToNextPhase(Now()));
    Pump(static_cast<int>(timeout));
    Draw(false);
  }
}

void Win32Window::Beep() {
  if (!MessageBeep(MB_OK) && window_) FlashWindow(static_cast<HWND>(window_), TRUE);
}

}  // namespace zeva::window
