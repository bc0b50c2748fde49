// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the temporary files a save writes before it renames them into
// place: ".NAME.zeva-" and six letters or digits, hidden beside NAME. The
// word "zeva-" makes it a name that no other program gives a file (a copy or
// sync program's ".NAME.a1B2c3" is not one), so that a start may remove such
// a file that nobody holds any more without touching anyone else's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/layer.h"

namespace zeva::base {

// How many letters or digits end a temporary name.
inline constexpr size_t kTempNameRandom = 6;

// ".NAME.zeva-" for the file name NAME; the random part follows it.
std::string TempNamePrefix(std::string_view fileName);

// The file name a temporary name stands for; nothing for any other name.
std::optional<std::string> TempNameTarget(std::string_view name);

}  // namespace zeva::base
