// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/cp437.h"

#include <array>

namespace zeva::base {

namespace {

// The glyph of every byte; 0x20..0x7E are ASCII and filled in below.
constexpr std::array<char16_t, 256> MakeTable() {
  // Every entry gets written: 32 from kLow, 95 ASCII codes that map to themselves, 0x7F on its
  // own, and 128 from kHigh, 256 in all. A gap between these ranges would leave a zero in the
  // table, which Cp437ToUnicode would hand out as U+0000.
  std::array<char16_t, 256> t{};
  constexpr char16_t kLow[32] = {
      0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  };
  constexpr char16_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
  };
  for (int i = 0; i < 32; ++i) t[i] = kLow[i];
  for (int i = 0x20; i < 0x7F; ++i) t[i] = static_cast<char16_t>(i);
  t[0x7F] = 0x2302;
  for (int i = 0; i < 128; ++i) t[0x80 + i] = kHigh[i];
  return t;
}

// Computed at compile time, so the table is ready before any static initialiser of the program
// could ask for a glyph.
constexpr std::array<char16_t, 256> kGlyph = MakeTable();

}  // namespace

// The uint8_t index cannot leave the table. Callers holding a char cast it first, since a signed
// char above 0x7F would be negative.
char32_t Cp437ToUnicode(uint8_t byte) { return kGlyph[byte]; }

std::optional<uint8_t> UnicodeToCp437(char32_t cp) {
  // Control code points are not characters of a text; U+0020 is the blank
  // 0x20, not the blank glyph of 0x00.
  if (cp < 0x20 || cp == 0x7F) return std::nullopt;
  if (cp < 0x7F) return static_cast<uint8_t>(cp);
  // Only code points from 0x80 up get here, so the ASCII entries are skipped. U+00E4, for example,
  // is found at kHigh[4] and gives 0x84.
  for (int i = 0; i < 256; ++i) {
    if (i >= 0x20 && i < 0x7F) continue;
    if (kGlyph[i] == cp) return static_cast<uint8_t>(i);
  }
  return std::nullopt;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char c : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    Utf8Step step = DecodeUtf8(utf8);
    // A length of 0 would never move the loop on, so the whole tail becomes one '?' and the loop
    // ends. An invalid byte comes back as U+FFFD instead, which the table lacks, and gives one '?'
    // per byte.
    if (step.length == 0) {  // cut-off sequence at the end
      out += '?';
      break;
    }
    std::optional<uint8_t> byte = UnicodeToCp437(step.cp);
    out += byte ? static_cast<char>(*byte) : '?';
    utf8.remove_prefix(step.length);
  }
  return out;
}

std::string TerminalText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const Utf8Step step = DecodeUtf8(utf8);
    // A cut-off sequence at the end, a byte of no sequence, or a control.
    const bool bytes = step.length == 0 || (step.length == 1 && static_cast<uint8_t>(utf8[0]) >= 0x80) ||
                       step.cp < 0x20 || step.cp == 0x7F || (step.cp >= 0x80 && step.cp < 0xA0);
    // Never 0 here, because the text is not empty; a cut-off tail is taken whole and the loop
    // always advances.
    const size_t length = step.length == 0 ? utf8.size() : step.length;
    if (bytes) {
      // Works on the raw bytes, not on the code point: U+0085 arrives as C2 85 and is shown as two
      // glyphs, U+252C and U+00E0. A real U+FFFD is three bytes long and so passes unchanged.
      for (char c : utf8.substr(0, length)) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
    } else {
      out.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values above U+10FFFF have no valid UTF-8 form, so the replacement character is
  // written for them.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+263A, for example, splits into 0x2, 0x18 and 0x3A and is written as E2 98 BA.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

Utf8Step DecodeUtf8(std::string_view text) {
  constexpr Utf8Step kInvalid{0xFFFD, 1};
  if (text.empty()) return {0, 0};
  const auto b0 = static_cast<uint8_t>(text[0]);
  if (b0 < 0x80) return {b0, 1};

  size_t length;
  char32_t cp;
  // The allowed range of the second byte excludes overlong forms, surrogates
  // and code points above U+10FFFF.
  uint8_t lo = 0x80, hi = 0xBF;
  // C0 and C1 are left out because they could only encode values below 0x80 in two bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    cp = b0 & 0x0F;
    // E0 9F BF would be 0x7FF, which fits in two bytes.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    // F4 90 80 80 would be 0x110000, just past the last code point.
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return kInvalid;
  }

  for (size_t i = 1; i < length; ++i) {
    // Reached only if the bytes so far all fit, so a wrong byte is reported as invalid even in a
    // short text.
    if (i >= text.size()) return {0, 0};  // more bytes may follow
    const auto b = static_cast<uint8_t>(text[i]);
    // Only the lead byte is used up, so the byte that did not fit is decoded afresh: C3 41 gives
    // U+FFFD and then 'A'.
    if (b < lo || b > hi) return kInvalid;
    // The narrowed range holds for the second byte only; later ones may be anything from 0x80 to
    // 0xBF.
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, length};
}

}  // namespace zeva::base
