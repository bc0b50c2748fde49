// SPDX-License-Identifier: GPL-3.0-or-later
// A virtual X server (Xvfb) of its own for a test, child processes with a
// given environment, and what a test reads back from the server: windows by
// name, their size and their pixels.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "every_folder.h"

extern char** environ;

namespace zeva::testing {

// The full path of a program found on PATH, empty when there is none.
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string dirs = path;
  size_t from = 0;
  while (from <= dirs.size()) {
    size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    const std::string dir = to > from ? dirs.substr(from, to - from) : ".";
    const std::string full = dir + "/" + name;
    std::error_code ec;
    if (::access(full.c_str(), X_OK) == 0 && !std::filesystem::is_directory(full, ec)) return full;
    from = to + 1;
  }
  return {};
}

// A child process: a program with arguments, the environment of the test
// with some variables set or removed (an empty value removes one), its
// standard input from /dev/null and its output into a log file.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { Kill(); }

  // Starts program (a full path). keepFd stays open in the child. False when
  // fork fails; a program that cannot be run ends with status 127.
  bool Start(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& cwd,
             const std::map<std::string, std::string>& env, const std::filesystem::path& log, int keepFd = -1) {
    // Everything the child needs is made before fork: it then only calls
    // what is safe between fork and exec.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (!env.contains(name)) envStore.push_back(entry);
    }
    for (const auto& [name, value] : env) {
      if (!value.empty()) envStore.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string dir = cwd.string();
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) {
      if (in >= 0) ::close(in);
      if (out >= 0) ::close(out);
      return false;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
      if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in);
    ::close(out);
    exited_ = false;
    return pid_ > 0;
  }

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // True while the process has not ended.
  bool Running() {
    if (pid_ <= 0 || exited_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = status;
      return false;
    }
    return true;
  }

  // Waits up to ms for the end: the exit status, 128 + the signal that ended
  // it, or nothing when it still runs.
  std::optional<int> Wait(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Running()) {
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ExitStatus();
  }

  // The status of an ended process, as Wait gives it. (Not named Status:
  // Xlib defines that as a macro.)
  std::optional<int> ExitStatus() const {
    if (!exited_) return std::nullopt;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  }

  // Asks the process to end (SIGTERM), then forces it after a while.
  void Stop(int graceMs = 3000) {
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
    if (!Wait(graceMs)) Kill();
  }

  void Kill() {
    if (!Running()) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    status_ = status;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};

// An Xvfb server on a display number it picks itself (-displayfd), so tests
// running side by side never meet.
class Xvfb {
 public:
  // Starts a server with one screen of w x h pixels at 24 bits. On failure
  // returns false and error() says why.
  bool Start(const std::string& program, int w, int h, const std::filesystem::path& log) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return Fail("pipe failed");
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
    const bool forked = server_.Start(
        program, {"-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        std::filesystem::temp_directory_path(), {}, log, fds[1]);
    ::close(fds[1]);
    if (!forked) {
      ::close(fds[0]);
      return Fail("fork failed");
    }
    // The server writes its display number and a newline once it accepts
    // connections.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos) {
      const int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      struct pollfd p{fds[0], POLLIN, 0};
      if (left <= 0 || ::poll(&p, 1, left) <= 0) {
        ::close(fds[0]);
        return Fail("Xvfb gave no display number in time");
      }
      char buf[32];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) {
        ::close(fds[0]);
        return Fail("Xvfb ended before it was ready");
      }
      number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    display_ = ":" + number.substr(0, number.find('\n'));
    return true;
  }

  void Stop() { server_.Stop(); }
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    server_.Kill();
    return false;
  }
  Child server_;
  std::string display_;
  std::string error_;
};

// An RGB picture read back from a window: 0xRRGGBB, row by row.
struct WindowPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
};

// A connection to an X server for looking at its windows.
class XClient {
 public:
  explicit XClient(const std::string& display) {
    // A window can vanish between finding and reading it; such errors must
    // not end the test process (Xlib's own handler exits).
    ::XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    dpy_ = ::XOpenDisplay(display.c_str());
  }
  ~XClient() {
    if (dpy_) ::XCloseDisplay(dpy_);
  }
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  bool connected() const { return dpy_ != nullptr; }

  // The first mapped window named name (WM_NAME), or 0.
  ::Window FindByName(const std::string& name) { return Find(DefaultRootWindow(dpy_), name); }

  // The window's size in pixels; false when the window is gone.
  bool Size(::Window w, int& width, int& height) {
    XWindowAttributes a{};
    if (!::XGetWindowAttributes(dpy_, w, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
  }

  // The window's pixels as the server holds them; false when it cannot be
  // read (gone or unmapped).
  bool Grab(::Window w, WindowPicture& pic) {
    int width = 0, height = 0;
    if (!Size(w, width, height)) return false;
    XImage* img = ::XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                              ZPixmap);
    if (!img) return false;
    pic.width = width;
    pic.height = height;
    pic.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const int rs = Shift(img->red_mask), gs = Shift(img->green_mask), bs = Shift(img->blue_mask);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long p = XGetPixel(img, x, y);
        const uint32_t r = static_cast<uint32_t>((p & img->red_mask) >> rs) & 0xFF;
        const uint32_t g = static_cast<uint32_t>((p & img->green_mask) >> gs) & 0xFF;
        const uint32_t b = static_cast<uint32_t>((p & img->blue_mask) >> bs) & 0xFF;
        pic.rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = r << 16 | g << 8 | b;
      }
    }
    XDestroyImage(img);
    return true;
  }

  // Gives the window the keyboard, as a window manager does on a click.
  void Focus(::Window w) {
    ::XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    ::XSync(dpy_, False);
  }

  // Puts each pair of keysyms (without and with Shift) on a key that has
  // none, as a keyboard layout with those keys has them. Clients that connect
  // later see the keys from the start. False when there are too few free keys.
  bool AddKeys(const std::vector<std::pair<KeySym, KeySym>>& keys) {
    int minCode = 0, maxCode = 0;
    ::XDisplayKeycodes(dpy_, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = ::XGetKeyboardMapping(dpy_, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    if (!map) return false;
    std::vector<int> free;
    for (int code = minCode; code <= maxCode; ++code) {
      bool empty = true;
      for (int i = 0; i < perCode; ++i) empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
      if (empty) free.push_back(code);
    }
    ::XFree(map);
    if (free.size() < keys.size()) return false;
    for (size_t i = 0; i < keys.size(); ++i) {
      KeySym syms[2] = {keys[i].first, keys[i].second};
      ::XChangeKeyboardMapping(dpy_, free[i], 2, syms, 1);
    }
    ::XSync(dpy_, False);
    return true;
  }

  // The request a window manager sends when the user closes the window.
  void SendDelete(::Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = ::XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(::XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    ::XSendEvent(dpy_, w, False, NoEventMask, &e);
    ::XSync(dpy_, False);
  }

  // True when the window takes part in WM_DELETE_WINDOW, so a window manager
  // would send the request rather than kill the client.
  bool TakesDelete(::Window w) {
    Atom* protocols = nullptr;
    int n = 0;
    if (!::XGetWMProtocols(dpy_, w, &protocols, &n)) return false;
    const Atom del = ::XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    bool found = false;
    for (int i = 0; i < n; ++i) found = found || protocols[i] == del;
    ::XFree(protocols);
    return found;
  }

 private:
  static int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++s;
    }
    return s;
  }

  ::Window Find(::Window w, const std::string& name) {
    char* wmName = nullptr;
    if (::XFetchName(dpy_, w, &wmName) && wmName) {
      const bool same = name == wmName;
      ::XFree(wmName);
      XWindowAttributes a{};
      if (same && ::XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable) return w;
    }
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned n = 0;
    if (!::XQueryTree(dpy_, w, &root, &parent, &children, &n)) return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = Find(children[i], name);
    if (children) ::XFree(children);
    return found;
  }

  Display* dpy_ = nullptr;
};

}  // namespace zeva::testing
