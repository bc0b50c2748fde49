// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of a whole file that each system's file code provides; the
// run-time errors around it are the same on every system (file_read.cpp).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/layer.h"

namespace zeva::base {

// Reads a regular file whole into out: 0, or the errno (EISDIR for a folder,
// EFBIG before anything is read when it holds more than limit bytes, the
// code of a special file for anything else that is no regular file).
int ReadFileUpTo(const std::filesystem::path& path, std::string& out, size_t limit);

}  // namespace zeva::base
