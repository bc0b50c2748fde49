// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/sdl_device.h"

#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "base/cp437.h"
#include "ui/font.h"
#include "ui/keys.h"

namespace zeva::window {

namespace {

// SDL2 is loaded when the window opens, not when the program starts: a start
// in the terminal maps neither SDL nor the graphics and sound libraries
// under it, and a machine without SDL2 still runs ZEVA in a terminal.
#define ZEVA_SDL_FUNCTIONS(X)                                                                                   \
  X(SDL_CloseAudioDevice) X(SDL_CreateRGBSurfaceWithFormat) X(SDL_CreateRenderer) X(SDL_CreateTexture)         \
  X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow) X(SDL_FlashWindow)     \
  X(SDL_FreeSurface) X(SDL_GetCurrentVideoDriver) X(SDL_GetDisplayBounds) X(SDL_GetDisplayUsableBounds)        \
  X(SDL_GetError) X(SDL_GetHint) X(SDL_GetQueuedAudioSize) X(SDL_GetRendererOutputSize) X(SDL_GetTicks64) X(SDL_GetWindowFlags) X(SDL_Init) \
  X(SDL_InitSubSystem) X(SDL_OpenAudioDevice) X(SDL_PauseAudioDevice) X(SDL_PeepEvents) X(SDL_PollEvent)      \
  X(SDL_PumpEvents) X(SDL_QueueAudio) X(SDL_Quit) X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent)    \
  X(SDL_RenderSetIntegerScale) X(SDL_RenderSetLogicalSize) X(SDL_SetHint) X(SDL_SetRenderDrawColor)            \
  X(SDL_SetWindowFullscreen) X(SDL_SetWindowIcon) X(SDL_SetWindowMinimumSize) X(SDL_StartTextInput)            \
  X(SDL_UpdateTexture) X(SDL_WaitEventTimeout) X(SDL_strcasecmp)

struct SdlApi {
#define ZEVA_SDL_POINTER(name) decltype(&::name) name = nullptr;
  ZEVA_SDL_FUNCTIONS(ZEVA_SDL_POINTER)
#undef ZEVA_SDL_POINTER
};

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

SdlApi gApi;
const SdlApi* gSdl = nullptr;

// Loads SDL2 once; the library stays loaded (SDL keeps threads of its own).
// Throws std::runtime_error when it is missing or lacks a function.
void LoadSdl() {
  if (gSdl) return;
  void* lib = dlopen(kSdlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    throw std::runtime_error(std::string("SDL2 fehlt: ") + (why ? why : kSdlLibrary));
  }
#define ZEVA_SDL_LOAD(name)                                                                         \
  gApi.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                               \
  if (!gApi.name) throw std::runtime_error(std::string(kSdlLibrary) + " ist zu alt: " #name " fehlt");
  ZEVA_SDL_FUNCTIONS(ZEVA_SDL_LOAD)
#undef ZEVA_SDL_LOAD
  gSdl = &gApi;
}

// The video drivers of SDL that show nothing to anybody: a window there would
// wait for keys that can never come.
bool ShowsNothing(const char* driver) {
  if (!driver) return true;
  for (const char* none : {"offscreen", "dummy", "evdev"}) {
    if (strcasecmp(driver, none) == 0) return true;
  }
  // The console's own display (KMS/DRM) only within a seat's session, or when
  // asked for by name: started from ssh or cron it would take over a screen
  // nobody at the machine expects it on.
  if (strcasecmp(driver, "KMSDRM") == 0) {
    const char* seat = getenv("XDG_SEAT");
    const char* wanted = getenv("SDL_VIDEODRIVER");
    return !(seat && *seat) && !(wanted && strcasecmp(wanted, "KMSDRM") == 0);
  }
  return false;
}

// SIGTERM, SIGHUP and SIGINT end the program in the window too; the handler
// only notes the signal, and the waits below pass it on as EndSignal.
volatile sig_atomic_t gEndSignal = 0;
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kSignalCheckMs = 250;  // how often a wait looks for a signal

void OnEndSignal(int sig) {
  if (gEndSignal == 0) gEndSignal = sig;
}

struct sigaction gSavedActions[std::size(kEndSignals)];

void CatchEndSignals() {
  gEndSignal = 0;
  for (size_t i = 0; i < std::size(kEndSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = OnEndSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(kEndSignals[i], &sa, &gSavedActions[i]);
  }
}

void RestoreSignals() {
  for (size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &gSavedActions[i], nullptr);
}

void ThrowOnEndSignal() {
  if (const int sig = gEndSignal) throw EndSignal(sig);
}

constexpr int kBeepHz = 800;
constexpr int kBeepMs = 250;
constexpr int kSampleRate = 22050;
constexpr int kAudioCheckMs = 100;  // how soon after a tone the sound is let go

bool IsLetterKey(int32_t sym) { return sym >= SDLK_a && sym <= SDLK_z; }

std::runtime_error SdlError(const char* what) { return std::runtime_error(std::string(what) + ": " + gSdl->SDL_GetError()); }

}  // namespace

std::optional<uint16_t> KeyOfSdlKey(int32_t sym, uint16_t mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool num = (mod & KMOD_NUM) != 0;
  switch (sym) {
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_ESCAPE: return kKeyEsc;
    case SDLK_TAB: return shift ? kKeyShiftTab : kKeyTab;
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_F1: return kKeyF1;
    case SDLK_F2: return kKeyF2;
    case SDLK_F3: return kKeyF3;
    case SDLK_F4: return kKeyF4;
    case SDLK_F5: return kKeyF5;
    case SDLK_F6: return kKeyF6;
    case SDLK_F7: return kKeyF7;
    case SDLK_F8: return kKeyF8;
    case SDLK_F9: return kKeyF9;
    case SDLK_F10: return kKeyF10;
    case SDLK_UP: return kKeyUp;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_HOME: return kKeyHome;
    case SDLK_END: return kKeyEnd;
    case SDLK_PAGEUP: return kKeyPgUp;
    case SDLK_PAGEDOWN: return kKeyPgDn;
    case SDLK_INSERT: return kKeyIns;
    case SDLK_DELETE: return kKeyDel;
    default: break;
  }
  // The keypad without Num Lock is the cursor block; with it, it types digits.
  if (!num) {
    switch (sym) {
      case SDLK_KP_8: return kKeyUp;
      case SDLK_KP_2: return kKeyDown;
      case SDLK_KP_4: return kKeyLeft;
      case SDLK_KP_6: return kKeyRight;
      case SDLK_KP_7: return kKeyHome;
      case SDLK_KP_1: return kKeyEnd;
      case SDLK_KP_9: return kKeyPgUp;
      case SDLK_KP_3: return kKeyPgDn;
      case SDLK_KP_0: return kKeyIns;
      case SDLK_KP_PERIOD: return kKeyDel;
      default: break;
    }
  }
  if (!IsLetterKey(sym)) return std::nullopt;
  const auto letter = static_cast<uint8_t>(sym);
  if (ctrl && alt) return std::nullopt;  // no key of ours, as in the terminal
  if (alt) return KeyOfAltLetter(letter);
  // The control character a terminal sends for Ctrl with this letter.
  if (ctrl) return KeyOfCtrlLetter(letter);
  return std::nullopt;
}

bool IsAltLetter(int32_t sym, uint16_t mod, std::string_view typed) {
  if ((mod & KMOD_ALT) == 0) return false;
  // A character beyond ASCII typed with Alt counts as the character.
  if (!typed.empty() && static_cast<uint8_t>(typed[0]) >= 0x80) return false;
  if ((mod & KMOD_LALT) != 0) return true;
  // Right Alt alone: AltGr where it changes the character the key types.
  if (typed.empty()) return true;
  if (typed.size() != 1) return false;
  const char c = typed[0];
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return sym >= 0 && sym < 0x80 && lower == static_cast<char>(sym);
}

std::vector<uint16_t> KeysOfText(std::string_view utf8, int& refused) {
  std::vector<uint16_t> keys;
  while (!utf8.empty()) {
    const Utf8Step step = DecodeUtf8(utf8);
    if (step.length == 0) {
      ++refused;
      utf8.remove_prefix(1);
      continue;
    }
    utf8.remove_prefix(step.length);
    if (const std::optional<uint16_t> key = KeyOfTyped(step.cp)) keys.push_back(*key);
    else ++refused;
  }
  return keys;
}

struct SdlDevice::Sdl {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  FrameSize textureSize;  // the frame the texture and the logical size are made for
  bool audioTried = false;
  bool audioOn = false;  // the device plays (a tone is queued or just ended)
  SDL_AudioDeviceID audio = 0;
  std::vector<int16_t> tone;
  uint64_t start = 0;
  bool video = false;
  bool signals = false;  // the end signals are caught
};

SdlDevice::SdlDevice(std::string title) : title_(std::move(title)), sdl_(std::make_unique<Sdl>()) {}

SdlDevice::~SdlDevice() { Close(); }

namespace {

// The window icon: a white Z of the screen font, twice its size, on the green
// of the menu bar.
SDL_Surface* MakeIcon() {
  constexpr int kSize = 32;
  SDL_Surface* icon = gSdl->SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return nullptr;
  auto* px = static_cast<uint32_t*>(icon->pixels);
  const int pitch = icon->pitch / 4;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool frame = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
      const int gx = (x - 8) / 2;
      const int gy = y / 2;
      const bool ink = x >= 8 && x < 24 && (kFont8x16[static_cast<uint8_t>('Z')][gy] & (0x80 >> gx)) != 0;
      px[y * pitch + x] = frame ? 0xFF00AAAA : ink ? 0xFFFFFFFF : 0xFF00AA00;
    }
  }
  return icon;
}

}  // namespace

void SdlDevice::Open() {
  if (window_) return;
  LoadSdl();
  // The program's own handlers, so that a signal ends it with its status
  // rather than as a close request.
  gSdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  gSdl->SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  gSdl->SDL_SetHint("SDL_APP_NAME", title_.c_str());
  gSdl->SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // An office program: the screen saver and the screen lock stay as they are.
  gSdl->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A click that brings the window to the front also counts, as everywhere
  // else on the screen.
  gSdl->SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The close button is a request to the program, not an SDL_QUIT; SDL_QUIT
  // (the session ending) ends it.
  gSdl->SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (gSdl->SDL_Init(SDL_INIT_VIDEO) != 0) throw SdlError("SDL_Init");
  sdl_->video = true;
  const char* driver = gSdl->SDL_GetCurrentVideoDriver();
  if (ShowsNothing(driver)) {
    const std::string name = driver ? driver : "?";
    Close();
    throw std::runtime_error("keine Anzeige: SDL-Videotreiber " + name + " zeigt nichts");
  }
  CatchEndSignals();
  sdl_->signals = true;

  SDL_Rect usable{0, 0, kFrameWidth, kFrameHeight + kFrameMargin};
  if (gSdl->SDL_GetDisplayUsableBounds(0, &usable) != 0) gSdl->SDL_GetDisplayBounds(0, &usable);
  scale_ = FitScale(usable.w, usable.h);

  // An OpenGL window from the start, so the renderer need not make the
  // window anew; without OpenGL (or with SDL_RENDER_DRIVER=software) a plain
  // one for the software renderer.
  const int w = kFrameWidth * scale_;
  const int h = kFrameHeight * scale_;
  const char* renderer = gSdl->SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software = renderer && gSdl->SDL_strcasecmp(renderer, "software") == 0;
  SDL_Window* window = software ? nullptr
                                : gSdl->SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                                   h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
  if (!window) {
    window = gSdl->SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_RESIZABLE);
  }
  if (!window) {
    const std::runtime_error e = SdlError("SDL_CreateWindow");
    Close();
    throw e;
  }
  window_ = window;
  gSdl->SDL_SetWindowMinimumSize(window, kFrameWidth, kFrameHeight);
  if (SDL_Surface* icon = MakeIcon()) {
    gSdl->SDL_SetWindowIcon(window, icon);
    gSdl->SDL_FreeSurface(icon);
  }
  sdl_->renderer = gSdl->SDL_CreateRenderer(window, -1, 0);
  if (!sdl_->renderer) sdl_->renderer = gSdl->SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl_->renderer) {
    const std::runtime_error e = SdlError("SDL_CreateRenderer");
    Close();
    throw e;
  }
  // The frame fills the window at the largest whole scale, centred; mouse
  // positions arrive in frame pixels.
  gSdl->SDL_RenderSetLogicalSize(sdl_->renderer, kFrameWidth, kFrameHeight);
  gSdl->SDL_RenderSetIntegerScale(sdl_->renderer, SDL_TRUE);
  sdl_->texture = gSdl->SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    kFrameWidth, kFrameHeight);
  sdl_->textureSize = FrameSize{};
  if (!sdl_->texture) {
    const std::runtime_error e = SdlError("SDL_CreateTexture");
    Close();
    throw e;
  }

  gSdl->SDL_StartTextInput();
  sdl_->start = gSdl->SDL_GetTicks64();
  dirty_ = true;
  closed_ = false;
  closeRequested_ = false;
  events_.clear();
  mouse_.Lose();
}

void SdlDevice::Close() {
  if (!sdl_) return;
  if (sdl_->audio != 0) gSdl->SDL_CloseAudioDevice(sdl_->audio);
  sdl_->audio = 0;
  sdl_->audioOn = false;
  sdl_->audioTried = false;
  if (sdl_->texture) gSdl->SDL_DestroyTexture(sdl_->texture);
  sdl_->texture = nullptr;
  if (sdl_->renderer) gSdl->SDL_DestroyRenderer(sdl_->renderer);
  sdl_->renderer = nullptr;
  if (window_) gSdl->SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  window_ = nullptr;
  if (sdl_->signals) RestoreSignals();
  sdl_->signals = false;
  if (sdl_->video) gSdl->SDL_Quit();
  sdl_->video = false;
}

int64_t SdlDevice::Now() const { return static_cast<int64_t>(gSdl->SDL_GetTicks64() - sdl_->start); }

void SdlDevice::Present(const Screen& screen) {
  wanted_ = screen;
  haveScreen_ = true;
  dirty_ = true;
  Draw(true);
}

void SdlDevice::Draw(bool force) {
  if (!window_ || !haveScreen_) return;
  const BlinkPhase phase = DependsOnPhase(wanted_) ? PhaseAt(Now()) : BlinkPhase{};
  if (!force && !dirty_ && phase == shownPhase_) return;
  RenderFrame(wanted_, phase, frame_);
  const FrameSize size{frame_.width, frame_.height};
  if (size != sdl_->textureSize) {
    // A larger screen: its frame at the scale the window has.
    SDL_Texture* texture = gSdl->SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_RGB888,
                                                   SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
    if (!texture) return;
    if (sdl_->texture) gSdl->SDL_DestroyTexture(sdl_->texture);
    sdl_->texture = texture;
    sdl_->textureSize = size;
    gSdl->SDL_RenderSetLogicalSize(sdl_->renderer, size.width, size.height);
  }
  gSdl->SDL_UpdateTexture(sdl_->texture, nullptr, frame_.rgb.data(), frame_.width * 4);
  gSdl->SDL_SetRenderDrawColor(sdl_->renderer, 0, 0, 0, 255);
  gSdl->SDL_RenderClear(sdl_->renderer);
  gSdl->SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
  gSdl->SDL_RenderPresent(sdl_->renderer);
  shownPhase_ = phase;
  dirty_ = false;
}

void SdlDevice::ToggleFullScreen() {
  auto* window = static_cast<SDL_Window*>(window_);
  const bool full = (gSdl->SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  gSdl->SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  dirty_ = true;
}

void SdlDevice::Take(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  switch (e.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      // The close button: the program may still ask before it ends.
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && followsRoom()) {
        const Room room = CurrentRoom();
        events_.push_back(Event::Resize(room.rows, room.cols));
      }
      dirty_ = true;  // exposed, resized, restored: draw again
      break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      if (e.type == SDL_RENDER_DEVICE_RESET && sdl_->renderer) {
        if (sdl_->texture) gSdl->SDL_DestroyTexture(sdl_->texture);
        sdl_->texture = gSdl->SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          sdl_->textureSize.width, sdl_->textureSize.height);
      }
      dirty_ = true;
      break;
    case SDL_KEYDOWN: {
      const int32_t sym = e.key.keysym.sym;
      const auto mod = static_cast<uint16_t>(e.key.keysym.mod);
      if (sym == SDLK_F11 && (mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT)) == 0) {
        ToggleFullScreen();
        break;
      }
      // The text a key types comes as the next event; with Alt or Ctrl it
      // may be the key's own letter, which then is no typed character.
      SDL_Event next;
      gSdl->SDL_PumpEvents();
      const bool textFollows = gSdl->SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                               next.type == SDL_TEXTINPUT;
      const std::string_view typed = textFollows ? std::string_view(next.text.text) : std::string_view();
      if ((mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0) {
        if (!IsAltLetter(sym, mod, typed)) break;  // AltGr: the typed character counts
        if (textFollows) {
          // Alt with a letter is the letter's scan code; with a digit or a
          // sign no key of ours.
          gSdl->SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
          if (IsLetterKey(sym)) events_.push_back(Event::Key(*KeyOfSdlKey(sym, mod)));
          break;
        }
        // As in the terminal: the function keys and the cursor block with Alt
        // are the plain keys; Enter, Tab, Esc and Backspace with Alt nothing.
        const std::optional<uint16_t> code = KeyOfSdlKey(sym, mod);
        if (code && !NothingWithAlt(*code)) events_.push_back(Event::Key(*code));
        break;
      }
      if (std::optional<uint16_t> code = KeyOfSdlKey(sym, mod)) {
        if (textFollows && (mod & KMOD_CTRL) != 0) gSdl->SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        events_.push_back(Event::Key(*code));
      }
      break;
    }
    case SDL_TEXTINPUT: {
      int refused = 0;
      for (uint16_t k : KeysOfText(e.text.text, refused)) events_.push_back(Event::Key(k));
      for (int i = 0; i < refused; ++i) Beep();
      break;
    }
    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.button != SDL_BUTTON_LEFT) break;
      if (const std::optional<Event> down = mouse_.Press(wanted_, e.button.x, e.button.y)) events_.push_back(*down);
      break;
    }
    case SDL_MOUSEMOTION:
      if (const std::optional<Event> drag = mouse_.Move(wanted_, e.motion.x, e.motion.y)) events_.push_back(*drag);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) break;
      if (const std::optional<Event> up = mouse_.Release(wanted_, e.button.x, e.button.y)) events_.push_back(*up);
      break;
    default:
      break;
  }
}

void SdlDevice::Pump(int timeoutMs) {
  SDL_Event e;
  // A signal does not end SDL's wait, so it waits in slices short enough
  // that one is seen soon.
  if (timeoutMs < 0 || timeoutMs > kSignalCheckMs) timeoutMs = kSignalCheckMs;
  const int got = gSdl->SDL_WaitEventTimeout(&e, timeoutMs);
  if (got) Take(&e);
  while (gSdl->SDL_PollEvent(&e)) Take(&e);
}

Event SdlDevice::WaitEvent() { return *WaitWithin(-1); }

std::optional<Event> SdlDevice::WaitEventFor(int ms) { return WaitWithin(ms < 0 ? 0 : ms); }

// Waits for the next event; with idleMs >= 0, nothing once that long passed
// without one.
std::optional<Event> SdlDevice::WaitWithin(int idleMs) {
  if (!window_) throw std::logic_error("the window is not open");
  const int64_t idleEnd = Now() + (idleMs < 0 ? 0 : idleMs);
  for (;;) {
    ThrowOnEndSignal();
    if (closed_) throw WindowClosed();
    if (closeRequested_) {
      closeRequested_ = false;
      throw CloseRequest();
    }
    if (!events_.empty()) {
      const Event e = events_.front();
      events_.pop_front();
      return e;
    }
    int timeout = haveScreen_ && DependsOnPhase(wanted_) ? static_cast<int>(MsToNextPhase(Now())) : -1;
    if (sdl_->audioOn) timeout = timeout < 0 ? kAudioCheckMs : std::min(timeout, kAudioCheckMs);
    if (idleMs >= 0) {
      const int64_t left = idleEnd - Now();
      if (left <= 0) return std::nullopt;
      timeout = timeout < 0 ? static_cast<int>(left) : static_cast<int>(std::min<int64_t>(timeout, left));
    }
    Pump(timeout);
    Draw(false);
    QuietAudio();
  }
}

// The cells of 8 x 16 pixels that fit into the window at the scale the
// 640 x 480 frame has in it.
Room SdlDevice::CurrentRoom() {
  if (!window_ || !sdl_->renderer) return Room{};
  int w = 0, h = 0;
  if (gSdl->SDL_GetRendererOutputSize(sdl_->renderer, &w, &h) != 0) return Room{};
  return RoomOfArea(w, h);
}

bool SdlDevice::EventWaiting() {
  if (!window_) return false;
  SDL_Event e;
  while (gSdl->SDL_PollEvent(&e)) Take(&e);
  return gEndSignal != 0 || closed_ || closeRequested_ || !events_.empty();
}

void SdlDevice::Pause(int ms) {
  if (!window_) return;
  const int64_t deadline = Now() + ms;
  for (;;) {
    ThrowOnEndSignal();
    if (closed_) throw WindowClosed();
    if (closeRequested_) {
      closeRequested_ = false;
      throw CloseRequest();
    }
    const int64_t left = deadline - Now();
    if (left <= 0) break;
    int64_t timeout = left;
    if (haveScreen_ && DependsOnPhase(wanted_)) timeout = std::min(timeout, MsToNextPhase(Now()));
    if (sdl_->audioOn) timeout = std::min<int64_t>(timeout, kAudioCheckMs);
    Pump(static_cast<int>(timeout));
    Draw(false);
    QuietAudio();
  }
}

// The sound device is opened at the first beep and plays only while a tone
// sounds, so a ZEVA that never beeps never holds the sound.
void SdlDevice::OpenAudio() {
  sdl_->audioTried = true;
  if (gSdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  sdl_->audio = gSdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (sdl_->audio == 0) return;
  const int n = kSampleRate * kBeepMs / 1000;
  const int fade = kSampleRate / 200;  // 5 ms in and out, no clicks
  sdl_->tone.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double square = std::sin(2 * M_PI * kBeepHz * t) >= 0 ? 1.0 : -1.0;
    const double envelope = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(n - i) / fade});
    sdl_->tone[static_cast<size_t>(i)] = static_cast<int16_t>(square * envelope * 4000);
  }
}

void SdlDevice::QuietAudio() {
  if (sdl_->audioOn && gSdl->SDL_GetQueuedAudioSize(sdl_->audio) == 0) {
    gSdl->SDL_PauseAudioDevice(sdl_->audio, 1);
    sdl_->audioOn = false;
  }
}

void SdlDevice::Beep() {
  ++beeps_;
  if (!sdl_->audioTried) OpenAudio();
  if (sdl_->audio != 0) {
    // One tone at a time: a beep while one sounds adds nothing.
    if (gSdl->SDL_GetQueuedAudioSize(sdl_->audio) == 0) {
      gSdl->SDL_QueueAudio(sdl_->audio, sdl_->tone.data(), static_cast<Uint32>(sdl_->tone.size() * sizeof(int16_t)));
    }
    gSdl->SDL_PauseAudioDevice(sdl_->audio, 0);
    sdl_->audioOn = true;
  } else if (window_) {
    gSdl->SDL_FlashWindow(static_cast<SDL_Window*>(window_), SDL_FLASH_BRIEFLY);
  }
}

}  // namespace zeva::window
