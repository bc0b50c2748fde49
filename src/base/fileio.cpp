// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/fileio.h"
#include "base/file_read.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/cp437.h"
#include "base/error.h"
#include "base/temp_name.h"

namespace zeva::base {

namespace {

// Closes a descriptor on every path.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace

// Reads a regular file whole; EFBIG, before anything is read, when it holds
// more than limit bytes.
int ReadFileUpTo(const std::filesystem::path& path, std::string& out, size_t limit) {
  // Opened without waiting: a FIFO in the file's place would block open()
  // until some writer came. Only a regular file is read.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return errno;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return kNotARegularFile;
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  if (static_cast<unsigned long long>(st.st_size) > limit) return EFBIG;
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    // A file that grows while it is read is held to the same limit.
    if (out.size() + static_cast<size_t>(n) > limit) return EFBIG;
    out.append(buf, static_cast<size_t>(n));
  }
}

unsigned PrivateMode() {
  // The umask can only be read by setting it; it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return kPrivateMode & ~static_cast<unsigned>(mask);
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

int FollowLinks(const std::filesystem::path& path, std::filesystem::path& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (hops == 40) return ELOOP;
    std::error_code ec;
    std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return ec.value();
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
}

namespace {

// The signals that end the program from outside are held back while a file
// is replaced, so that an end never leaves the temporary file behind: they
// take effect once the new file is in place (or the attempt is undone).
class HoldEndSignals {
 public:
  HoldEndSignals() {
    sigset_t hold;
    sigemptyset(&hold);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&hold, sig);
    ::pthread_sigmask(SIG_BLOCK, &hold, &old_);
  }
  ~HoldEndSignals() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  HoldEndSignals(const HoldEndSignals&) = delete;
  HoldEndSignals& operator=(const HoldEndSignals&) = delete;

 private:
  sigset_t old_{};
};

// Flushes a folder's entries, so that a rename survives a power cut. A
// folder that cannot be flushed (some file systems refuse it) changes
// nothing: the new file is in place already.
void SyncFolder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  [[maybe_unused]] int ignored = ::fsync(fd);
  ::close(fd);
}

}  // namespace

int OpenTempFile(const std::filesystem::path& path, std::string& tmp) {
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  const std::string tmpl = (dir / (TempNamePrefix(path.filename().string()) + std::string(kTempNameRandom, 'X'))).string();
  for (;;) {
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Locked before anything is written. A program that starts in this very
    // moment may have taken the new file for a stale one and removed it: then
    // the name is gone (no link left) and another one is made.
    struct stat st {};
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    tmp.assign(name.data());
    return fd;
  }
}

namespace {

// 0 where path is free or a regular file; EISDIR for a folder and
// kNotARegularFile for anything else in its place.
int NotAFileThere(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
}

// Writes bytes to a locked temporary file beside path, flushes it and puts it
// in path's place: replacing what is there, or (replace false) only where
// nothing is. 0 or the errno; on failure the temporary file is gone.
int PutFile(const std::filesystem::path& linkOrFile, std::string_view bytes, unsigned mode, bool replace) {
  // A file beyond the size limit fails with EFBIG instead of ending the program.
  IgnoreFileSizeSignal();
  // Through a symbolic link the file it names is replaced, in its own
  // folder, and the link stays.
  std::filesystem::path path;
  if (int err = FollowLinks(linkOrFile, path); err != 0) return err;
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  // Only a regular file is replaced: a device or a FIFO would be swapped for
  // a file of the same name.
  if (replace) {
    if (const int err = NotAFileThere(path); err != 0) return err;
  }
  HoldEndSignals hold;
  std::string name;
  // The lock on the temporary file is held until it has its name.
  Fd fd(OpenTempFile(path, name));
  if (fd.get() < 0) return errno;
  auto fail = [&](int err) {
    ::unlink(name.c_str());
    return err;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  if (::fchmod(fd.get(), static_cast<mode_t>(mode)) != 0) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (replace) {
    // Looked at again: something else may have come in its place meanwhile.
    if (const int err = NotAFileThere(path); err != 0) return fail(err);
    if (::rename(name.c_str(), path.c_str()) != 0) return fail(errno);
  } else {
    // A hard link never replaces; where the file system has none, a rename
    // onto a name that was free a moment ago.
    if (::link(name.c_str(), path.c_str()) != 0) {
      const int err = errno;
      if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP && err != ENOSYS) return fail(err);
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0) return fail(EEXIST);
      if (::rename(name.c_str(), path.c_str()) != 0) return fail(errno);
    } else {
      ::unlink(name.c_str());
    }
  }
  // The data was flushed before the rename: a late error of close changes
  // nothing on the disk.
  ::close(fd.release());
  SyncFolder(dir);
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
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::optional<std::string> target = TempNameTarget(e->d_name);
    if (!target || !ours(*target)) continue;
    const std::filesystem::path path = dir / e->d_name;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) continue;
    struct stat held {}, named {};
    if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    // A file that a running program writes is locked; one whose writer was
    // killed is not any more.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    // Still the same file under that name (not renamed into place meanwhile).
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

FileStamp StampOf(const std::filesystem::path& path) {
  FileStamp s;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = static_cast<unsigned long long>(st.st_size);
  s.mtimeSec = st.st_mtim.tv_sec;
  s.mtimeNsec = st.st_mtim.tv_nsec;
  return s;
}

FolderLock::FolderLock(const std::filesystem::path& dir) {
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  // Every program in the folder holds it shared; one that cannot have it
  // alone for a moment knows that another is there.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) taken_ = errno == EWOULDBLOCK;
  // Another one holds it alone only for the moment of its own start; a lock
  // that stays held by something else is not waited for.
  for (int tries = 0; ::flock(fd_, LOCK_SH | LOCK_NB) != 0; ++tries) {
    if (errno != EWOULDBLOCK || tries == 10000) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    ::sched_yield();
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, SourceLocation where) {
  // The rename would get past a file's write protection: a file that may
  // not be written (or has no write permission at all) is refused as
  // writing it in place would be, and stays as it is.
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISREG(old.st_mode) && ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
    Fail(kErrPermissionDenied, Utf8ToCp437("Nicht gespeichert: Datei ist schreibgeschützt"), where);
  // The new file keeps the permissions of the one it replaces.
  const int err = ReplaceFile(path, bytes, exists ? (old.st_mode & 07777) : PrivateMode());
  // A folder that is not there is a path error when writing, not a missing file.
  if (err != 0) FailErrno(err == ENOENT ? ENOTDIR : err, Utf8ToCp437("Nicht gespeichert"), where);
}

}  // namespace zeva::base
