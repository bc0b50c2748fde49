// SPDX-License-Identifier: GPL-3.0-or-later
// The order of names as a German reader expects it in a list (DIN 5007):
// umlauts sort as their base letters, ß as "ss", accents and case are
// ignored; only names that are then equal are ordered by their codes.
#pragma once

#include <string>
#include <string_view>

#include "core/layer.h"

namespace zeva::core {

// The primary sort key of a CP437 text: letters as lower-case base letters
// ("Ä" → "a", "ß" → "ss", "Æ" → "ae"), every other byte as it is.
std::string CollationKey(std::string_view cp437);

// Whether CP437 text a sorts before b: by their collation keys, then by the
// unsigned codes of their bytes (a prefix is smaller than the longer text).
bool CollatesBefore(std::string_view a, std::string_view b);

}  // namespace zeva::core
