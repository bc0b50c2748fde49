#include "base/fileio.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/error.h"

namespace zeva {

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

int ReadWholeFile(const std::filesystem::path& path, std::string& out) {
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
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    out.append(buf, static_cast<size_t>(n));
  }
}

std::string ReadFileBytes(const std::filesystem::path& path, SourceLocation where) {
  std::string out;
  if (int err = ReadWholeFile(path, out); err != 0) FailErrno(err == EISDIR ? EACCES : err, where);
  return out;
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

int ReplaceFile(const std::filesystem::path& linkOrFile, std::string_view bytes, unsigned mode) {
  // A file beyond the size limit fails with EFBIG instead of ending the program.
  IgnoreFileSizeSignal();
  // Through a symbolic link the file it names is replaced, in its own
  // folder, and the link stays.
  std::filesystem::path path;
  if (int err = FollowLinks(linkOrFile, path); err != 0) return err;
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string base = ".";
  base.append(path.filename().string());
  base.append(".XXXXXX");
  std::string tmpl = (dir / base).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  HoldEndSignals hold;
  Fd fd(::mkstemp(name.data()));
  if (fd.get() < 0) return errno;
  auto fail = [&](int err) {
    ::close(fd.release());
    ::unlink(name.data());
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
  if (::close(fd.release()) != 0) {
    int err = errno;
    ::unlink(name.data());
    return err;
  }
  if (::rename(name.data(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(name.data());
    return err;
  }
  SyncFolder(dir);
  return 0;
}

void WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, SourceLocation where) {
  // The rename would get past a file's write protection: a file that may
  // not be written (or has no write permission at all) is refused as
  // writing it in place would be, and stays as it is.
  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (exists && S_ISREG(old.st_mode) && ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
    FailErrno(EACCES, where);
  // The new file keeps the permissions of the one it replaces.
  const int err = ReplaceFile(path, bytes, exists ? (old.st_mode & 07777) : 0644);
  // A folder that is not there is a path error when writing, not a missing file.
  if (err != 0) FailErrno(err == ENOENT ? ENOTDIR : err, where);
}

}  // namespace zeva
