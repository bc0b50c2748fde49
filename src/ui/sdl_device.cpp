#include "ui/sdl_device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/cp437.h"
#include "ui/font.h"
#include "ui/keys.h"

namespace zeva::ui {

namespace {

constexpr int kBeepHz = 800;
constexpr int kBeepMs = 250;
constexpr int kSampleRate = 22050;
constexpr int kAudioCheckMs = 100;  // how soon after a tone the sound is let go

uint16_t ScanOnly(uint8_t ch) { return static_cast<uint16_t>(KeyScan(KeyOfChar(ch)) << 8); }

bool IsLetterKey(int32_t sym) { return sym >= SDLK_a && sym <= SDLK_z; }

std::runtime_error SdlError(const char* what) { return std::runtime_error(std::string(what) + ": " + SDL_GetError()); }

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
  if (alt) return ScanOnly(letter);      // Alt+letter: the scan code alone
  if (ctrl) {
    // The control character a terminal sends for Ctrl with this letter.
    const auto c = static_cast<uint8_t>(letter - 'a' + 1);
    if (c == 0x08) return kKeyBackspace;
    if (c == 0x09) return kKeyTab;
    if (c == 0x0A || c == 0x0D) return kKeyEnter;
    return static_cast<uint16_t>(ScanOnly(letter) | c);
  }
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
    const std::optional<uint8_t> ch = UnicodeToCp437(step.cp);
    // The glyphs of the control codes are not typed characters.
    if (!ch || *ch < 0x20 || *ch == 0x7F) {
      ++refused;
    } else {
      keys.push_back(KeyOfChar(*ch));
    }
  }
  return keys;
}

struct SdlDevice::Sdl {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool audioTried = false;
  bool audioOn = false;  // the device plays (a tone is queued or just ended)
  SDL_AudioDeviceID audio = 0;
  std::vector<int16_t> tone;
  uint64_t start = 0;
  bool video = false;
};

SdlDevice::SdlDevice(std::string title) : title_(std::move(title)), sdl_(std::make_unique<Sdl>()) {}

SdlDevice::~SdlDevice() { Close(); }

namespace {

// The window icon: a white Z of the screen font, twice its size, on the green
// of the menu bar.
SDL_Surface* MakeIcon() {
  constexpr int kSize = 32;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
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
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint("SDL_APP_NAME", title_.c_str());
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // An office program: the screen saver and the screen lock stay as they are.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // A click that brings the window to the front also counts, as everywhere
  // else on the screen.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The close button is a request to the program, not an SDL_QUIT; SDL_QUIT
  // (a signal, the session ending) ends it.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw SdlError("SDL_Init");
  sdl_->video = true;

  SDL_Rect usable{0, 0, kFrameWidth, kFrameHeight + kFrameMargin};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  scale_ = FitScale(usable.w, usable.h);

  // An OpenGL window from the start, so the renderer need not make the
  // window anew; without OpenGL (or with SDL_RENDER_DRIVER=software) a plain
  // one for the software renderer.
  const int w = kFrameWidth * scale_;
  const int h = kFrameHeight * scale_;
  const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool software = driver && SDL_strcasecmp(driver, "software") == 0;
  SDL_Window* window = software ? nullptr
                                : SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                                   h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
  if (!window) {
    window = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_RESIZABLE);
  }
  if (!window) {
    const std::runtime_error e = SdlError("SDL_CreateWindow");
    Close();
    throw e;
  }
  window_ = window;
  SDL_SetWindowMinimumSize(window, kFrameWidth, kFrameHeight);
  if (SDL_Surface* icon = MakeIcon()) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  sdl_->renderer = SDL_CreateRenderer(window, -1, 0);
  if (!sdl_->renderer) sdl_->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl_->renderer) {
    const std::runtime_error e = SdlError("SDL_CreateRenderer");
    Close();
    throw e;
  }
  // The frame fills the window at the largest whole scale, centred; mouse
  // positions arrive in frame pixels.
  SDL_RenderSetLogicalSize(sdl_->renderer, kFrameWidth, kFrameHeight);
  SDL_RenderSetIntegerScale(sdl_->renderer, SDL_TRUE);
  sdl_->texture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    kFrameWidth, kFrameHeight);
  if (!sdl_->texture) {
    const std::runtime_error e = SdlError("SDL_CreateTexture");
    Close();
    throw e;
  }

  SDL_StartTextInput();
  sdl_->start = SDL_GetTicks64();
  dirty_ = true;
  closed_ = false;
  closeRequested_ = false;
  events_.clear();
  dragging_ = false;
}

void SdlDevice::Close() {
  if (!sdl_) return;
  if (sdl_->audio != 0) SDL_CloseAudioDevice(sdl_->audio);
  sdl_->audio = 0;
  sdl_->audioOn = false;
  sdl_->audioTried = false;
  if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
  sdl_->texture = nullptr;
  if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
  sdl_->renderer = nullptr;
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  window_ = nullptr;
  if (sdl_->video) SDL_Quit();
  sdl_->video = false;
}

int64_t SdlDevice::Now() const { return static_cast<int64_t>(SDL_GetTicks64() - sdl_->start); }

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
  SDL_UpdateTexture(sdl_->texture, nullptr, frame_.rgb.data(), kFrameWidth * 4);
  SDL_SetRenderDrawColor(sdl_->renderer, 0, 0, 0, 255);
  SDL_RenderClear(sdl_->renderer);
  SDL_RenderCopy(sdl_->renderer, sdl_->texture, nullptr, nullptr);
  SDL_RenderPresent(sdl_->renderer);
  shownPhase_ = phase;
  dirty_ = false;
}

void SdlDevice::ToggleFullScreen() {
  auto* window = static_cast<SDL_Window*>(window_);
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
      dirty_ = true;  // exposed, resized, restored: draw again
      break;
    case SDL_RENDER_DEVICE_RESET:
    case SDL_RENDER_TARGETS_RESET:
      if (e.type == SDL_RENDER_DEVICE_RESET && sdl_->renderer) {
        if (sdl_->texture) SDL_DestroyTexture(sdl_->texture);
        sdl_->texture = SDL_CreateTexture(sdl_->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                          kFrameWidth, kFrameHeight);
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
      SDL_PumpEvents();
      const bool textFollows = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                               next.type == SDL_TEXTINPUT;
      const std::string_view typed = textFollows ? std::string_view(next.text.text) : std::string_view();
      if ((mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0) {
        if (!IsAltLetter(sym, mod, typed)) break;  // AltGr: the typed character counts
        if (textFollows) {
          // Alt with a letter is the letter's scan code; with a digit or a
          // sign no key of ours.
          SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
          if (IsLetterKey(sym)) events_.push_back(Event::Key(*KeyOfSdlKey(sym, mod)));
          break;
        }
        // As in the terminal: the function keys and the cursor block with Alt
        // are the plain keys; Enter, Tab, Esc and Backspace with Alt nothing.
        const std::optional<uint16_t> code = KeyOfSdlKey(sym, mod);
        if (code && *code != kKeyEnter && *code != kKeyTab && *code != kKeyShiftTab && *code != kKeyEsc &&
            *code != kKeyBackspace) {
          events_.push_back(Event::Key(*code));
        }
        break;
      }
      if (std::optional<uint16_t> code = KeyOfSdlKey(sym, mod)) {
        if (textFollows && (mod & KMOD_CTRL) != 0) SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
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
      int row = 0, col = 0;
      if (!CellOfFramePixel(wanted_.mode, e.button.x, e.button.y, row, col)) break;
      dragging_ = true;
      dragRow_ = row;
      dragCol_ = col;
      events_.push_back(Event::Down(row, col));
      break;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP: {
      if (!dragging_) break;
      const bool up = e.type == SDL_MOUSEBUTTONUP;
      if (up && e.button.button != SDL_BUTTON_LEFT) break;
      // Beyond the picture the position holds at its edge.
      const bool graphics = wanted_.mode == Screen::Mode::Graphics;
      const int top = graphics ? 0 : kTextTop;
      const int bottom = graphics ? kFrameHeight - 1 : kTextTop + Screen::kRows * 16 - 1;
      const int x = std::clamp(up ? e.button.x : e.motion.x, 0, kFrameWidth - 1);
      const int y = std::clamp(up ? e.button.y : e.motion.y, top, bottom);
      int row = 0, col = 0;
      CellOfFramePixel(wanted_.mode, x, y, row, col);
      if (up) {
        dragging_ = false;
        events_.push_back(Event::Up(row, col));
      } else if (row != dragRow_ || col != dragCol_) {
        dragRow_ = row;
        dragCol_ = col;
        events_.push_back(Event::Drag(row, col));
      }
      break;
    }
    default:
      break;
  }
}

void SdlDevice::Pump(int timeoutMs) {
  SDL_Event e;
  const int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
  if (got) Take(&e);
  while (SDL_PollEvent(&e)) Take(&e);
}

Event SdlDevice::WaitEvent() {
  if (!window_) throw std::logic_error("the window is not open");
  for (;;) {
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
    Pump(timeout);
    Draw(false);
    QuietAudio();
  }
}

bool SdlDevice::EventWaiting() {
  if (!window_) return false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Take(&e);
  return closed_ || closeRequested_ || !events_.empty();
}

void SdlDevice::Pause(int ms) {
  if (!window_) return;
  const int64_t deadline = Now() + ms;
  for (;;) {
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
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  SDL_AudioSpec have{};
  sdl_->audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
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
  if (sdl_->audioOn && SDL_GetQueuedAudioSize(sdl_->audio) == 0) {
    SDL_PauseAudioDevice(sdl_->audio, 1);
    sdl_->audioOn = false;
  }
}

void SdlDevice::Beep() {
  ++beeps_;
  if (!sdl_->audioTried) OpenAudio();
  if (sdl_->audio != 0) {
    // One tone at a time: a beep while one sounds adds nothing.
    if (SDL_GetQueuedAudioSize(sdl_->audio) == 0) {
      SDL_QueueAudio(sdl_->audio, sdl_->tone.data(), static_cast<Uint32>(sdl_->tone.size() * sizeof(int16_t)));
    }
    SDL_PauseAudioDevice(sdl_->audio, 0);
    sdl_->audioOn = true;
  } else if (window_) {
    SDL_FlashWindow(static_cast<SDL_Window*>(window_), SDL_FLASH_BRIEFLY);
  }
}

}  // namespace zeva::ui
