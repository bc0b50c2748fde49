// SPDX-License-Identifier: GPL-3.0-or-later
// Files on Windows: names in UTF-16 to the system; a file is replaced by a
// temporary file in the same folder, flushed, then moved over the old one in
// one step. A temporary file is "locked" by its open handle, which shares no
// deletion: another program cannot remove it while it is written. A new file
// gets the default permissions of its folder (in the user's profile: the
// user alone, the system and the administrators); Windows has no umask.
#include <windows.h>
#undef ReplaceFile  // the Win32 macro, not the function below

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <io.h>
#include <vector>

#include "base/cp437.h"

#include "base/error.h"
#include "base/fileio.h"
#include "base/file_read.h"
#include "base/temp_name.h"
#include "base/win32.h"

namespace zeva::base {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (ok()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  // Closes now; false when the close failed.
  bool Close() {
    const bool done = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return done;
  }

 private:
  HANDLE h_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

// Reads a file on a disk whole; EFBIG, before anything is read, when it
// holds more than limit bytes.
int ReadFileUpTo(const std::filesystem::path& path, std::string& out, size_t limit) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastErrno();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  Handle h(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (!h.ok()) return win32::LastErrno();
  // Only a file on a disk is read: not a device (CON, NUL) or a pipe.
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return kNotARegularFile;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h.get(), &size) && static_cast<unsigned long long>(size.QuadPart) > limit) return EFBIG;
  out.clear();
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) return win32::LastErrno();
    if (n == 0) return 0;
    // A file that grows while it is read is held to the same limit.
    if (out.size() + n > limit) return EFBIG;
    out.append(buf, n);
  }
}

// No umask: the file's protection is the folder's default ACL.
unsigned PrivateMode() { return kPrivateMode; }

// Windows has no file-size signal.
void IgnoreFileSizeSignal() {}

int FollowLinks(const std::filesystem::path& path, std::filesystem::path& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec)) || ec) return 0;
    if (hops == 40) return ELOOP;
    std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return ec.value();
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

namespace win32 {

void* CreateTempFile(const std::filesystem::path& path, std::filesystem::path& tmp, int& err) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // ".NAME.zeva-XXXXXX": six letters and digits from the process, a counter
  // and the clock, so that two writers never meet.
  const std::wstring prefix = win32::Wide(TempNamePrefix(win32::Utf8(path.filename().wstring())));
  static std::atomic<unsigned> counter{0};
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    unsigned long long seed = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                              (counter.fetch_add(1) * 2654435761ull) ^ GetTickCount64();
    std::wstring name = prefix;
    for (size_t i = 0; i < kTempNameRandom; ++i) {
      name.push_back(static_cast<wchar_t>(kDigits[seed % 36]));
      seed = seed / 36 + attempt * 7919ull;
    }
    tmp = dir / name;
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      err = LastErrno();
      return INVALID_HANDLE_VALUE;
    }
  }
  err = EEXIST;
  return INVALID_HANDLE_VALUE;
}

int RenameOpenFile(void* handle, const std::filesystem::path& target, bool replace) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(target, ec);
  if (ec) return ec.value();
  const std::wstring name = full.wstring();
  std::vector<unsigned char> buf(sizeof(FILE_RENAME_INFO) + (name.size() + 1) * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
  if (SetFileInformationByHandle(static_cast<HANDLE>(handle), FileRenameInfo, info,
                                 static_cast<DWORD>(buf.size())))
    return 0;
  const DWORD why = GetLastError();
  if (why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS) return EEXIST;
  // A folder that is there but cannot be replaced this way.
  if (replace && why == ERROR_ACCESS_DENIED && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES &&
      (GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
    return EISDIR;
  return ErrnoOf(why);
}

}  // namespace win32

int OpenTempFile(const std::filesystem::path& path, std::string& tmp) {
  std::filesystem::path name;
  int err = 0;
  HANDLE h = win32::CreateTempFile(path, name, err);
  if (h == INVALID_HANDLE_VALUE) {
    errno = err;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), 0);
  if (fd < 0) {
    CloseHandle(h);
    DeleteFileW(name.c_str());
    errno = EMFILE;
    return -1;
  }
  tmp = win32::Utf8(name.wstring());
  return fd;
}

namespace {

// 0 where path is free or a file on a disk; EISDIR for a folder and
// kNotARegularFile for a device (CON, NUL, a port) or a pipe.
int NotAFileThere(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.ok()) return 0;  // the rename says what is wrong
  return GetFileType(h.get()) == FILE_TYPE_DISK ? 0 : kNotARegularFile;
}

// Writes bytes to a held temporary file beside path, flushes it and gives it
// path's name: replacing what is there, or (replace false) only where nothing
// is. 0 or the errno; on failure the temporary file is gone.
int PutFile(const std::filesystem::path& linkOrFile, std::string_view bytes, unsigned mode, bool replace) {
  std::filesystem::path path;
  if (int err = FollowLinks(linkOrFile, path); err != 0) return err;
  // Only a file on a disk is replaced: a device name stays what it is.
  if (replace) {
    if (const int e = NotAFileThere(path); e != 0) return e;
  }
  std::filesystem::path tmp;
  int err = 0;
  Handle h(win32::CreateTempFile(path, tmp, err));
  if (!h.ok()) return err;
  auto fail = [&](int e) {
    // Deleted on close: the handle is the only one that may delete it.
    FILE_DISPOSITION_INFO gone{TRUE};
    if (h.ok() && !SetFileInformationByHandle(h.get(), FileDispositionInfo, &gone, sizeof gone)) {
      h.Close();
      DeleteFileW(tmp.c_str());
    }
    return e;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD n = 0;
    if (!WriteFile(h.get(), bytes.data() + done, chunk, &n, nullptr) || n == 0) return fail(win32::LastErrno());
    done += n;
  }
  if (!FlushFileBuffers(h.get())) return fail(win32::LastErrno());
  // Without any write permission the file is read-only, as on POSIX.
  if ((mode & 0222) == 0) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_READONLY;
    SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic);
  }
  // Renamed while it is still held, so no other program takes it for a
  // stale one in between.
  if (int e = win32::RenameOpenFile(h.get(), path, replace); e != 0) {
    if (mode & 0222) return fail(e);
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic);
    return fail(e);
  }
  // The data was flushed before the rename: a late error of close changes
  // nothing on the disk.
  h.Close();
  return 0;
}

}  // namespace

int ReplaceFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  return PutFile(path, bytes, mode, true);
}

int CreateNewFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  return PutFile(path, bytes, mode, false);
}

int RemoveStaleTempFiles(const std::filesystem::path& dir, bool (*ours)(std::string_view fileName)) {
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileW((dir / L".*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::optional<std::string> target = TempNameTarget(win32::Utf8(found.cFileName));
    if (!target || !ours(*target)) continue;
    // A file that a running program writes is open without shared deletion,
    // and the deletion fails; one whose writer was killed is closed.
    if (DeleteFileW((dir / found.cFileName).c_str())) ++removed;
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return removed;
}

FileStamp StampOf(const std::filesystem::path& path) {
  FileStamp s;
  Handle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!h.ok() || !GetFileInformationByHandle(h.get(), &info)) return s;
  s.exists = true;
  s.dev = info.dwVolumeSerialNumber;
  s.ino = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  s.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // 100-nanosecond steps since 1601.
  const unsigned long long t =
      (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
  s.mtimeSec = static_cast<long long>(t / 10000000ull);
  s.mtimeNsec = static_cast<long long>(t % 10000000ull) * 100;
  return s;
}

namespace {

// The hidden file in a folder that the programs working in it hold locked.
constexpr wchar_t kFolderLockName[] = L".zeva-lock";

bool LockByte(HANDLE h, bool exclusive) {
  OVERLAPPED at{};
  return LockFileEx(h, (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

void UnlockByte(HANDLE h) {
  OVERLAPPED at{};
  UnlockFileEx(h, 0, 1, 0, &at);
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / kFolderLockName;
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  // Every program in the folder holds the lock shared; one that cannot have
  // it alone for a moment knows that another is there.
  if (LockByte(h, true)) {
    UnlockByte(h);
  } else {
    taken_ = GetLastError() == ERROR_LOCK_VIOLATION;
  }
  // Another one holds it alone only for the moment of its own start; a lock
  // that stays held by something else is not waited for.
  for (int tries = 0; !LockByte(h, false); ++tries) {
    if (GetLastError() != ERROR_LOCK_VIOLATION || tries == 10000) {
      CloseHandle(h);
      return;
    }
    SwitchToThread();
  }
  handle_ = h;
}

FolderLock::~FolderLock() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, SourceLocation where) {
  // The move would get past a file's write protection: a read-only file, or
  // one that may not be written, is refused as writing it in place would be.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    bool writable = !(attributes & FILE_ATTRIBUTE_READONLY);
    if (writable) {
      Handle probe(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
      writable = probe.ok();
      // Held open by another program (a spreadsheet holds its table so):
      // said as that, not as write protection, which the teacher would look
      // for in vain.
      const DWORD why = writable ? 0 : GetLastError();
      if (why == ERROR_SHARING_VIOLATION || why == ERROR_LOCK_VIOLATION)
        Fail(kErrPermissionDenied, ErrnoWords(EBUSY), where);
    }
    if (!writable) Fail(kErrPermissionDenied, Utf8ToCp437("Nicht gespeichert: Datei ist schreibgeschützt"), where);
  }
  const int err = ReplaceFile(path, bytes, PrivateMode());
  // A folder that is not there is a path error when writing, not a missing file.
  if (err != 0) FailErrno(err == ENOENT ? ENOTDIR : err, Utf8ToCp437("Nicht gespeichert"), where);
}

}  // namespace zeva::base
