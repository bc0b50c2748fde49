// SPDX-License-Identifier: GPL-3.0-or-later
// A device presents the virtual screen and delivers input.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <algorithm>
#include <optional>
#include <vector>

#include "ui/layer.h"
#include "ui/screen.h"

namespace zeva::ui {

struct Event {
  // Resize: the device's room changed while a screen follows it (see
  // Device::FollowRoom); row and col hold the new room.
  enum class Kind { Key, MouseDown, MouseDrag, MouseUp, Resize };
  Kind kind = Kind::Key;
  uint16_t key = 0;  // PC key code (scan code * 256 + character) for Kind::Key
  int row = 0;       // 1-based cell position for mouse events
  int col = 0;

  static Event Key(uint16_t code) { return Event{Kind::Key, code, 0, 0}; }
  static Event Down(int row, int col) { return Event{Kind::MouseDown, 0, row, col}; }
  static Event Drag(int row, int col) { return Event{Kind::MouseDrag, 0, row, col}; }
  static Event Up(int row, int col) { return Event{Kind::MouseUp, 0, row, col}; }
  static Event Resize(int rows, int cols) { return Event{Kind::Resize, 0, rows, cols}; }
  bool operator==(const Event&) const = default;
};

// The text cells a device can show at once.
struct Room {
  int rows = Screen::kRows;
  int cols = Screen::kCols;
  bool operator==(const Room&) const = default;
};

class Device {
 public:
  virtual ~Device() = default;
  // Shows the screen as it is now.
  virtual void Present(const Screen& screen) = 0;
  // Waits for the next input event.
  virtual Event WaitEvent() = 0;
  // The same, but nothing when no input came for ms milliseconds (the idle
  // lock). A device that cannot tell waits as WaitEvent does.
  virtual std::optional<Event> WaitEventFor(int /*ms*/) { return WaitEvent(); }
  // The bell.
  virtual void Beep() = 0;
  // Waits ms milliseconds; keys typed meanwhile stay for WaitEvent.
  virtual void Pause(int /*ms*/) {}
  // True when an event is waiting, so WaitEvent returns at once.
  virtual bool EventWaiting() { return false; }
  // The text cells the device can show at once now: a terminal's size, the
  // cells a window holds at its scale. A device of a fixed size shows 80 x 25.
  virtual Room CurrentRoom() { return Room{}; }
  // While on, a change of the room comes from WaitEvent as a Resize event
  // (for a screen that takes the device's room); while off no such event
  // comes.
  virtual void FollowRoom(bool on) { following_ = on; }
  bool followsRoom() const { return following_; }

  // What the program must have done before the system may end it. A device
  // whose system ends the program without waiting for it to unwind (Windows
  // at the end of the session) runs it itself, once, before it lets the
  // system go on. Empty: nothing.
  void SetEndHook(std::function<void()> hook) { endHook_ = std::move(hook); }

 protected:
  // Runs the end hook, once. It runs where no exception may pass (a window
  // procedure), so one it lets through is dropped.
  void RunEndHook() noexcept {
    std::function<void()> hook = std::move(endHook_);
    endHook_ = nullptr;
    try {
      if (hook) hook();
    } catch (...) {
    }
  }

 private:
  bool following_ = false;
  std::function<void()> endHook_;
};

// Gives a device an end hook for as long as it lives.
class ScopedEndHook {
 public:
  ScopedEndHook(Device& device, std::function<void()> hook) : device_(device) { device_.SetEndHook(std::move(hook)); }
  ~ScopedEndHook() { device_.SetEndHook(nullptr); }
  ScopedEndHook(const ScopedEndHook&) = delete;
  ScopedEndHook& operator=(const ScopedEndHook&) = delete;

 private:
  Device& device_;
};

// Thrown by a device when no more input can come: the terminal went away or
// the window was closed. The program ends as by its own menu.
struct DeviceClosed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown by a device whose user asked to end the program (the window's close
// button) while the device still works: the program may still ask.
struct CloseRequest : DeviceClosed {
  CloseRequest() : DeviceClosed("close requested") {}
};

// Thrown by a device when the program was told to end by a signal (SIGTERM,
// SIGHUP) that the device holds back; the program ends after the rescue by
// raising the signal again.
struct EndSignal : DeviceClosed {
  explicit EndSignal(int sig) : DeviceClosed("ended by a signal"), signal(sig) {}
  int signal;
};

// Thrown by the headless device when its script is used up.
struct ScriptEnd {};

// A device for tests and tools: input is a script of events, output is kept.
class HeadlessDevice : public Device {
 public:
  HeadlessDevice() = default;
  explicit HeadlessDevice(std::vector<Event> script) : script_(std::move(script)) {}

  void Present(const Screen& screen) override {
    last_ = screen;
    ++presents_;
  }
  // A Resize event of the script changes the room; it reaches the program
  // only while a screen follows the room.
  Event WaitEvent() override {
    for (;;) {
      if (next_ >= script_.size()) throw ScriptEnd{};
      const size_t at = next_++;
      if (std::find(idles_.begin(), idles_.end(), at) != idles_.end()) continue;
      for (const Stop& stop : stops_) {
        if (stop.at != at) continue;
        if (stop.signal == 0) throw CloseRequest{};
        if (stop.signal == kSessionEnded || stop.signal == kSessionKilled) {
          RunEndHook();
          if (stop.signal == kSessionKilled) throw ScriptEnd{};
          throw DeviceClosed("the session ended");
        }
        throw EndSignal(stop.signal);
      }
      const Event e = script_[at];
      if (e.kind != Event::Kind::Resize) return e;
      room_ = Room{e.row, e.col};
      if (followsRoom()) return e;
    }
  }
  // An idle mark of the script is the time without input running out.
  std::optional<Event> WaitEventFor(int /*ms*/) override {
    if (next_ < script_.size() && std::find(idles_.begin(), idles_.end(), next_) != idles_.end()) {
      ++next_;
      return std::nullopt;
    }
    return WaitEvent();
  }
  Room CurrentRoom() override { return room_; }
  // The room from now on (a script's Resize event changes it later).
  void SetRoom(int rows, int cols) { room_ = Room{rows, cols}; }
  void Beep() override { ++beeps_; }
  // Tests never sleep: a pause is only counted.
  void Pause(int /*ms*/) override { ++pauses_; }

  void Push(Event e) { script_.push_back(e); }
  void PushKeys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) script_.push_back(Event::Key(k));
  }
  // At this point of the script the user closes the window.
  void PushClose() { PushStop(0); }
  // At this point of the script the user leaves the program alone long
  // enough for the idle lock.
  void PushIdle() {
    idles_.push_back(script_.size());
    script_.push_back(Event{});
  }
  // At this point of the script the program receives the signal sig.
  void PushSignal(int sig) { PushStop(sig); }
  // At this point of the script the system ends the session: the end hook
  // runs, then the device is closed, or, with killed, the process is ended
  // as Windows may end it once the hook has run: ScriptEnd, which nothing
  // of the program catches.
  void PushEndOfSession(bool killed) { PushStop(killed ? kSessionKilled : kSessionEnded); }
  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  int pauses() const { return pauses_; }
  size_t remaining() const { return script_.size() - next_; }
  const Screen& presented() const { return last_; }

 private:
  static constexpr int kSessionEnded = -1;
  static constexpr int kSessionKilled = -2;
  struct Stop {
    size_t at;
    int signal;  // 0: the close button; kSessionEnded, kSessionKilled: the end of the session
  };
  void PushStop(int signal) {
    stops_.push_back(Stop{script_.size(), signal});
    script_.push_back(Event{});
  }

  std::vector<Event> script_;
  std::vector<Stop> stops_;
  std::vector<size_t> idles_;
  size_t next_ = 0;
  int beeps_ = 0;
  int presents_ = 0;
  int pauses_ = 0;
  Room room_;
  Screen last_;
};

}  // namespace zeva::ui
