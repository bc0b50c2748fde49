// SPDX-License-Identifier: GPL-3.0-or-later
// PC key codes: scan code * 256 + character code.
#pragma once

#include <cstdint>

#include "ui/layer.h"

namespace zeva::ui {

inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyTab = 0x0F09;
inline constexpr uint16_t kKeyShiftTab = 0x0F00;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeyF1 = 0x3B00;
inline constexpr uint16_t kKeyF2 = 0x3C00;
inline constexpr uint16_t kKeyF3 = 0x3D00;
inline constexpr uint16_t kKeyF4 = 0x3E00;
inline constexpr uint16_t kKeyF5 = 0x3F00;
inline constexpr uint16_t kKeyF6 = 0x4000;
inline constexpr uint16_t kKeyF7 = 0x4100;
inline constexpr uint16_t kKeyF8 = 0x4200;
inline constexpr uint16_t kKeyF9 = 0x4300;
inline constexpr uint16_t kKeyF10 = 0x4400;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyPgUp = 0x4900;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyPgDn = 0x5100;
inline constexpr uint16_t kKeyIns = 0x5200;
inline constexpr uint16_t kKeyDel = 0x5300;

// The key code of a typed CP437 character: its US-layout scan code in the
// high byte (umlauts and ß on their German keys), the character in the low.
uint16_t KeyOfChar(uint8_t ch);

inline constexpr uint8_t KeyChar(uint16_t code) { return static_cast<uint8_t>(code & 0xFF); }
inline constexpr uint8_t KeyScan(uint16_t code) { return static_cast<uint8_t>(code >> 8); }

}  // namespace zeva::ui
