// SPDX-License-Identifier: GPL-3.0-or-later
// A new file that replaces none: each printout a file of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "printer/layer.h"

namespace zeva::printer {

// Writes bytes to a hidden temporary file in the folder, flushes it and gives
// it the first free name of name, name-2, name-3 ... (name is UTF-8 and ends
// in ".pdf", or ".pdf.age" for an encrypted one): a printout never replaces
// an earlier one, and nobody sees half
// a file. 0 or the errno.
int WriteNewFile(const std::filesystem::path& folder, const std::string& name, std::string_view bytes,
                 std::filesystem::path& written);

}  // namespace zeva::printer
