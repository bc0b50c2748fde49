// Files on Windows: names in UTF-16 to the system; a file is replaced by a
// temporary file in the same folder, flushed, then moved over the old one in
// one step.
#include <windows.h>
#undef ReplaceFile  // the Win32 macro, not the function below

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "base/error.h"
#include "base/fileio.h"
#include "base/win32.h"

namespace zeva {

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

int ReadWholeFile(const std::filesystem::path& path, std::string& out) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return win32::LastErrno();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EISDIR;
  Handle h(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr));
  if (!h.ok()) return win32::LastErrno();
  // Only a file on a disk is read: not a device (CON, NUL) or a pipe.
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return kNotARegularFile;
  out.clear();
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) return win32::LastErrno();
    if (n == 0) return 0;
    out.append(buf, n);
  }
}

std::string ReadFileBytes(const std::filesystem::path& path, SourceLocation where) {
  std::string out;
  if (int err = ReadWholeFile(path, out); err != 0) FailErrno(err == EISDIR ? EACCES : err, where);
  return out;
}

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

int ReplaceFile(const std::filesystem::path& linkOrFile, std::string_view bytes, unsigned mode) {
  std::filesystem::path path;
  if (int err = FollowLinks(linkOrFile, path); err != 0) return err;
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // A fresh name beside the file: the process, a counter and the tick count
  // keep two writers apart.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path tmp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    wchar_t suffix[48];
    std::swprintf(suffix, 48, L".%lx%x%lx", GetCurrentProcessId(), counter.fetch_add(1),
                  static_cast<unsigned long>(GetTickCount64() & 0xFFFFF));
    tmp = dir / (L"." + path.filename().wstring() + suffix);
    created = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return win32::LastErrno();
  }
  if (created == INVALID_HANDLE_VALUE) return EEXIST;
  Handle h(created);
  auto fail = [&](int err) {
    if (h.ok()) h.Close();
    DeleteFileW(tmp.c_str());
    return err;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD n = 0;
    if (!WriteFile(h.get(), bytes.data() + done, chunk, &n, nullptr) || n == 0) return fail(win32::LastErrno());
    done += n;
  }
  if (!FlushFileBuffers(h.get())) return fail(win32::LastErrno());
  if (!h.Close()) return fail(win32::LastErrno());
  // Without any write permission the file is read-only, as on POSIX.
  if ((mode & 0222) == 0) SetFileAttributesW(tmp.c_str(), FILE_ATTRIBUTE_READONLY);
  if (!MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const int err = win32::LastErrno();
    SetFileAttributesW(tmp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(tmp.c_str());
    return err;
  }
  return 0;
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, SourceLocation where) {
  // The move would get past a file's write protection: a read-only file, or
  // one that may not be written, is refused as writing it in place would be.
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (attributes & FILE_ATTRIBUTE_READONLY) FailErrno(EACCES, where);
    Handle probe(CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
    if (!probe.ok()) FailErrno(EACCES, where);
  }
  const int err = ReplaceFile(path, bytes, 0644);
  // A folder that is not there is a path error when writing, not a missing file.
  if (err != 0) FailErrno(err == ENOENT ? ENOTDIR : err, where);
}

}  // namespace zeva
