// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/term_input.h"

#ifndef _WIN32
#include <langinfo.h>
#include <locale.h>
#endif

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "ui/keys.h"

namespace zeva::term {

namespace {

constexpr uint8_t kEsc = 0x1B;

// A CSI or SS3 sequence longer than this is garbage, not a report.
constexpr size_t kMaxSequence = 64;

bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsParam(uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(uint8_t c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinal(uint8_t c) { return c >= 0x40 && c <= 0x7E; }

uint16_t ScanOnly(uint8_t ch) { return static_cast<uint16_t>(KeyScan(KeyOfChar(ch)) << 8); }

// A control byte as Ctrl plus the key it shares the position with: Ctrl-C is
// the C key's scan code with character 3.
uint16_t CtrlKey(uint8_t ch) {
  uint8_t base = ch <= 0x1A ? static_cast<uint8_t>('a' + ch - 1) : static_cast<uint8_t>(ch + 0x40);
  return static_cast<uint16_t>(ScanOnly(base) | ch);
}

// The parameters of a report split at ';' ("1;5" -> 1, 5); an empty one is -1.
// Returns how many were read.
int Numbers(std::string_view params, int* out, int max) {
  int n = 0;
  int value = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value);
      if (value < 100000) value = value * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      if (n < max) out[n] = value;
      ++n;
      value = -1;
    } else {
      return -1;
    }
  }
  if (n < max) out[n] = value;
  return n + 1;
}

}  // namespace

Charset CharsetFor(const char* codeset) {
  if (!codeset) return Charset::Utf8;
  std::string name;
  for (const char* p = codeset; *p; ++p) {
    const char c = *p;
    if (c == '-' || c == '_') continue;
    name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  if (name == "UTF8") return Charset::Utf8;
  if (name == "ISO88591" || name == "LATIN1") return Charset::Latin1;
  if (name == "ISO885915" || name == "LATIN9") return Charset::Latin9;
  return Charset::Ascii;
}

#ifdef _WIN32
// The console device switches the console to UTF-8 while it is open.
Charset LocaleCharset() { return Charset::Utf8; }
#else
Charset LocaleCharset() {
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) {
    // A locale that is not installed: the C library would run in ASCII, but
    // the name still says what the terminal was set up for.
    const char* names[] = {std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
    for (const char* n : names) {
      if (!n || !*n) continue;
      const char* dot = std::strchr(n, '.');
      if (!dot) return Charset::Ascii;
      std::string codeset(dot + 1);
      codeset = codeset.substr(0, codeset.find('@'));
      return CharsetFor(codeset.c_str());
    }
    return Charset::Ascii;
  }
  const Charset c = CharsetFor(nl_langinfo_l(CODESET, loc));
  freelocale(loc);
  return c;
}
#endif

char32_t LatinToUnicode(uint8_t byte, Charset charset) {
  if (charset == Charset::Latin9) {
    switch (byte) {
      case 0xA4: return U'\u20AC';
      case 0xA6: return U'\u0160';
      case 0xA8: return U'\u0161';
      case 0xB4: return U'\u017D';
      case 0xB8: return U'\u017E';
      case 0xBC: return U'\u0152';
      case 0xBD: return U'\u0153';
      case 0xBE: return U'\u0178';
      default: break;
    }
  }
  return byte;
}

void InputParser::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  idleMs_ = 0;
  Parse(false);
}

void InputParser::Elapsed(int ms) {
  if (pending_.empty()) return;
  idleMs_ += std::max(ms, 0);
  if (idleMs_ >= kEscTimeoutMs) Parse(true);
}

int InputParser::MsUntilTimeout() const { return std::max(kEscTimeoutMs - idleMs_, 1); }

std::optional<Event> InputParser::Next() {
  if (events_.empty()) return std::nullopt;
  Event e = events_.front();
  events_.pop_front();
  return e;
}

int InputParser::TakeBeeps() {
  int n = beeps_;
  beeps_ = 0;
  return n;
}

void InputParser::Parse(bool timedOut) {
  size_t pos = 0;
  while (pos < pending_.size()) {
    size_t used = ParseOne(std::string_view(pending_).substr(pos), timedOut);
    if (used == 0) break;  // the rest is an incomplete sequence
    pos += used;
  }
  pending_.erase(0, pos);
  if (timedOut) idleMs_ = 0;
}

// Parses one key, report or character from the start of b. Returns the bytes
// used, or 0 when b ends inside a sequence and more may come. When timedOut,
// nothing more is coming: an incomplete sequence is decided now.
size_t InputParser::ParseOne(std::string_view b, bool timedOut) {
  const auto c = static_cast<uint8_t>(b[0]);
  if (c == kEsc) return ParseEsc(b, timedOut);

  if (c >= 0x80) {
    Utf8Step step{0, 1};
    if (charset_ == Charset::Latin1 || charset_ == Charset::Latin9) {
      step = {LatinToUnicode(c, charset_), 1};
    } else {
      step = DecodeUtf8(b);
      if (charset_ == Charset::Ascii && (step.cp == 0xFFFD || (step.length == 0 && (timedOut || b.size() >= 4)))) {
        // An ASCII locale on an 8-bit terminal: what is no UTF-8 is Latin-1.
        step = {c, 1};
      }
    }
    if (step.length == 0) {
      if (!timedOut && b.size() < 4) return 0;
      ++beeps_;  // a broken character: refuse it like one CP437 cannot hold
      return (timedOut && b.size() < 4) ? b.size() : 1;
    }
    std::optional<uint8_t> ch = UnicodeToCp437(step.cp);
    // The glyphs of the control codes (an arrow for 0x1B ...) are not typed
    // characters: as keys they would read as Esc, Enter and so on.
    if (!ch || *ch < 0x20 || *ch == 0x7F) {
      ++beeps_;
    } else {
      Key(KeyOfChar(*ch));
    }
    return step.length;
  }

  if (c >= 0x20 && c < 0x7F) {
    Key(KeyOfChar(c));
  } else if (c == 0x0D || c == 0x0A) {
    Key(kKeyEnter);
  } else if (c == 0x09) {
    Key(kKeyTab);
  } else if (c == 0x7F || c == 0x08) {
    Key(kKeyBackspace);
  } else if (c != 0x00) {
    Key(CtrlKey(c));
  }
  return 1;
}

size_t InputParser::ParseEsc(std::string_view b, bool timedOut) {
  if (b.size() < 2) {
    if (!timedOut) return 0;
    Key(kKeyEsc);
    return 1;
  }
  const auto n = static_cast<uint8_t>(b[1]);
  if (n == '[') return ParseCsi(b, timedOut);
  if (n == 'O') return ParseSs3(b, timedOut);
  if (n == '_') return ParseApc(b, timedOut);
  if (n == 'P' && probing_) return ParseDcs(b, timedOut);
  if (n == kEsc) {
    Key(kKeyEsc);  // the second Esc starts anew
    return 1;
  }
  if (IsLetter(n)) {
    Key(ScanOnly(n));  // Alt+letter: the scan code alone
    return 2;
  }
  // Alt with a typed character beyond ASCII: the character counts.
  if (n >= 0x80) return 1;
  // Alt with a digit, a sign or a control key: no key of ours.
  return 2;
}

size_t InputParser::ParseCsi(std::string_view b, bool timedOut) {
  if (b.size() < 3) return timedOut ? b.size() : 0;

  // Linux console F1..F5: ESC [ [ A..E.
  if (b[2] == '[') {
    if (b.size() < 4) return timedOut ? b.size() : 0;
    const auto f = static_cast<uint8_t>(b[3]);
    if (f >= 'A' && f <= 'E') Key(static_cast<uint16_t>(kKeyF1 + ((f - 'A') << 8)));
    return IsFinal(f) ? 4 : 3;
  }

  // Mouse report without SGR coding: ESC [ M and three bytes of 32 + value.
  if (b[2] == 'M') {
    if (b.size() < 6) return timedOut ? b.size() : 0;
    int button = static_cast<uint8_t>(b[3]) - 32;
    int col = static_cast<uint8_t>(b[4]) - 32;
    int row = static_cast<uint8_t>(b[5]) - 32;
    int kind = button & ~(4 | 8 | 16);  // Shift, Alt and Ctrl do not matter
    // A position byte below 33 names no cell (cells count from 1): garbage.
    if (row < 1 || col < 1) return 6;
    if (kind == 0) events_.push_back(Event::Down(row, col));
    if (kind == 32) events_.push_back(Event::Drag(row, col));
    if (kind == 3) events_.push_back(Event::Up(row, col));
    return 6;
  }

  size_t i = 2;
  while (i < b.size() && IsParam(static_cast<uint8_t>(b[i]))) ++i;
  size_t paramsEnd = i;
  while (i < b.size() && IsIntermediate(static_cast<uint8_t>(b[i]))) ++i;
  if (i >= b.size()) {
    if (timedOut || b.size() > kMaxSequence) return b.size();
    return 0;
  }
  const auto f = static_cast<uint8_t>(b[i]);
  // A byte that cannot be in a sequence ends it unread; the byte itself is input.
  if (!IsFinal(f)) return i;
  if (i == paramsEnd) {
    std::string_view params = b.substr(2, paramsEnd - 2);
    if (!params.empty() && params[0] == '<') {
      SgrMouse(params.substr(1), static_cast<char>(f));
    } else if (!params.empty() && params[0] == '?' && f == 'c') {
      DeviceAttributes(params.substr(1));
    } else if (!params.empty() && params[0] == '>' && f == 'c') {
      SecondaryAttributes(params.substr(1));
    } else if (!params.empty() && params[0] == '?' && f == 'u') {
      replies_.kittyKeys = true;  // the kitty keyboard flags now in force
    } else if (f == 'u') {
      UnicodeKey(params);
    } else if (f == 'R' && cursorReports_ > 0) {
      int n[2] = {-1, -1};
      if (Numbers(params, n, 2) == 2 && n[0] > 0 && n[1] > 0) {
        --cursorReports_;
        replies_.cursorRow = n[0];
        replies_.cursorCol = n[1];
      } else {
        CsiKey(params, static_cast<char>(f));
      }
    } else if (f == '~' && params.substr(0, 3) == "27;") {
      // xterm's modifyOtherKeys: CSI 27 ; modifiers ; character ~.
      int n[3] = {-1, -1, -1};
      if (Numbers(params, n, 3) == 3) ModifiedKey(n[2], n[1]);
    } else if (f == 't') {
      // The cell size report CSI 6 ; height ; width t.
      int n[3] = {-1, -1, -1};
      if (Numbers(params, n, 3) == 3 && n[0] == 6 && n[1] > 0 && n[2] > 0) {
        replies_.cellHeight = n[1];
        replies_.cellWidth = n[2];
      }
    } else if (params.empty() || (params[0] >= '0' && params[0] <= ';')) {
      CsiKey(params, static_cast<char>(f));
    }
    // Other private reports (device attributes and the like) are swallowed.
  }
  return i + 1;
}

size_t InputParser::ParseSs3(std::string_view b, bool timedOut) {
  if (b.size() < 3) {
    if (!timedOut) return 0;
    Key(ScanOnly('O'));  // nothing followed: it was Alt-O
    return 2;
  }
  size_t i = 2;
  while (i < b.size() && IsParam(static_cast<uint8_t>(b[i]))) ++i;
  if (i >= b.size()) {
    if (timedOut || b.size() > kMaxSequence) return b.size();
    return 0;
  }
  const auto f = static_cast<uint8_t>(b[i]);
  if (!IsFinal(f)) return i;
  switch (f) {
    case 'P': Key(kKeyF1); break;
    case 'Q': Key(kKeyF2); break;
    case 'R': Key(kKeyF3); break;
    case 'S': Key(kKeyF4); break;
    case 'A': Key(kKeyUp); break;
    case 'B': Key(kKeyDown); break;
    case 'C': Key(kKeyRight); break;
    case 'D': Key(kKeyLeft); break;
    case 'H': Key(kKeyHome); break;
    case 'F': Key(kKeyEnd); break;
    case 'M': Key(kKeyEnter); break;  // keypad Enter
    default: break;
  }
  return i + 1;
}

// An application program command ESC _ ... ESC \ (the kitty graphics
// replies). Never a key; its text is not typing either, so it is swallowed
// whole, also when it breaks off.
size_t InputParser::ParseApc(std::string_view b, bool timedOut) {
  constexpr size_t kMaxApc = 1024;
  size_t end = 2;
  while (end < b.size() && static_cast<uint8_t>(b[end]) != kEsc && b[end] != '\a') ++end;
  if (end >= b.size()) {
    if (timedOut || b.size() > kMaxApc) return b.size();
    return 0;
  }
  size_t used = end + 1;
  if (b[end] == '\a') {
    used = end + 1;
  } else if (end + 1 >= b.size()) {
    if (!timedOut) return 0;
  } else if (b[end + 1] == '\\') {
    used = end + 2;
  } else {
    return end;  // an Esc that starts something else ends the broken command
  }
  std::string_view body = b.substr(2, end - 2);
  // "Gi=31;OK": the answer to the kitty graphics query. Only one that comes
  // before the device attributes sent after the query answers the probe.
  if (replies_.da1Count < kittyBefore_ && body.size() > 1 && body[0] == 'G') {
    const size_t semi = body.find(';');
    if (semi != std::string_view::npos && body.substr(semi + 1) == "OK") {
      std::string_view keys = body.substr(1, semi - 1);
      for (size_t pos = 0; pos <= keys.size();) {
        size_t comma = keys.find(',', pos);
        if (comma == std::string_view::npos) comma = keys.size();
        if (keys.substr(pos, comma - pos) == "i=31") replies_.kittyOk = true;
        pos = comma + 1;
      }
    }
  }
  return used;
}

// A device control string ESC P ... ESC \ during the probe: the answer to
// the colour query (DECRQSS). Swallowed whole, like the kitty replies.
size_t InputParser::ParseDcs(std::string_view b, bool timedOut) {
  constexpr size_t kMaxDcs = 1024;
  size_t end = 2;
  while (end < b.size() && static_cast<uint8_t>(b[end]) != kEsc) ++end;
  if (end >= b.size() || end + 1 >= b.size()) {
    if (timedOut || b.size() > kMaxDcs) {
      if (b.size() == 2) {
        Key(ScanOnly('P'));  // nothing followed: it was Alt-P
        return 2;
      }
      return b.size();
    }
    return 0;
  }
  if (b[end + 1] != '\\') return end;  // an Esc that starts something else ends it
  CapabilityReply(b.substr(2, end - 2));
  return end + 2;
}

// "1$r0;38:5:255;48:2::1:2:3m": the terminal's own account of the colours
// the probe set (DECRQSS). A terminal that keeps the 256-colour index can
// show 256 colours; one that keeps the RGB value shows truecolour (one that
// can only approximate it answers with a palette index instead).
void InputParser::CapabilityReply(std::string_view body) {
  if (body.substr(0, 3) != "1$r" || body.empty() || body.back() != 'm') return;
  body = body.substr(3, body.size() - 4);
  std::vector<int> n;
  int v = -1;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      v = (v < 0 ? 0 : v);
      if (v < 100000) v = v * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      if (v >= 0) n.push_back(v);
      v = -1;
    } else {
      return;
    }
  }
  if (v >= 0) n.push_back(v);
  for (size_t i = 0; i + 2 < n.size(); ++i) {
    if (n[i] == 38 && n[i + 1] == 5 && n[i + 2] == 255) replies_.colors256 = true;
    if (i + 4 < n.size() && n[i] == 48 && n[i + 1] == 2 && n[i + 2] == 1 && n[i + 3] == 2 && n[i + 4] == 3)
      replies_.directColor = true;
  }
}

// A key in the kitty keyboard protocol: CSI code[:alternates] [; modifiers[:event]] u.
void InputParser::UnicodeKey(std::string_view params) {
  int fields[2] = {-1, 1};
  size_t field = 0;
  bool sub = false;
  for (char c : params) {
    if (c == ';') {
      if (++field >= 2) break;
      fields[field] = -1;
      sub = false;
    } else if (c == ':') {
      sub = true;  // alternate keys and event types are not needed
    } else if (c >= '0' && c <= '9' && !sub) {
      int& v = fields[field];
      v = v < 0 ? 0 : v;
      if (v < 10000000) v = v * 10 + (c - '0');
    } else if (c < '0' || c > '9') {
      return;
    }
  }
  if (fields[0] < 0) return;
  ModifiedKey(fields[0], fields[1] < 1 ? 1 : fields[1]);
}

// A key with its modifiers (1 + Shift 1, Alt 2, Ctrl 4, others higher),
// turned into the code the same key gives as plain bytes.
void InputParser::ModifiedKey(int code, int mods) {
  const int m = std::max(mods - 1, 0);
  const bool shift = (m & 1) != 0;
  const bool alt = (m & 2) != 0;
  const bool ctrl = (m & 4) != 0;
  switch (code) {
    case 27: Key(kKeyEsc); return;
    case 13: Key(kKeyEnter); return;
    case 9: Key(shift ? kKeyShiftTab : kKeyTab); return;
    case 8: case 127: Key(kKeyBackspace); return;
    default: break;
  }
  // The keypad (the kitty protocol's KP_ codes).
  if (code >= 57399 && code <= 57427) {
    static constexpr uint16_t kPad[] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // the digits, below
        0, 0, 0, 0, 0, kKeyEnter, 0, 0, kKeyLeft, kKeyRight, kKeyUp, kKeyDown,
        kKeyPgUp, kKeyPgDn, kKeyHome, kKeyEnd, kKeyIns, kKeyDel, 0};
    static constexpr char kPadChar[] = "0123456789./*-+\0=,";
    const int k = code - 57399;
    if (k < 15 || k == 16 || k == 17) {
      Key(KeyOfChar(static_cast<uint8_t>(kPadChar[k])));
    } else if (kPad[k] != 0) {
      Key(kPad[k]);
    }
    return;
  }
  if (code >= 0x20 && code < 0x7F) {
    auto ch = static_cast<uint8_t>(code);
    if (ctrl && alt) return;  // no key of ours, as ESC with a control byte
    if (alt) {
      if (IsLetter(ch)) Key(ScanOnly(ch));
      return;
    }
    if (ctrl) {
      const auto b = static_cast<uint8_t>(ch & 0x1F);
      if (b == 0x1B) {
        Key(kKeyEsc);
      } else if (b == 0x0D) {
        Key(kKeyEnter);
      } else if (b == 0x09) {
        Key(kKeyTab);
      } else if (b == 0x08) {
        Key(kKeyBackspace);
      } else if (b != 0) {
        Key(CtrlKey(b));
      }
      return;
    }
    if (shift && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
    Key(KeyOfChar(ch));
    return;
  }
  if (code >= 0xA0 && code < 0xE000 && !ctrl) {
    std::optional<uint8_t> ch = UnicodeToCp437(static_cast<char32_t>(code));
    if (!ch || *ch < 0x20 || *ch == 0x7F) {
      ++beeps_;
    } else {
      Key(KeyOfChar(*ch));
    }
  }
  // Other function keys (F13 and up, media keys, modifiers alone): none of ours.
}

// The primary device attributes ESC [ ? 62 ; 4 ; 22 c: a parameter 4 tells
// that the terminal draws sixel pictures.
void InputParser::DeviceAttributes(std::string_view params) {
  replies_.da1 = true;
  ++replies_.da1Count;
  int n[32];
  const int count = Numbers(params, n, 32);
  for (int i = 0; i < std::min(count, 32); ++i) {
    if (n[i] == 4) replies_.sixel = true;
  }
}

// The secondary device attributes ESC [ > type ; version ; 0 c: the type
// 84 ('T') is tmux, 83 ('S') GNU screen.
void InputParser::SecondaryAttributes(std::string_view params) {
  int n[3] = {-1, -1, -1};
  if (Numbers(params, n, 3) >= 1 && (n[0] == 84 || n[0] == 83)) replies_.multiplexer = true;
}

// A key report ESC [ params final. Modifiers (the second number, as in
// ESC [ 1 ; 5 A for Ctrl-Up) are dropped: the plain key is delivered.
void InputParser::CsiKey(std::string_view params, char final) {
  switch (final) {
    case 'A': Key(kKeyUp); return;
    case 'B': Key(kKeyDown); return;
    case 'C': Key(kKeyRight); return;
    case 'D': Key(kKeyLeft); return;
    case 'H': Key(kKeyHome); return;
    case 'F': Key(kKeyEnd); return;
    case 'Z': Key(kKeyShiftTab); return;
    case 'P': Key(kKeyF1); return;
    case 'Q': Key(kKeyF2); return;
    case 'R': Key(kKeyF3); return;
    case 'S': Key(kKeyF4); return;
    case '~': break;
    default: return;
  }
  int numbers[2] = {-1, -1};
  if (Numbers(params, numbers, 2) < 1) return;
  switch (numbers[0]) {
    case 1: case 7: Key(kKeyHome); break;
    case 2: Key(kKeyIns); break;
    case 3: Key(kKeyDel); break;
    case 4: case 8: Key(kKeyEnd); break;
    case 5: Key(kKeyPgUp); break;
    case 6: Key(kKeyPgDn); break;
    case 11: Key(kKeyF1); break;
    case 12: Key(kKeyF2); break;
    case 13: Key(kKeyF3); break;
    case 14: Key(kKeyF4); break;
    case 15: Key(kKeyF5); break;
    case 17: Key(kKeyF6); break;
    case 18: Key(kKeyF7); break;
    case 19: Key(kKeyF8); break;
    case 20: Key(kKeyF9); break;
    case 21: Key(kKeyF10); break;
    default: break;
  }
}

// An SGR mouse report ESC [ < button ; col ; row M (press, motion) or m
// (release). Only the left button counts; other buttons and the wheel do not.
void InputParser::SgrMouse(std::string_view params, char final) {
  int n[3] = {-1, -1, -1};
  if (Numbers(params, n, 3) != 3 || n[0] < 0 || n[1] < 1 || n[2] < 1) return;
  int kind = n[0] & ~(4 | 8 | 16);  // Shift, Alt and Ctrl do not matter
  int col = n[1];
  int row = n[2];
  if (final == 'M' && kind == 0) events_.push_back(Event::Down(row, col));
  if (final == 'M' && kind == 32) events_.push_back(Event::Drag(row, col));
  if (final == 'm' && kind == 0) events_.push_back(Event::Up(row, col));
}

}  // namespace zeva::term
