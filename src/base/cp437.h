// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 437 <-> Unicode. Every one of the 256 codes has a glyph: 0x01..0x1F
// and 0x7F are the PC's symbols (☺ ... ⌂), 0x00 shows as a blank.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/layer.h"

namespace zeva::base {

// The Unicode code point shown for a CP437 byte.
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte of a code point, if CP437 holds it.
std::optional<uint8_t> UnicodeToCp437(char32_t cp);

// A CP437 text as UTF-8 (every byte as its glyph).
std::string Cp437ToUtf8(std::string_view cp437);

// A UTF-8 text as CP437; characters CP437 cannot hold become '?'.
std::string Utf8ToCp437(std::string_view utf8);

// A UTF-8 text from outside (a file name, a word of the command line) as a
// terminal may be given it, under the guard of the screens: every control
// character (0x00..0x1F, DEL, and U+0080..U+009F) and every byte that is no
// part of a UTF-8 character is shown as the glyph the screens give that
// byte (ESC as an arrow, BEL as a dot), so that nothing in it reaches the
// terminal as a command. Every other character stays.
std::string TerminalText(std::string_view utf8);

// Appends the UTF-8 encoding of cp to out.
void AppendUtf8(std::string& out, char32_t cp);

// Decodes one UTF-8 sequence from the start of text. Returns the code point
// and the number of bytes used; 0 bytes when the sequence is incomplete;
// invalid bytes decode as U+FFFD with a length of 1.
struct Utf8Step {
  char32_t cp;
  size_t length;
};
Utf8Step DecodeUtf8(std::string_view text);

}  // namespace zeva::base
