// SPDX-License-Identifier: GPL-3.0-or-later
// File access that turns failures into run-time errors and never leaves a
// half-written file in place of a good one.
#pragma once

#include <cerrno>
#include <filesystem>
#include "base/source_location.h"
#include <string>
#include <string_view>
#include <vector>

namespace zeva {

// The whole content of a file; a failure is the run-time error of its errno
// (53 when the file does not exist).
std::string ReadFileBytes(const std::filesystem::path& path,
                          SourceLocation where = SourceLocation::current());

// Writes bytes to a temporary file in the same directory, flushes it to the
// disk and renames it over path. On failure the old file is left as it was,
// the temporary file is removed, and the run-time error is thrown.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     SourceLocation where = SourceLocation::current());

// The errno value that stands for an entry that is neither a regular file
// nor a folder (a FIFO, a socket, a device) where a file is read: a path
// access error.
inline constexpr int kNotARegularFile = ESPIPE;

// Makes a write beyond the file-size limit fail with EFBIG instead of
// ending the program with SIGXFSZ.
void IgnoreFileSizeSignal();

// The file a path names once symbolic links in its last part are followed
// (the path itself when it is none); 0, or the errno (ELOOP for a loop).
int FollowLinks(const std::filesystem::path& path, std::filesystem::path& target);

// The errno-level forms, for callers that report failures in their own
// words: 0 on success, else the errno of the failure.
// Reads the whole file into out; only a regular file is read (anything else
// is kNotARegularFile, without waiting for a FIFO's writer).
int ReadWholeFile(const std::filesystem::path& path, std::string& out);
// Writes bytes with the permission bits mode to a temporary file in the same
// folder, flushes it and renames it over path, then flushes the folder; on
// failure the old file stays and the temporary file is removed. A symbolic
// link is followed: its target is replaced and the link stays. SIGTERM,
// SIGHUP, SIGINT and SIGQUIT wait until the file is in place or undone.
int ReplaceFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode);

// Splits text-file content into lines ended by CR LF (a lone LF or CR ends a
// line too); a Ctrl-Z ends the file. A last line without an ending counts.
std::vector<std::string> SplitLines(std::string_view content);

}  // namespace zeva
