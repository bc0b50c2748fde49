// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/password_prompt.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace zeva::shell {

namespace {

// Backspace takes the last character, all of its UTF-8 bytes.
void DropLastCharacter(base::Secret& typed) {
  while (!typed.empty() && (static_cast<unsigned char>(typed.view().back()) & 0xC0) == 0x80) typed.DropLast();
  typed.DropLast();
}

}  // namespace

bool InputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

std::optional<base::Secret> ReadPasswordFromTerminal(std::FILE* err, std::string_view prompt) {
  if (!InputIsTerminal()) return std::nullopt;
  termios before{};
  if (::tcgetattr(STDIN_FILENO, &before) != 0) return std::nullopt;
  // Byte by byte, without echo and without the keys that end the program:
  // Ctrl-C must not leave the terminal without its echo.
  termios quiet = before;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG));
  quiet.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR));
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  // The echo goes off before the prompt shows, so nothing typed after it is
  // echoed.
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return std::nullopt;
  std::fwrite(prompt.data(), 1, prompt.size(), err);
  std::fflush(err);
  base::Secret typed;
  bool given = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;                                   // the end of the input
    if (c == '\r' || c == '\n') {
      given = true;
      break;
    }
    if (c == 0x03 || (c == 0x04 && typed.empty())) break;  // Ctrl-C; Ctrl-D on an empty line
    if (c == 0x7F || c == 0x08) {
      DropLastCharacter(typed);
    } else if (c == 0x15) {
      typed.Clear();                                     // Ctrl-U
    } else if (static_cast<unsigned char>(c) >= 0x20) {
      typed.Append(c);
    }
  }
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
  std::fputc('\n', err);
  std::fflush(err);
  if (!given) return std::nullopt;
  return typed;
}

}  // namespace zeva::shell
