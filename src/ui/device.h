// SPDX-License-Identifier: GPL-3.0-or-later
// A device presents the virtual screen and delivers input.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "ui/layer.h"
#include "ui/screen.h"

namespace zeva::ui {

struct Event {
  enum class Kind { Key, MouseDown, MouseDrag, MouseUp };
  Kind kind = Kind::Key;
  uint16_t key = 0;  // PC key code (scan code * 256 + character) for Kind::Key
  int row = 0;       // 1-based cell position for mouse events
  int col = 0;

  static Event Key(uint16_t code) { return Event{Kind::Key, code, 0, 0}; }
  static Event Down(int row, int col) { return Event{Kind::MouseDown, 0, row, col}; }
  static Event Drag(int row, int col) { return Event{Kind::MouseDrag, 0, row, col}; }
  static Event Up(int row, int col) { return Event{Kind::MouseUp, 0, row, col}; }
  bool operator==(const Event&) const = default;
};

class Device {
 public:
  virtual ~Device() = default;
  // Shows the screen as it is now.
  virtual void Present(const Screen& screen) = 0;
  // Waits for the next input event.
  virtual Event WaitEvent() = 0;
  // The bell.
  virtual void Beep() = 0;
  // Waits ms milliseconds; keys typed meanwhile stay for WaitEvent.
  virtual void Pause(int /*ms*/) {}
  // True when an event is waiting, so WaitEvent returns at once.
  virtual bool EventWaiting() { return false; }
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
  Event WaitEvent() override {
    if (next_ >= script_.size()) throw ScriptEnd{};
    const size_t at = next_++;
    for (const Stop& stop : stops_) {
      if (stop.at != at) continue;
      if (stop.signal == 0) throw CloseRequest{};
      throw EndSignal(stop.signal);
    }
    return script_[at];
  }
  void Beep() override { ++beeps_; }
  // Tests never sleep: a pause is only counted.
  void Pause(int /*ms*/) override { ++pauses_; }

  void Push(Event e) { script_.push_back(e); }
  void PushKeys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) script_.push_back(Event::Key(k));
  }
  // At this point of the script the user closes the window.
  void PushClose() { PushStop(0); }
  // At this point of the script the program receives the signal sig.
  void PushSignal(int sig) { PushStop(sig); }
  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  int pauses() const { return pauses_; }
  size_t remaining() const { return script_.size() - next_; }
  const Screen& presented() const { return last_; }

 private:
  struct Stop {
    size_t at;
    int signal;  // 0: the close button
  };
  void PushStop(int signal) {
    stops_.push_back(Stop{script_.size(), signal});
    script_.push_back(Event{});
  }

  std::vector<Event> script_;
  std::vector<Stop> stops_;
  size_t next_ = 0;
  int beeps_ = 0;
  int presents_ = 0;
  int pauses_ = 0;
  Screen last_;
};

}  // namespace zeva::ui
