// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/collation.h"

#include <algorithm>
#include <array>

namespace zeva::core {

namespace {

// The base letters of CP437 0x80..0xFF; nullptr where a byte is no letter.
constexpr std::array<const char*, 128> kBase = [] {
  std::array<const char*, 128> t{};
  auto set = [&t](unsigned code, const char* base) { t[code - 0x80] = base; };
  set(0x80, "c");  // Ç
  set(0x81, "u");  // ü
  set(0x82, "e");  // é
  set(0x83, "a");  // â
  set(0x84, "a");  // ä
  set(0x85, "a");  // à
  set(0x86, "a");  // å
  set(0x87, "c");  // ç
  set(0x88, "e");  // ê
  set(0x89, "e");  // ë
  set(0x8A, "e");  // è
  set(0x8B, "i");  // ï
  set(0x8C, "i");  // î
  set(0x8D, "i");  // ì
  set(0x8E, "a");  // Ä
  set(0x8F, "a");  // Å
  set(0x90, "e");  // É
  set(0x91, "ae");  // æ
  set(0x92, "ae");  // Æ
  set(0x93, "o");  // ô
  set(0x94, "o");  // ö
  set(0x95, "o");  // ò
  set(0x96, "u");  // û
  set(0x97, "u");  // ù
  set(0x98, "y");  // ÿ
  set(0x99, "o");  // Ö
  set(0x9A, "u");  // Ü
  set(0x9F, "f");  // ƒ
  set(0xA0, "a");  // á
  set(0xA1, "i");  // í
  set(0xA2, "o");  // ó
  set(0xA3, "u");  // ú
  set(0xA4, "n");  // ñ
  set(0xA5, "n");  // Ñ
  set(0xE1, "ss");  // ß
  return t;
}();

}  // namespace

std::string CollationKey(std::string_view cp437) {
  std::string key;
  key.reserve(cp437.size());
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
      key += static_cast<char>(b - 'A' + 'a');
    else if (b >= 0x80 && kBase[b - 0x80] != nullptr)
      key += kBase[b - 0x80];
    else
      key += c;
  }
  return key;
}

bool CollatesBefore(std::string_view a, std::string_view b) {
  const auto bytes = [](std::string_view x, std::string_view y) {
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
      return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
    });
  };
  const std::string ka = CollationKey(a), kb = CollationKey(b);
  if (ka != kb) return bytes(ka, kb);
  return bytes(a, b);
}

}  // namespace zeva::core
