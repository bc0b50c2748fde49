// SPDX-License-Identifier: GPL-3.0-or-later
// The chooser of test files: the ".seq" entries of the current folder in a
// pick list.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/layer.h"
#include "app/zeva.h"

namespace zeva::files {

// The most entries the chooser lists.
inline constexpr size_t kMaxChooserEntries = 3001;

// Lists the sorted entries of the ".seq" files and subdirectories in z.dir
// and lets the user pick one. Returns the chosen entry, nothing when
// cancelled or nothing listed.
std::optional<std::string> PickFile(Zeva& z, std::string_view title);

// The same for the files whose names end in one of the extensions (any
// letter case), for instance {".txt", ".csv"}.
std::optional<std::string> PickFile(Zeva& z, std::string_view title, std::span<const std::string_view> extensions);

// The entries of the chooser for dir, without showing it: at most
// kMaxChooserEntries, sorted by their bytes. A file is listed by its name,
// a subdirectory as " <NAME> ".
std::vector<std::string> GatherFiles(const std::filesystem::path& dir);
std::vector<std::string> GatherFiles(const std::filesystem::path& dir, std::span<const std::string_view> extensions);

// True for a chooser entry that stands for a subdirectory.
bool IsFolderEntry(std::string_view entry);

// The chooser's text for a name as the file system holds it: UTF-8 names
// become CP437; a name that CP437 cannot show exactly keeps its bytes.
std::string EntryText(const std::string& diskName);

// The path in dir of the file a chooser entry or a typed name stands for.
std::filesystem::path EntryPath(const std::filesystem::path& dir, const std::string& entry);

// Why a typed name (CP437) cannot be a file of the working folder: a path
// separator would leave the folder, a leading point hide the file, a control
// character or one of : * ? " < > | has no place in a file name, and the
// names of Windows's devices (CON, NUL, COM1 …) are no file names there.
// Empty when the name is good. CP437, for the error box.
std::string BadFileName(std::string_view name);

}  // namespace zeva::files
