// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <string_view>

#include "printer/printer.h"

namespace zeva::printer {

// Replaces control bytes one for one in a copy, compared as unsigned because CP437 letters may be
// negative as char.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return out;
}

}  // namespace zeva::printer
