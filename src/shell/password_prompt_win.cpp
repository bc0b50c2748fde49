// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/password_prompt.h"

#include <windows.h>

#include <string>

#include "base/win32.h"

namespace zeva::shell {

namespace {

// Backspace takes the last character, all of its UTF-8 bytes.
void DropLastCharacter(base::Secret& typed) {
  while (!typed.empty() && (static_cast<unsigned char>(typed.view().back()) & 0xC0) == 0x80) typed.DropLast();
  typed.DropLast();
}

}  // namespace

bool InputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

std::optional<base::Secret> ReadPasswordFromTerminal(std::FILE* err, std::string_view prompt) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD before = 0;
  if (!GetConsoleMode(in, &before)) return std::nullopt;
  // Key by key, without echo and without Ctrl-C ending the program.
  if (!SetConsoleMode(in, ENABLE_EXTENDED_FLAGS)) return std::nullopt;
  std::fwrite(prompt.data(), 1, prompt.size(), err);
  std::fflush(err);
  base::Secret typed;
  bool given = false;
  wchar_t high = 0;  // the first half of a character beyond the BMP
  for (;;) {
    wchar_t unit = 0;
    DWORD n = 0;
    if (!ReadConsoleW(in, &unit, 1, &n, nullptr) || n == 0) break;
    if (unit == L'\r' || unit == L'\n') {
      given = true;
      break;
    }
    if (unit == 0x03 || (unit == 0x1A && typed.empty())) break;  // Ctrl-C; Ctrl-Z on an empty line
    if (unit == 0x08 || unit == 0x7F) {
      DropLastCharacter(typed);
    } else if (unit >= 0xD800 && unit < 0xDC00) {
      high = unit;
    } else if (unit >= 0x20) {
      // The password's bytes are its UTF-8, as age takes it on Linux.
      std::wstring units;
      if (high != 0 && unit >= 0xDC00 && unit < 0xE000) units += high;
      units += unit;
      high = 0;
      std::string bytes = base::win32::Utf8(units);
      for (char& c : bytes) {
        typed.Append(c);
        c = 0;
      }
    }
  }
  SetConsoleMode(in, before);
  std::fputc('\n', err);
  std::fflush(err);
  if (!given) return std::nullopt;
  return typed;
}

}  // namespace zeva::shell
