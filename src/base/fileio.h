// SPDX-License-Identifier: GPL-3.0-or-later
// File access that turns failures into run-time errors and never leaves a
// half-written file in place of a good one.
#pragma once

#include <cerrno>
#include <filesystem>
#include "base/layer.h"
#include "base/source_location.h"
#include <string>
#include <string_view>
#include <vector>

namespace zeva::base {

// The whole content of a file; a failure is the run-time error of its errno
// (53 when the file does not exist).
std::string ReadFileBytes(const std::filesystem::path& path,
                          SourceLocation where = SourceLocation::current());
// The same for a file that may hold at most limit bytes: a larger one is
// refused before it is read, as run-time error 7 with tooLarge (CP437) as
// its second line.
std::string ReadFileBytes(const std::filesystem::path& path, size_t limit, std::string_view tooLarge,
                          SourceLocation where = SourceLocation::current());

// Writes bytes to a temporary file in the same directory, flushes it to the
// disk and renames it over path. On failure the old file is left as it was,
// the temporary file is removed, and the run-time error is thrown. A new file
// is for the user alone (kPrivateMode, less what the umask takes away); a
// file that is replaced keeps its permissions.
void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     SourceLocation where = SourceLocation::current());

// The permissions of a file the program makes: the files hold grades.
inline constexpr unsigned kPrivateMode = 0600;

// kPrivateMode less the bits the process's umask takes away.
unsigned PrivateMode();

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
// link is followed: its target is replaced and the link stays. Only a
// regular file is replaced: a FIFO, a device or a socket in path's place is
// kNotARegularFile and stays as it is. SIGTERM, SIGHUP, SIGINT and SIGQUIT
// wait until the file is in place or undone.
int ReplaceFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode);

// As ReplaceFile, but path is never replaced: EEXIST when it is there.
int CreateNewFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode);

// Makes the temporary file that will become path: a hidden name in path's
// folder, ".NAME.zeva-XXXXXX" (base/temp_name.h), opened for writing and
// locked (flock) for as long as the descriptor is open, so that
// RemoveStaleTempFiles leaves it alone. The descriptor, or -1 with errno
// set; tmp receives the temporary name.
int OpenTempFile(const std::filesystem::path& path, std::string& tmp);

// Removes the temporary files a program that was killed while writing left
// in dir: regular files with a name that OpenTempFile makes, for a file
// whose name ours accepts, that no running program holds locked. Nothing
// else is touched. Returns how many were removed.
int RemoveStaleTempFiles(const std::filesystem::path& dir, bool (*ours)(std::string_view fileName));

// Which file a path names right now: a save by another program puts a new
// file (a new inode) or new content (a new time or size) in its place.
struct FileStamp {
  unsigned long long dev = 0, ino = 0, size = 0;
  long long mtimeSec = 0, mtimeNsec = 0;
  bool exists = false;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::filesystem::path& path);

// Tells whether another program already works in a folder: held for as long
// as the object lives (a lock on the folder, dropped when the process ends
// in any way). A folder that cannot be locked counts as free.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // True when another program held the folder when this one came.
  bool taken() const { return taken_; }

 private:
#ifdef _WIN32
  void* handle_ = nullptr;  // the folder's lock file, held open
#else
  int fd_ = -1;
#endif
  bool taken_ = false;
};

// Splits text-file content into lines ended by CR LF (a lone LF or CR ends a
// line too); a Ctrl-Z ends the file. A last line without an ending counts.
std::vector<std::string> SplitLines(std::string_view content);

}  // namespace zeva::base
