// SPDX-License-Identifier: GPL-3.0-or-later
// The built program in its desktop window on a virtual X server of the
// test's own (Xvfb): keys and clicks go in through the X keyboard and pointer
// (xdotool), the window's pixels are read back from the server and must be
// those of the headless screen after the same events, scaled by the window's
// whole-number scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "every_folder.h"
#include "base/path_text.h"
#include "harness.h"

#if defined(ZEVA_HAVE_X11)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "base/age.h"
#include "base/cp437.h"
#include "base/secret.h"
#include "base/fileio.h"
#include "eval_fixture.h"
#include "files/exam_file.h"
#include "shell/shell.h"
#include "store/exam_file_format.h"
#include "ui/keys.h"
#include "ui/png.h"
#include "ui/render.h"
#include "xserver.h"
#ifdef ZEVA_WINDOWS_BIN
#include "wine_prefix.h"
#endif

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::WindowPicture;
using ui::Event;

// How long the window may take to show what is expected: a guard against a
// hang, ended as soon as the window shows it. Generous: the tests' zeva is a
// sanitizer build, under Wine too, and a machine busy with other builds may
// leave it without time for many seconds.
constexpr int kShowMs = 60000;

const fs::path kSettings = fs::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT";
const fs::path kTestFile = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq";

// One thing the user does at the window, and the events the headless device
// gets for it.
struct Input {
  enum class Kind { Keys, Text, Click, Drag };
  Kind kind = Kind::Keys;
  std::string x;       // xdotool key names, blank-separated (Keys), or the text (Text)
  int fx = 0, fy = 0;  // the frame pixel clicked at (Click), or where a drag starts
  std::vector<Event> events;
  int tx = 0, ty = 0;  // the frame pixel where a drag ends
};

Input Key(const std::string& xnames, std::vector<uint16_t> codes) {
  Input in{Input::Kind::Keys, xnames, 0, 0, {}};
  for (uint16_t c : codes) in.events.push_back(Event::Key(c));
  return in;
}
Input Key(const std::string& xname, uint16_t code) { return Key(xname, std::vector<uint16_t>{code}); }

// Alt with a letter: the letter key's scan code alone, as on the PC.
Input Alt(char letter) {
  const auto code = static_cast<uint16_t>(ui::KeyScan(ui::KeyOfChar(static_cast<uint8_t>(letter))) << 8);
  return Key(std::string("alt+") + letter, code);
}

Input Typed(const std::string& utf8) {
  Input in{Input::Kind::Text, utf8, 0, 0, {}};
  for (char c : Utf8ToCp437(utf8)) in.events.push_back(Event::Key(ui::KeyOfChar(static_cast<uint8_t>(c))));
  return in;
}

// A left click at a frame pixel with the events it should make.
Input ClickAt(int fx, int fy, std::vector<Event> events) { return Input{Input::Kind::Click, "", fx, fy, events}; }

// A left click in the middle of a text cell.
Input Click(int row, int col) {
  return ClickAt((col - 1) * 8 + 4, ui::kTextTop + (row - 1) * 16 + 8, {Event::Down(row, col), Event::Up(row, col)});
}

// The middle of a text cell as a frame pixel.
int CellX(int col) { return (col - 1) * 8 + 4; }
int CellY(int row) { return ui::kTextTop + (row - 1) * 16 + 8; }

// The left button pressed on one cell, the mouse moved by way of another to
// the frame pixel (tx, ty), released there; events the cells it should make.
Input DragTo(int row, int col, int viaRow, int viaCol, int tx, int ty, std::vector<Event> events) {
  Input in{Input::Kind::Drag, "", CellX(col), CellY(row), std::move(events)};
  in.x = std::to_string(CellX(viaCol)) + " " + std::to_string(CellY(viaRow));
  in.tx = tx;
  in.ty = ty;
  return in;
}

// Inputs, then what the window should show: the headless screen after all
// inputs so far.
struct Step {
  std::string what;
  std::vector<Input> inputs;
};

// The files the program finds in its folder.
using Files = std::function<void(const fs::path&)>;

void SettingsOnly(const fs::path& dir) { fs::copy_file(kSettings, dir / "NUTZER40.DAT"); }
void SettingsAndTest(const fs::path& dir) {
  SettingsOnly(dir);
  fs::copy_file(kTestFile, dir / "MATHE.SEQ");
}

// The ways to the grade distribution: the test file read in through
// Dateiverwaltung, then "1) Noten" of Auswertung.
const std::vector<Step> kToTheChooser = {
    {"Alt+D opens Dateiverwaltung", {Alt('d')}},
    {"Enter on Einlesen shows the chooser", {Key("Return", ui::kKeyEnter)}},
};
const std::vector<Step> kToTheGrades = {
    kToTheChooser[0],
    kToTheChooser[1],
    {"Enter reads MATHE.SEQ", {Key("Return", ui::kKeyEnter)}},
    {"Alt+A opens Auswertung", {Alt('a')}},
    {"Enter on 1) Noten shows the grade distribution", {Key("Return", ui::kKeyEnter)}},
};
const std::vector<Step> kToTheForm = {
    {"Enter on Grundgrößen opens its form", {Key("Return", ui::kKeyEnter)}},
    {"a name with umlauts", {Typed("Müller ß")}},
};

std::string Hex(uint32_t rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
  return buf;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// How a window picture differs from a frame scaled by k.
struct Difference {
  long pixels = 0;
  int x = -1, y = -1;  // the first differing window pixel
};

Difference Compare(const WindowPicture& win, const ui::Picture& frame, int k) {
  Difference d;
  for (int y = 0; y < win.height; ++y) {
    const uint32_t* want = frame.rgb.data() + static_cast<size_t>(y / k) * static_cast<size_t>(frame.width);
    const uint32_t* got = win.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(win.width);
    for (int x = 0; x < win.width; ++x) {
      if (got[x] != want[x / k]) {
        if (d.pixels++ == 0) {
          d.x = x;
          d.y = y;
        }
      }
    }
  }
  return d;
}

// The frame scaled by k, nearest neighbour: what the window should hold.
std::vector<uint32_t> Scaled(const ui::Picture& frame, int k) {
  std::vector<uint32_t> out(static_cast<size_t>(frame.width * k) * static_cast<size_t>(frame.height * k));
  for (int y = 0; y < frame.height * k; ++y)
    for (int x = 0; x < frame.width * k; ++x)
      out[static_cast<size_t>(y) * static_cast<size_t>(frame.width * k) + static_cast<size_t>(x)] =
          frame.rgb[static_cast<size_t>(y / k) * static_cast<size_t>(frame.width) + static_cast<size_t>(x / k)];
  return out;
}

// The frames a screen can show: one, or one for each blink phase.
std::vector<ui::Picture> FramesOf(const ui::Screen& s) {
  std::vector<ui::BlinkPhase> phases{ui::BlinkPhase{}};
  if (ui::DependsOnPhase(s)) phases = {{true, true}, {true, false}, {false, true}, {false, false}};
  std::vector<ui::Picture> frames(phases.size());
  for (size_t i = 0; i < phases.size(); ++i) ui::RenderFrame(s, phases[i], frames[i]);
  return frames;
}

std::string LogOf(const fs::path& p) {
  std::error_code ec;
  if (!fs::exists(p, ec)) return "(no log)";
  std::string text = ReadFileBytes(p);
  if (text.size() > 4000) text = "..." + text.substr(text.size() - 4000);
  return text.empty() ? "(empty log)" : text;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string missing;
    xvfbPath_ = testing::FindOnPath("Xvfb");
    xdotoolPath_ = testing::FindOnPath("xdotool");
    if (xvfbPath_.empty()) missing = "Xvfb is not on PATH (Debian package xvfb)";
    else if (xdotoolPath_.empty()) missing = "xdotool is not on PATH (Debian package xdotool)";
    if (!missing.empty()) {
      if (testing::WindowRequired()) FAIL() << missing << "; ZEVA_REQUIRE_WINDOW=1 wants the window tested";
      GTEST_SKIP() << missing;
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    out_ = fs::temp_directory_path() / ("zeva-window-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(out_);
    fs::create_directories(out_);
  }

  void TearDown() override {
    zeva_.Kill();
    x_.reset();
    xvfb_.Stop();
    // What a failure leaves to look at stays; else nothing remains.
    if (!out_.empty() && !HasFailure()) {
      std::error_code ec;
      fs::remove_all(out_, ec);
    }
  }

  // An X server with one screen of w x h, then ZEVA in its window.
  void Start(const Files& files, int w = 1280, int h = 1024) {
    files_ = files;
    ASSERT_TRUE(xvfb_.Start(xvfbPath_, w, h, out_ / "xvfb.log")) << xvfb_.error() << "\n" << LogOf(out_ / "xvfb.log");
    x_ = std::make_unique<testing::XClient>(xvfb_.display());
    ASSERT_TRUE(x_->connected()) << "cannot connect to " << xvfb_.display();
    // The server's keyboard is a US one; the German letters go on free keys,
    // with their capitals on Shift as on a German keyboard, so xdotool types
    // them with the keys they have rather than by remapping a key each time.
    ASSERT_TRUE(x_->AddKeys({{XK_adiaeresis, XK_Adiaeresis},
                             {XK_odiaeresis, XK_Odiaeresis},
                             {XK_udiaeresis, XK_Udiaeresis},
                             {XK_ssharp, XK_question}}))
        << "no free keys for the umlauts";

    files_(work_.path());
    // In the sanitizer build the leak check at exit would report what the
    // system's libraries under SDL keep (D-Bus, the GL driver it unloads) and
    // turn the exit status to 1. Address errors still end the program;
    // ZEVA's own code is leak-checked by the in-process tests.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
    ASSERT_TRUE(zeva_.Start(program_, programArgs_, work_.path(),
                            {{"DISPLAY", xvfb_.display()},
                             {"ASAN_OPTIONS", asanOptions},
                             {"SDL_AUDIODRIVER", "dummy"},
                             {"SDL_VIDEODRIVER", "x11"},
                             {"WAYLAND_DISPLAY", ""}},
                            out_ / "zeva.log"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShowMs);
    while ((window_ = x_->FindByName("ZEVA")) == 0) {
      ASSERT_TRUE(zeva_.Running()) << "zeva ended with status " << zeva_.ExitStatus().value_or(-1)
                                   << " before its window showed:\n"
                                   << LogOf(out_ / "zeva.log");
      ASSERT_LT(std::chrono::steady_clock::now(), end)
          << "no window named ZEVA on " << xvfb_.display() << " within " << kShowMs << " ms:\n"
          << LogOf(out_ / "zeva.log");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // SDL may make the window anew for its renderer, so the window to use is
    // the one that shows the title screen (ExpectShows finds it again by its
    // name); only that one gets the keyboard, which without a window manager
    // nothing hands over.
    ASSERT_NO_FATAL_FAILURE(ExpectShows("the start"));
    x_->Focus(window_);
  }

  // Runs xdotool on the test's display.
  void Xdotool(std::vector<std::string> args) {
    Child tool;
    ASSERT_TRUE(tool.Start(xdotoolPath_, args, work_.path(), {{"DISPLAY", xvfb_.display()}}, out_ / "xdotool.log"));
    const std::optional<int> status = tool.Wait(kShowMs);
    ASSERT_TRUE(status.has_value()) << "xdotool did not end";
    std::string line;
    for (const std::string& a : args) line += " " + a;
    ASSERT_EQ(*status, 0) << "xdotool" << line << ":\n" << LogOf(out_ / "xdotool.log");
  }

  // The window's inside made width x height, as a user drags its frame; with
  // toTopLeft moved to the display's top left first. Without a window
  // manager the X window is resized directly.
  virtual void Resize(int width, int height, bool toTopLeft) {
    if (toTopLeft) {
      ASSERT_NO_FATAL_FAILURE(Xdotool({"windowmove", "--sync", std::to_string(window_), "0", "0"}));
    }
    ASSERT_NO_FATAL_FAILURE(Xdotool({"windowsize", std::to_string(window_), std::to_string(width), std::to_string(height)}));
  }

  void Do(const Input& in) {
    switch (in.kind) {
      case Input::Kind::Keys: {
        std::vector<std::string> args{"key"};
        std::istringstream names(in.x);
        for (std::string n; names >> n;) args.push_back(n);
        Xdotool(args);
        break;
      }
      case Input::Kind::Text:
        Xdotool({"type", in.x});
        break;
      case Input::Kind::Click: {
        // The middle of the frame pixel's k x k block.
        const int x = in.fx * scale_ + scale_ / 2;
        const int y = in.fy * scale_ + scale_ / 2;
        Xdotool({"mousemove", "--window", std::to_string(window_), "--sync", std::to_string(x), std::to_string(y),
                 "click", "1"});
        break;
      }
      case Input::Kind::Drag: {
        std::istringstream via(in.x);
        int vx = 0, vy = 0;
        via >> vx >> vy;
        const auto at = [&](int fx, int fy) {
          // No --sync: the server takes the moves in order anyway, and a
          // sync on a position the pointer already has would wait forever.
          return std::vector<std::string>{"mousemove", "--window", std::to_string(window_),
                                          std::to_string(fx * scale_ + scale_ / 2),
                                          std::to_string(fy * scale_ + scale_ / 2)};
        };
        std::vector<std::string> args = at(in.fx, in.fy);
        args.insert(args.end(), {"mousedown", "1"});
        for (const auto& part : {at(vx, vy), at(in.tx, in.ty)}) args.insert(args.end(), part.begin(), part.end());
        args.insert(args.end(), {"mouseup", "1"});
        Xdotool(args);
        break;
      }
    }
    events_.insert(events_.end(), in.events.begin(), in.events.end());
  }

  // The headless screen after all events so far, from the same files.
  void Headless(ui::Screen& out) {
    testing::Harness h;
    files_(h.tmp.path());
    if (printsToFile_) h.z.SetPrinter(std::make_unique<printer::FilePrinter>(h.tmp.path()));
    if (room_) h.dev.SetRoom(room_->rows, room_->cols);
    for (size_t i = 0; i <= events_.size(); ++i) {
      for (size_t at : idles_)
        if (at == i) h.dev.PushIdle();
      if (i < events_.size()) h.dev.Push(events_[i]);
    }
    // A program started on a test file works in the file's folder.
    if (!opened_.empty()) h.z.dir = h.tmp.path() / opened_.parent_path();
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z, opened_.filename()); })) << "the headless program ended before its events did";
    // A screen that takes the device's room is left at the script's end:
    // what the device showed last is what the window should show.
    out = room_ || lastPresented_ ? h.dev.presented() : h.kit.screen();
  }

  // Polls the window until it shows the headless screen (in any blink
  // phase); on failure says where it differs and keeps both pictures.
  void ExpectShows(const std::string& what, int withinMs = kShowMs) {
    ++checks_;
    ui::Screen screen;
    ASSERT_NO_FATAL_FAILURE(Headless(screen));
    const std::vector<ui::Picture> frames = FramesOf(screen);
    WindowPicture pic, shown;  // the picture read last, the last one of the right size
    Difference best;
    size_t bestFrame = 0;
    bool grabbed = false;
    int misfitW = 0, misfitH = 0;  // a window size that is no whole multiple of the frame
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
    for (;;) {
      ASSERT_TRUE(zeva_.Running()) << "zeva ended with status " << zeva_.ExitStatus().value_or(-1) << " waiting for \""
                                   << what << "\":\n"
                                   << LogOf(out_ / "zeva.log");
      if (!x_->Grab(window_, pic)) {
        window_ = x_->FindByName("ZEVA");  // not there yet, or made anew
      } else if (const int k = pic.width / frames[0].width;
                 k < 1 || pic.width != frames[0].width * k || pic.height != frames[0].height * k) {
        misfitW = pic.width;
        misfitH = pic.height;
      } else {
        grabbed = true;
        width_ = pic.width;
        height_ = pic.height;
        scale_ = k;
        best = Difference{static_cast<long>(pic.rgb.size()) + 1};
        for (size_t i = 0; i < frames.size(); ++i) {
          const Difference d = Compare(pic, frames[i], scale_);
          if (d.pixels == 0) return;
          if (d.pixels < best.pixels) {
            best = d;
            bestFrame = i;
          }
        }
        std::swap(pic, shown);
      }
      if (std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(grabbed) << "waiting for \"" << what << "\": "
                         << (misfitW ? "the window of " + std::to_string(misfitW) + " x " + std::to_string(misfitH) +
                                           " is not " + std::to_string(frames[0].width) + "k x " +
                                           std::to_string(frames[0].height) + "k for a whole number k"
                                     : std::string("no window named ZEVA could be read"));

    const std::string stem = "check" + std::to_string(checks_);
    const fs::path got = out_ / (stem + "-window.png");
    const fs::path want = out_ / (stem + "-expected.png");
    WriteFile(got, ui::EncodePng(shown.rgb.data(), width_, height_));
    const std::vector<uint32_t> scaled = Scaled(frames[bestFrame], scale_);
    WriteFile(want, ui::EncodePng(scaled.data(), width_, height_));
    const int fx = best.x / scale_, fy = best.y / scale_;
    int row = 0, col = 0;
    const bool inCell = ui::CellOfFramePixel(screen, fx, fy, row, col);
    std::ostringstream where;
    where << "window pixel (" << best.x << ", " << best.y << "), frame pixel (" << fx << ", " << fy << ")";
    if (inCell) where << ", cell row " << row << " column " << col;
    else where << ", outside the cells";
    where << ": window " << Hex(shown.rgb[static_cast<size_t>(best.y) * static_cast<size_t>(width_) +
                                        static_cast<size_t>(best.x)])
          << ", expected " << Hex(frames[bestFrame].rgb[static_cast<size_t>(fy) * static_cast<size_t>(frames[bestFrame].width) +
                                                         static_cast<size_t>(fx)]);
    if (inCell && screen.mode == ui::Screen::Mode::Text) where << "\nexpected row " << row << ": " << screen.RowText(row);
    FAIL() << "after \"" << what << "\" the window does not show the headless screen within " << withinMs
           << " ms: " << best.pixels << " of " << shown.rgb.size() << " pixels differ (at scale " << scale_
           << "); the first at " << where.str() << "\npictures: " << got.string() << " and " << want.string();
  }

  // Watches the window until it has shown the headless screen both with and
  // without the blinking text (text) or the cursor (else).
  void ExpectBlinks(const std::string& what, bool text) {
    ui::Screen screen;
    ASSERT_NO_FATAL_FAILURE(Headless(screen));
    ASSERT_TRUE(ui::DependsOnPhase(screen)) << what << ": nothing on the headless screen blinks";
    const ui::BlinkPhase phases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    bool seenOn = false, seenOff = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShowMs);
    WindowPicture pic;
    while (!(seenOn && seenOff) && std::chrono::steady_clock::now() < end) {
      if (!x_->Grab(window_, pic) || pic.width != ui::kFrameWidth * scale_) {
        window_ = x_->FindByName("ZEVA");
        continue;
      }
      for (const ui::BlinkPhase& phase : phases) {
        ui::Picture frame;
        ui::RenderFrame(screen, phase, frame);
        if (Compare(pic, frame, scale_).pixels == 0) {
          (text ? phase.textOn : phase.cursorOn) ? seenOn = true : seenOff = true;
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seenOn && seenOff) << what << ": within " << kShowMs << " ms the window showed the "
                                   << (text ? "blinking text" : "cursor") << (seenOn ? "" : " never on")
                                   << (seenOff ? "" : " never off");
  }

  // Each step's inputs, then the window checked against the headless screen.
  // A step must change that screen, else the window could pass without its
  // inputs having arrived.
  void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      ui::Screen before;
      ASSERT_NO_FATAL_FAILURE(Headless(before));
      for (const Input& in : s.inputs) ASSERT_NO_FATAL_FAILURE(Do(in));
      ui::Screen after;
      ASSERT_NO_FATAL_FAILURE(Headless(after));
      ui::Picture a, b;
      ui::RenderFrame(before, {}, a);
      ui::RenderFrame(after, {}, b);
      EXPECT_NE(a.rgb, b.rgb) << "\"" << s.what << "\" leaves the headless screen as it was";
      ASSERT_NO_FATAL_FAILURE(ExpectShows(s.what));
    }
  }

  // A form's window dragged by its top border follows the mouse, in the
  // window as in the headless program.
  void DraggedByItsTopBorder() {
    ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
    ASSERT_NO_FATAL_FAILURE(Play({
        {"Enter on Grundgrößen opens its form", {Key("Return", ui::kKeyEnter)}},
        {"the top border dragged down and to the left",
         {DragTo(4, 40, 6, 38, CellX(30), CellY(9), {Event::Down(4, 40), Event::Drag(6, 38), Event::Drag(9, 30),
                                                     Event::Up(9, 30)})}},
        // Beyond the bottom of the picture the mouse holds at the last row.
        {"dragged on into the black band below the text",
         {DragTo(9, 30, 12, 30, CellX(35), ui::kTextTop + 25 * 16 + 20,
                 {Event::Down(9, 30), Event::Drag(12, 30), Event::Drag(25, 35), Event::Up(25, 35)})}},
    }));
  }

  // The grid of points in the window: the cells of the window at its scale
  // (30 rows in the window as it opens), more when the window is made larger,
  // and a click beyond column 80 chooses its cell. Esc gives the title screen
  // in its 640 x 480 frame back.
  void GridOfPointsInALargerWindow() {
    ASSERT_NO_FATAL_FAILURE(Start(
        [](const fs::path& dir) {
          SettingsOnly(dir);
          testing::Harness h;
          testing::SetTest(h.z, std::vector<int>(12, 10), std::vector<std::vector<double>>(36, std::vector<double>(12, 1)));
          WriteFileAtomic(dir / "KLASSE.SEQ", ExamFileBytes(h.z.exam));
        },
        1600, 1100));
    ASSERT_EQ(scale_, 2);
    room_ = ui::Room{30, 80};  // 1280 x 960 at scale 2
    ASSERT_NO_FATAL_FAILURE(Play({
        kToTheChooser[0],
        kToTheChooser[1],
        {"Enter reads KLASSE.SEQ", {Key("Return", ui::kKeyEnter)}},
        {"Punktetabelle in 30 rows",
         {Key("Down Down Down Down Down Return",
              {ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter})}},
    }));
    ui::Screen s;
    ASSERT_NO_FATAL_FAILURE(Headless(s));
    ASSERT_EQ(s.rows(), 30);
    EXPECT_EQ(s.RowText(27, 1, 18), " 24 Nach24, Vor24 ");

    // Made larger: 1600 x 1056 holds 100 x 33 cells at scale 2.
    // At the display's top left, so that the whole window can be read back.
    ASSERT_NO_FATAL_FAILURE(Resize(1600, 1056, true));
    events_.push_back(Event::Resize(33, 100));
    ASSERT_NO_FATAL_FAILURE(ExpectShows("the grid in the larger window"));
    ASSERT_NO_FATAL_FAILURE(Headless(s));
    ASSERT_EQ(s.cols(), 100);
    EXPECT_EQ(s.RowText(2, 74, 4), " A12");
    EXPECT_EQ(s.RowText(30, 1, 18), " 27 Nach27, Vor27 ");
    // Student 20, task 12: beyond the 80 columns of the other screens.
    ASSERT_NO_FATAL_FAILURE(Play({
        {"a click on a cell right of column 80",
         {ClickAt(75 * 8 + 4, 22 * 16 + 8, {Event::Down(23, 76), Event::Up(23, 76)})}},
        {"a value typed there", {Typed("7")}},
        {"Enter takes it", {Key("Return", ui::kKeyEnter)}},
    }));
    ASSERT_NO_FATAL_FAILURE(Headless(s));
    EXPECT_EQ(s.RowText(23, 74, 10), "   7    18") << s.RowText(23);
    // The title screen keeps its 640 x 480 frame: in the window as it opened
    // it fills the window again (a change of the size no longer reaches it).
    ASSERT_NO_FATAL_FAILURE(Do(Key("Escape", ui::kKeyEsc)));
    ASSERT_NO_FATAL_FAILURE(Resize(1280, 960, false));
    events_.push_back(Event::Resize(30, 80));
    ASSERT_NO_FATAL_FAILURE(ExpectShows("Esc leaves the grid"));
    ASSERT_NO_FATAL_FAILURE(Headless(s));
    EXPECT_EQ(s.rows(), 25);
    EXPECT_EQ(s.cols(), 80);
  }

  // An encrypted test in a folder whose settings lock the program after one
  // minute without input: the password first, then the test read; a minute
  // later the screen is covered and the password asked, and the password
  // gives the screen back as it was.
  void LockedAfterAMinuteWithoutInput() {
    static constexpr const char* kPassword = "Klasse7b2027";
    lastPresented_ = true;
    ASSERT_NO_FATAL_FAILURE(Start([](const fs::path& dir) {
      std::string settings;
      ASSERT_EQ(ReadWholeFile(kSettings, settings), 0);
      WriteFile(dir / "NUTZER40.DAT", settings + "ZEVA-Zusatzdaten 1\r\nverschluesselung age\r\nsperre 1\r\n");
      std::string plain;
      ASSERT_EQ(ReadWholeFile(kTestFile, plain), 0);
      WriteFile(dir / "MATHE.seq.age", base::AgeEncrypt(plain, base::Secret(kPassword), 10));
    }));
    ASSERT_NO_FATAL_FAILURE(Play({
        {"the password opens the program", {Typed(kPassword), Key("Return", ui::kKeyEnter)}},
        kToTheChooser[0],
        kToTheChooser[1],
        {"Enter reads MATHE.SEQ", {Key("Return", ui::kKeyEnter)}},
        {"Alt+A opens Auswertung", {Alt('a')}},
        {"Enter on 1) Noten shows the grade distribution", {Key("Return", ui::kKeyEnter)}},
    }));
    ui::Screen before;
    ASSERT_NO_FATAL_FAILURE(Headless(before));
    idles_.push_back(events_.size());
    ui::Screen locked;
    ASSERT_NO_FATAL_FAILURE(Headless(locked));
    ASSERT_EQ(locked.mode, ui::Screen::Mode::Text);
    ASSERT_NE(locked.RowText(5).find(ui::Cp("ZEVA ist gesperrt")), std::string::npos) << locked.RowText(5);
    ASSERT_NO_FATAL_FAILURE(ExpectShows("a minute without input", 60000 + 2 * kShowMs));
    ASSERT_NO_FATAL_FAILURE(Play({{"the password gives the chart back", {Typed(kPassword), Key("Return", ui::kKeyEnter)}}}));
    ui::Screen after;
    ASSERT_NO_FATAL_FAILURE(Headless(after));
    ui::Picture a, b;
    ui::RenderFrame(before, {}, a);
    ui::RenderFrame(after, {}, b);
    EXPECT_EQ(a.rgb, b.rgb) << "the screen after the lock is not the one before it";
  }

  // The program in the window, and its arguments.
  std::string program_ = ZEVA_BINARY;
  bool printsToFile_ = false;  // the headless program prints to ZEVA.PRN too
  fs::path opened_;            // the test file the program opens at start, relative to its folder
  std::vector<std::string> programArgs_;
  fs::path out_;  // logs and failure pictures, kept when the test fails
  testing::TempDir work_;  // the program's folder
  std::string xvfbPath_, xdotoolPath_;
  testing::Xvfb xvfb_;
  std::unique_ptr<testing::XClient> x_;
  Child zeva_;
  Files files_;
  ::Window window_ = 0;
  int width_ = 0, height_ = 0, scale_ = 0;
  std::vector<Event> events_;
  // The headless screen is the one presented last: a box that asks for a
  // password is closed as the program unwinds at the script's end.
  bool lastPresented_ = false;
  std::vector<size_t> idles_;  // where in events_ the user leaves the program alone for the idle lock
  int checks_ = 0;
  std::optional<ui::Room> room_;  // the headless device's room, for a screen that takes it
};

// --- The window and its scale ------------------------------------------------

struct ScreenSize {
  int w, h;
  int scale;  // the largest whole scale that leaves room for a title bar
};

void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class WindowScaleTest : public WindowTest, public ::testing::WithParamInterface<ScreenSize> {};

TEST_P(WindowScaleTest, OpensAtTheLargestScaleThatFitsAndShowsTheTitleScreen) {
  const ScreenSize d = GetParam();
  // Start has found the window by its name, checked that it is a whole
  // multiple of the frame and compared it with the title screen.
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly, d.w, d.h));
  EXPECT_EQ(scale_, d.scale) << "window of " << width_ << " x " << height_ << " on " << d.w << " x " << d.h;
  EXPECT_TRUE(x_->TakesDelete(window_)) << "the window does not take WM_DELETE_WINDOW";
}

INSTANTIATE_TEST_SUITE_P(Displays, WindowScaleTest,
                         ::testing::Values(ScreenSize{1280, 1024, 2}, ScreenSize{800, 600, 1}, ScreenSize{2560, 1600, 3}),
                         [](const ::testing::TestParamInfo<ScreenSize>& i) {
                           return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

// --- Keys ----------------------------------------------------------------------

TEST_F(WindowTest, KeysReadAFileAndShowTheGradeDistribution) {
  ASSERT_NO_FATAL_FAILURE(Start(SettingsAndTest));
  ASSERT_NO_FATAL_FAILURE(Play(kToTheGrades));
  // Not two screens alike by chance: both show the chart of the file read.
  ui::Screen s;
  ASSERT_NO_FATAL_FAILURE(Headless(s));
  ASSERT_EQ(s.mode, ui::Screen::Mode::Graphics);
  EXPECT_EQ(testing::GText(s, 2, 13, 55), "Auswertung : Notenspiegel ; Durchschnitt ; Anteil 5 & 6");
  EXPECT_EQ(testing::GText(s, 5, 5, 15), "Schülerzahl : 2");
  // Any key leads back to the title screen.
  ASSERT_NO_FATAL_FAILURE(Play({{"a key ends the chart", {Typed("x")}}}));
}

// The keys without text, each where it changes the screen: in the menu, in
// its help box and in a form's fields.
TEST_F(WindowTest, CursorEditAndFunctionKeysAsOnThePc) {
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
  ASSERT_NO_FATAL_FAILURE(Play({
      {"Right to Maßstab", {Key("Right", ui::kKeyRight)}},
      {"Down", {Key("Down", ui::kKeyDown)}},
      {"Up", {Key("Up", ui::kKeyUp)}},
      {"End", {Key("End", ui::kKeyEnd)}},
      {"Home", {Key("Home", ui::kKeyHome)}},
      {"Left to Eingabe", {Key("Left", ui::kKeyLeft)}},
      {"Page Down to Beenden", {Key("Next", ui::kKeyPgDn)}},
      {"Page Up to Eingabe", {Key("Prior", ui::kKeyPgUp)}},
      {"Escape shows the help box", {Key("Escape", ui::kKeyEsc)}},
      {"Enter closes it", {Key("Return", ui::kKeyEnter)}},
      {"Enter on Grundgrößen", {Key("Return", ui::kKeyEnter)}},
      {"typed", {Typed("Abcdef")}},
      {"Left Left BackSpace", {Key("Left Left BackSpace", {ui::kKeyLeft, ui::kKeyLeft, ui::kKeyBackspace})}},
      {"Home Delete", {Key("Home Delete", {ui::kKeyHome, ui::kKeyDel})}},
      {"Right, typed", {Key("Right", ui::kKeyRight), Typed("x")}},
      {"End, typed", {Key("End", ui::kKeyEnd), Typed("y")}},
      {"Insert, Home, typed", {Key("Insert Home", {ui::kKeyIns, ui::kKeyHome}), Typed("z")}},
      {"Tab to the next field", {Key("Tab", ui::kKeyTab)}},
      {"Shift+Tab back", {Key("shift+Tab", ui::kKeyShiftTab)}},
      {"Enter to the next field", {Key("Return", ui::kKeyEnter)}},
      {"F1 restarts at the title", {Key("F1", ui::kKeyF1)}},
  }));
}

TEST_F(WindowTest, TypedUmlautsReachAFieldAsOnTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
  ASSERT_NO_FATAL_FAILURE(Play(kToTheForm));
  ASSERT_NO_FATAL_FAILURE(Play({
      {"Enter to the next field", {Key("Return", ui::kKeyEnter)}},
      {"capitals and small umlauts", {Typed("ÄÖÜ äöü")}},
  }));
  ui::Screen s;
  ASSERT_NO_FATAL_FAILURE(Headless(s));
  EXPECT_NE(s.RowText(6).find("Müller ß"), std::string::npos) << s.RowText(6);
  EXPECT_NE(s.RowText(8).find("ÄÖÜ äöü"), std::string::npos) << s.RowText(8);
}

// --- Blinking ------------------------------------------------------------------

TEST_F(WindowTest, TheErrorBoxBlinksAndTheCursorInAField) {
  // "Betrachten" without basic data is refused in the blinking box.
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
  ASSERT_NO_FATAL_FAILURE(Play({
      {"a click on Maßstab opens its list", {Click(1, 19)}},
      {"a click on the item Betrachten: refused without basic data", {Click(4, 20)}},
  }));
  ASSERT_NO_FATAL_FAILURE(ExpectBlinks("the error box of a refused item", true));
  ASSERT_NO_FATAL_FAILURE(Play({
      {"a key ends the error box", {Key("Return", ui::kKeyEnter)}},
      kToTheForm[0],
      kToTheForm[1],
  }));
  ASSERT_NO_FATAL_FAILURE(ExpectBlinks("the first field of Grundgrößen", false));
}

// --- Mouse ---------------------------------------------------------------------

TEST_F(WindowTest, ClicksOnTitlesAndItemsAsOnTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
  ASSERT_NO_FATAL_FAILURE(Play({
      {"a click on Maßstab opens its list", {Click(1, 19)}},
      // Above "Hinweise" in the black band: no cell, so no click; the Down
      // after it shows the list still open.
      {"a click in the band above the text, then Down",
       {ClickAt((60 - 1) * 8 + 4, ui::kTextTop / 2, {}), Key("Down", ui::kKeyDown)}},
      {"a click on the title Auswertung", {Click(1, 30)}},
      {"a click on the title Maßstab again", {Click(1, 18)}},
      {"a click on the item Betrachten: refused without basic data", {Click(4, 20)}},
  }));
  ui::Screen s;
  ASSERT_NO_FATAL_FAILURE(Headless(s));
  bool refused = false;
  for (int r = 1; r <= ui::Screen::kRows; ++r)
    refused = refused || s.RowText(r).find("Zuerst müssen die Grundgrößen bekannt sein !") != std::string::npos;
  EXPECT_TRUE(refused) << "the click on the item did not choose it";
}

// A window resized by the user shows the frame at the largest whole scale
// that fits, centred on black, and clicks still find their cells.
TEST_F(WindowTest, AResizedWindowCentresThePictureAndKeepsTheMouse) {
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
  constexpr int kW = 1000, kH = 800;  // scale 1, the frame at (180, 160)
  constexpr int kLeft = (kW - ui::kFrameWidth) / 2, kTop = (kH - ui::kFrameHeight) / 2;
  ASSERT_NO_FATAL_FAILURE(Xdotool({"windowsize", std::to_string(window_), std::to_string(kW), std::to_string(kH)}));
  // A click on the title Maßstab, at its place in the centred frame.
  ASSERT_NO_FATAL_FAILURE(Xdotool({"mousemove", "--window", std::to_string(window_), "--sync",
                                   std::to_string(kLeft + CellX(19)), std::to_string(kTop + CellY(1)), "click",
                                   "1"}));
  events_ = {Event::Down(1, 19), Event::Up(1, 19)};
  ui::Screen screen;
  ASSERT_NO_FATAL_FAILURE(Headless(screen));
  ui::Picture frame;
  ui::RenderFrame(screen, {}, frame);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShowMs);
  WindowPicture pic;
  long differ = -1;
  while (std::chrono::steady_clock::now() < end) {
    if (x_->Grab(window_, pic) && pic.width == kW && pic.height == kH) {
      differ = 0;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          const bool inside = x >= kLeft && x < kLeft + ui::kFrameWidth && y >= kTop && y < kTop + ui::kFrameHeight;
          const uint32_t want = inside ? frame.rgb[static_cast<size_t>((y - kTop) * ui::kFrameWidth + (x - kLeft))] : 0;
          differ += pic.rgb[static_cast<size_t>(y * kW + x)] != want;
        }
      }
      if (differ == 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_EQ(differ, 0) << "the resized window of " << pic.width << " x " << pic.height
                       << " does not show the frame centred at scale 1 with the Maßstab list open";
}

TEST_F(WindowTest, TheGridOfPointsTakesTheCellsOfALargerWindow) { GridOfPointsInALargerWindow(); }

TEST_F(WindowTest, AWindowIsDraggedByItsTopBorder) { DraggedByItsTopBorder(); }

TEST_F(WindowTest, AMinuteWithoutInputLocksTheProgram) { LockedAfterAMinuteWithoutInput(); }

// --- Closing -------------------------------------------------------------------

struct Closing {
  const char* name;
  bool withTestFile;  // MATHE.SEQ beside the settings
  std::vector<Step> steps;
  bool closeWindow;  // else the steps end the program themselves
  bool asks = false;  // something typed: the close button asks, "j" ends
};

void PrintTo(const Closing& c, std::ostream* os) { *os << c.name; }

class WindowCloseTest : public WindowTest, public ::testing::WithParamInterface<Closing> {};

TEST_P(WindowCloseTest, EndsWithStatusZeroAndLeavesTheSettings) {
  const Closing& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(c.withTestFile ? SettingsAndTest : SettingsOnly));
  ASSERT_NO_FATAL_FAILURE(Play(c.steps));
  if (c.closeWindow) {
    x_->SendDelete(window_);
    if (c.asks) {
      // The question is shown before anything ends; "j" gives up the test.
      ASSERT_FALSE(zeva_.Wait(300).has_value()) << "ended without asking";
      ASSERT_NO_FATAL_FAILURE(Do(Key("j", testing::kKeyJa)));
    }
  } else {
    for (const Input& in : {Key("Next", ui::kKeyPgDn), Key("Return", ui::kKeyEnter)}) ASSERT_NO_FATAL_FAILURE(Do(in));
  }
  const std::optional<int> status = zeva_.Wait(kShowMs);
  ASSERT_TRUE(status.has_value()) << "zeva still runs";
  EXPECT_EQ(*status, 0) << LogOf(out_ / "zeva.log");
  EXPECT_EQ(ReadFileBytes(work_.path() / "NUTZER40.DAT"), ReadFileBytes(kSettings));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(work_.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected{"NUTZER40.DAT"};
  if (c.withTestFile) expected.insert(expected.begin(), "MATHE.SEQ");
  EXPECT_EQ(names, expected) << "closing left files behind";
}

INSTANTIATE_TEST_SUITE_P(
    ClosingTheWindow, WindowCloseTest,
    ::testing::Values(Closing{"BeendenByKeys", false, {}, false},
                      Closing{"AtTheMenu", false, {}, true},
                      Closing{"InAForm", false, kToTheForm, true, true},
                      Closing{"InTheFileChooser", true, kToTheChooser, true},
                      Closing{"AtTheGradeDistribution", true, kToTheGrades, true}),
    [](const ::testing::TestParamInfo<Closing>& i) { return std::string(i.param.name); });

// A signal that ends the program ends it in the window as in the terminal:
// by the signal, status 128 + its number, not as if the window was closed.
class WindowSignalTest : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowSignalTest, EndsTheProgramByTheSignal) {
  const int sig = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
  ASSERT_EQ(::kill(zeva_.pid(), sig), 0);
  const std::optional<int> status = zeva_.Wait(kShowMs);
  ASSERT_TRUE(status.has_value()) << "zeva still runs after signal " << sig;
  EXPECT_EQ(*status, 128 + sig) << LogOf(out_ / "zeva.log");
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string("SIG") + sigabbrev_np(i.param); });

#ifdef ZEVA_WINDOWS_BIN
// --- The Windows program in its window under Wine ------------------------------

// zeva.exe of the Windows build, run by Wine on the test's X server: its
// window must show what the Linux program shows, pixel for pixel.
class WineWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A prefix of its own, so the Wine desktop is on this test's display.
    prefix_ = out_ / "wine-prefix";
    program_ = ZEVA_WINE_RUN;
    programArgs_ = {prefix_.string(), std::string(ZEVA_WINDOWS_BIN) + "/zeva.exe"};
    setenv("ZEVA_WINE_TEMPLATE", ZEVA_WINE_TEMPLATE, 1);
  }

  void TearDown() override {
    zeva_.Kill();
    // The prefix's server and desktop end before the prefix goes.
    if (!prefix_.empty() && fs::exists(prefix_)) {
      Child server;
      if (server.Start(testing::FindOnPath("wineserver"), {"-k"}, out_, {{"WINEPREFIX", prefix_.string()}},
                       out_ / "wineserver.log"))
        server.Wait(10000);
    }
    WindowTest::TearDown();
  }

  // The bytes of a file the headless program leaves in its folder after the
  // same events.
  std::string HeadlessFile(const std::string& name) {
    testing::Harness h;
    files_(h.tmp.path());
    for (const Event& e : events_) h.dev.Push(e);
    h.Run([&] { RunZeva(h.z); });
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(h.tmp.path() / base::PathOfUtf8(name), bytes), 0) << "the headless program saved no " << name;
    return bytes;
  }

  void EndTheSessionAndExpectOneRescue(const std::string& name, const std::function<bool(Child&)>& startEnder);

  // Through Windows, as the frame's sizing loop does when a user drags it.
  // A size the X window gets from outside does not reach a Wine window
  // without a window manager: Wine 10 follows such changes only once a
  // manager has answered the mapping of the window (its WM_STATE), and here
  // none answers. The inside always goes to the display's top left.
  void Resize(int width, int height, bool) override {
    Child sizer;
    ASSERT_TRUE(sizer.Start(program_,
                            {prefix_.string(), std::string(ZEVA_WINDOWS_BIN) + "/zeva_resize_window.exe",
                             std::to_string(width), std::to_string(height)},
                            work_.path(), {{"DISPLAY", xvfb_.display()}}, out_ / "resize-window.log"));
    const std::optional<int> status = sizer.Wait(kShowMs);
    ASSERT_TRUE(status.has_value()) << "zeva_resize_window.exe did not end";
    ASSERT_EQ(*status, 0) << LogOf(out_ / "resize-window.log");
  }

  fs::path prefix_;
};

TEST_F(WineWindowTest, ShowsTheTitleScreenTakesKeysAndAClick) {
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
  ASSERT_NO_FATAL_FAILURE(Play({
      {"Right to Maßstab", {Key("Right", ui::kKeyRight)}},
      {"a click on Auswertung", {Click(1, 30)}},
      {"Alt+E opens Eingabe", {Alt('e')}},
      {"Enter on Grundgrößen opens its form", {Key("Return", ui::kKeyEnter)}},
      {"a name with umlauts", {Typed("Müller ß")}},
  }));
}

// zeva.exe --drucker=datei: a printout chosen in the window is appended to
// ZEVA.PRN with the bytes the Linux program prints.
TEST_F(WineWindowTest, APrintoutFromTheMenuGoesToZevaPrn) {
  programArgs_.push_back("--drucker=datei");
  printsToFile_ = true;
  ASSERT_NO_FATAL_FAILURE(Start(SettingsAndTest));
  ASSERT_NO_FATAL_FAILURE(Play({
      kToTheChooser[0],
      kToTheChooser[1],
      {"Enter reads MATHE.SEQ", {Key("Return", ui::kKeyEnter)}},
      {"Alt+M opens Maßstab", {Alt('m')}},
      {"b shows the scale", {Typed("b")}},
      {"m prints it", {Typed("m")}},
  }));
  testing::Harness h;
  files_(h.tmp.path());
  h.z.SetPrinter(std::make_unique<printer::FilePrinter>(h.tmp.path()));
  for (const Event& e : events_) h.dev.Push(e);
  h.Run([&] { RunZeva(h.z); });
  std::string printed;
  ASSERT_EQ(ReadWholeFile(work_.path() / "ZEVA.PRN", printed), 0) << "no ZEVA.PRN";
  EXPECT_EQ(printed, ReadFileBytes(h.tmp.path() / "ZEVA.PRN"));
  EXPECT_NE(printed.find("Note 1 ab"), std::string::npos) << printed;
}

// Something unsaved: a name typed into the basic data form, which stays
// open (F1 would drop it).
const std::vector<Step> kChangeTheTest = {
    {"Enter on Grundgrößen opens its form", {Key("Return", ui::kKeyEnter)}},
    {"a name", {Typed("Mathe")}},
};

TEST_F(WineWindowTest, TheCloseButtonAsksAboutAnUnsavedTest) {
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
  ASSERT_NO_FATAL_FAILURE(Play(kChangeTheTest));
  x_->SendDelete(window_);
  // The question is shown before anything ends; "j" gives up the test.
  ASSERT_FALSE(zeva_.Wait(300).has_value()) << "ended without asking";
  ASSERT_NO_FATAL_FAILURE(Do(Key("j", testing::kKeyJa)));
  const std::optional<int> status = zeva_.Wait(kShowMs);
  ASSERT_TRUE(status.has_value()) << "zeva.exe still runs";
  EXPECT_EQ(*status, 0) << LogOf(out_ / "zeva.log");
  EXPECT_FALSE(fs::exists(work_.path() / "RETTUNG.seq"));
}

// Windows ends the session while a typed name is unsaved in an open form:
// the program ends without a question, and one rescue file holds the bytes
// the Linux program rescues when it cannot ask. startEnder starts what ends
// the session, which ends once the program has answered or was ended.
void WineWindowTest::EndTheSessionAndExpectOneRescue(const std::string& name,
                                                     const std::function<bool(Child&)>& startEnder) {
  ASSERT_NO_FATAL_FAILURE(Start(SettingsOnly));
  ASSERT_NO_FATAL_FAILURE(Play(kChangeTheTest));
  Child ender;
  ASSERT_TRUE(startEnder(ender)) << "cannot start " << name;
  const std::optional<int> ended = ender.Wait(2 * kShowMs);
  ASSERT_TRUE(ended.has_value()) << name << " did not end";
  EXPECT_EQ(*ended, 0) << name << ": " << LogOf(out_ / "end-session.log");
  ASSERT_TRUE(zeva_.Wait(kShowMs).has_value()) << "zeva.exe still runs after the end of the session";
  std::vector<std::string> rescues;
  for (const fs::path& p : Rescues(work_.path())) rescues.push_back(p.filename().string());
  ASSERT_EQ(rescues, std::vector<std::string>{"RETTUNG.seq"})
      << name << ": " << LogOf(out_ / "end-session.log") << "\nzeva: " << LogOf(out_ / "zeva.log");
  testing::Harness h;
  files_(h.tmp.path());
  for (const Event& e : events_) h.dev.Push(e);
  h.dev.PushClose();
  h.dev.PushClose();
  h.Run([&] { RunZeva(h.z); });
  EXPECT_EQ(ReadFileBytes(work_.path() / "RETTUNG.seq"), ReadFileBytes(h.tmp.path() / "RETTUNG.seq"));
}

// The log-off as Wine's session manager does it (wineboot --end-session):
// the query to every window, the end to every window, then the processes
// that are left are terminated.
TEST_F(WineWindowTest, TheEndOfTheSessionRescuesAnUnsavedTest) {
  EndTheSessionAndExpectOneRescue("wineboot --end-session", [&](Child& c) {
    return c.Start(testing::FindOnPath("wineboot"), {"--end-session"}, work_.path(),
                   {{"WINEPREFIX", prefix_.string()}, {"WINEDEBUG", "-all"}, {"DISPLAY", xvfb_.display()}},
                   out_ / "end-session.log");
  });
}

// The harshest end Windows may make: WM_ENDSESSION waits as soon as the
// query is answered, and the process is ended the moment it is answered.
// The rescue is written before that answer.
TEST_F(WineWindowTest, TheRescueIsWrittenBeforeTheEndOfTheSessionIsAnswered) {
  EndTheSessionAndExpectOneRescue("zeva_end_session.exe", [&](Child& c) {
    return c.Start(program_, {prefix_.string(), std::string(ZEVA_WINDOWS_BIN) + "/zeva_end_session.exe"},
                   work_.path(), {{"DISPLAY", xvfb_.display()}}, out_ / "end-session.log");
  });
}

// Installed by its installer, ZEVA opens a test file the way Explorer opens
// it on a double-click, by the command of the file type .seq: the window
// shows the test read in, and the file's folder is the working folder, where
// "Abspeichern" puts the copy. (Wine's shell does not look up the user's own
// file types, HKCU\Software\Classes, as Windows does; the test reads the
// command from there and runs it as the shell would.)
TEST_F(WineWindowTest, ATestFileOpensThroughItsFileTypeInItsFolder) {
  const testing::WinePrefix prefix(prefix_);
  ASSERT_TRUE(prefix.Make(out_ / "prefix.log")) << LogOf(out_ / "prefix.log");
  ASSERT_EQ(prefix.Run({std::string(ZEVA_WINDOWS_BIN) + "/zeva-setup-" ZEVA_VERSION ".exe", "/S"}, out_ / "setup.log"),
            0)
      << LogOf(out_ / "setup.log");
  const std::string type = prefix.Registry("HKCU\\Software\\Classes\\.seq", out_ / "reg");
  ASSERT_NE(type.find("REG_SZ    ZEVA.Testdatei"), std::string::npos) << type;
  const std::string command =
      prefix.Registry("HKCU\\Software\\Classes\\ZEVA.Testdatei\\shell\\open\\command", out_ / "reg");
  const size_t from = command.find("REG_SZ    \"");
  ASSERT_NE(from, std::string::npos) << command;
  const size_t to = command.find('"', from + 11);
  ASSERT_NE(to, std::string::npos) << command;
  ASSERT_EQ(command.substr(to, 6), "\" \"%1\"") << command;
  prefix.End(out_ / "end.log");  // the window's program on the test's display
  opened_ = fs::path("Klasse 7b") / "MATHE.SEQ";
  std::string file = "Z:" + (work_.path() / opened_).string();
  std::replace(file.begin(), file.end(), '/', '\\');
  programArgs_ = {prefix_.string(), command.substr(from + 11, to - from - 11), file};
  ASSERT_NO_FATAL_FAILURE(Start([](const fs::path& dir) {
    fs::create_directory(dir / "Klasse 7b");
    SettingsAndTest(dir / "Klasse 7b");
  }));
  ASSERT_NO_FATAL_FAILURE(Play({
      {"Alt+D opens Dateiverwaltung", {Alt('d')}},
      {"Down to Abspeichern", {Key("Down", ui::kKeyDown)}},
      {"Enter asks for the name", {Key("Return", ui::kKeyEnter)}},
      {"a name", {Typed("KOPIE")}},
      {"Enter saves", {Key("Return", ui::kKeyEnter)}},
  }));
  // The copy holds the test of the file opened.
  std::string copy;
  ASSERT_EQ(ReadWholeFile(work_.path() / "Klasse 7b" / "KOPIE.seq", copy), 0)
      << "no KOPIE.seq beside the test opened";
  EXPECT_EQ(ExamFileBytes(ParseExamFile(copy)), ExamFileBytes(ParseExamFile(ReadFileBytes(kTestFile))));
  EXPECT_FALSE(fs::exists(work_.path() / "KOPIE.seq"));
}

// Installed for all users, ZEVA starts from the Start menu (zeva.exe
// --dokumente) in the Dokumente\ZEVA of the user who starts it, made at that
// first start: the chooser lists that folder's tests and "Abspeichern" puts
// the copy there, not into the folder it was started from.
TEST_F(WineWindowTest, InstalledForAllUsersItWorksInTheUsersDocuments) {
  const testing::WinePrefix prefix(prefix_);
  ASSERT_TRUE(prefix.Make(out_ / "prefix.log")) << LogOf(out_ / "prefix.log");
  ASSERT_EQ(prefix.Run({std::string(ZEVA_WINDOWS_BIN) + "/zeva-setup-" ZEVA_VERSION ".exe", "/S", "/AllUsers"},
                       out_ / "setup.log"),
            0)
      << LogOf(out_ / "setup.log");
  const fs::path teacher = prefix.User() / "Documents" / "ZEVA";
  ASSERT_FALSE(fs::exists(teacher)) << "made by the installer, not by ZEVA";
  prefix.End(out_ / "end.log");  // the window's program on the test's display
  programArgs_ = {prefix_.string(), "C:\\Program Files\\ZEVA\\zeva.exe", "--dokumente"};
  // The headless twin has the test in its folder; the window's ZEVA finds
  // it in Dokumente\ZEVA, copied there once the program has made the folder.
  // The folder is new: both make their settings from the defaults and say so.
  ASSERT_NO_FATAL_FAILURE(Start([&](const fs::path& dir) {
    if (dir != work_.path()) fs::copy_file(kTestFile, dir / "MATHE.SEQ");
  }));
  ASSERT_TRUE(fs::is_directory(teacher)) << "zeva.exe --dokumente made no Dokumente\\ZEVA";
  EXPECT_TRUE(fs::exists(teacher / "NUTZER40.DAT"));
  fs::copy_file(kTestFile, teacher / "MATHE.SEQ");
  ASSERT_NO_FATAL_FAILURE(Play({
      {"Enter closes the notice of the new settings", {Key("Return", ui::kKeyEnter)}},
      kToTheChooser[0],
      kToTheChooser[1],
      {"Enter reads MATHE.SEQ", {Key("Return", ui::kKeyEnter)}},
      {"Alt+D opens Dateiverwaltung", {Alt('d')}},
      {"Down to Abspeichern", {Key("Down", ui::kKeyDown)}},
      {"Enter asks for the name", {Key("Return", ui::kKeyEnter)}},
      {"a name", {Typed("KOPIE")}},
      {"Enter saves", {Key("Return", ui::kKeyEnter)}},
  }));
  std::string copy;
  ASSERT_EQ(ReadWholeFile(teacher / "KOPIE.seq", copy), 0) << "no KOPIE.seq in Dokumente\\ZEVA";
  EXPECT_EQ(ExamFileBytes(ParseExamFile(copy)), ExamFileBytes(ParseExamFile(ReadFileBytes(kTestFile))));
  EXPECT_FALSE(fs::exists(work_.path() / "KOPIE.seq"));
}

TEST_F(WineWindowTest, TheGridOfPointsTakesTheCellsOfALargerWindow) { GridOfPointsInALargerWindow(); }

TEST_F(WineWindowTest, AWindowIsDraggedByItsTopBorder) { DraggedByItsTopBorder(); }

TEST_F(WineWindowTest, AMinuteWithoutInputLocksTheProgram) { LockedAfterAMinuteWithoutInput(); }

TEST_F(WineWindowTest, ReadsTheLinuxFileAndSavesItsBytesThenBeendenEndsWithZero) {
  ASSERT_NO_FATAL_FAILURE(Start(SettingsAndTest));
  ASSERT_NO_FATAL_FAILURE(Play({
      kToTheChooser[0],
      kToTheChooser[1],
      {"Enter reads MATHE.SEQ", {Key("Return", ui::kKeyEnter)}},
      {"Alt+D opens Dateiverwaltung", {Alt('d')}},
      {"Down to Abspeichern", {Key("Down", ui::kKeyDown)}},
      {"Enter asks for the name", {Key("Return", ui::kKeyEnter)}},
      {"a name with an umlaut", {Typed("Prüfung")}},
      {"Enter saves", {Key("Return", ui::kKeyEnter)}},
  }));
  // The name in UTF-16 to Windows is the UTF-8 name here, and the bytes are
  // those the Linux program writes.
  const fs::path saved = work_.path() / base::PathOfUtf8("Prüfung.seq");
  std::string bytes;
  std::string names;
  for (const auto& e : fs::directory_iterator(work_.path())) names += " " + e.path().filename().string();
  ASSERT_EQ(ReadWholeFile(saved, bytes), 0) << "no Prüfung.seq in the folder, only" << names;
  EXPECT_EQ(bytes, HeadlessFile("Prüfung.seq"));
  // "Weiter..." leads back to the menu: PgDn goes to Beenden, Enter ends
  // the program.
  ASSERT_NO_FATAL_FAILURE(Play({{"Enter on Weiter", {Key("Return", ui::kKeyEnter)}},
                                {"PgDn goes to Beenden", {Key("Next", ui::kKeyPgDn)}}}));
  ASSERT_NO_FATAL_FAILURE(Do(Key("Return", ui::kKeyEnter)));
  const std::optional<int> status = zeva_.Wait(kShowMs);
  ASSERT_TRUE(status.has_value()) << "zeva.exe still runs after Beenden";
  EXPECT_EQ(*status, 0) << LogOf(out_ / "zeva.log");
}
#endif

}  // namespace
}  // namespace zeva

#else

namespace zeva {
namespace {

TEST(WindowTest, NeedsX11AndSdl2) {
  if (testing::WindowRequired()) FAIL() << "built without X11 or SDL2; ZEVA_REQUIRE_WINDOW=1 wants the window tested";
  GTEST_SKIP() << "built without X11 or SDL2: no window to test";
}

}  // namespace
}  // namespace zeva

#endif

// --- Without a window ------------------------------------------------------------
// These hold for every build, with the window device or without it.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace zeva {
namespace {

// Waits up to ms for pid to end: its exit status, 128 + the signal that ended
// it, or -1 when it still ran (it is killed then).
int WaitOrKill(pid_t pid, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct NoDisplayCase {
  const char* name;
  const char* program;
  const char* driver;  // SDL_VIDEODRIVER, nullptr: SDL picks
  const char* prefix;  // how the program's message starts
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

// Started from ssh, cron or a script: no terminal, no X, no Wayland. SDL
// would fall back to a driver that shows nothing and wait there for ever.
TEST_P(NoDisplayTest, EndsWithTheMessageAndStatusOne) {
  const NoDisplayCase& c = GetParam();
  testing::TempDir dir;
  const std::filesystem::path log = dir.path() / "log";
  const std::string program = std::string(ZEVA_BUILD_DIR) + "/" + c.program;
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_SEAT"}) unsetenv(v);
    if (c.driver) setenv("SDL_VIDEODRIVER", c.driver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // What SDL's libraries keep at exit is no concern of this test.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  const int status = WaitOrKill(pid, 20000);
  ASSERT_NE(status, -1) << c.program << " still ran after 20 s without a display";
  EXPECT_EQ(status, 1) << ReadAll(log);
  const std::string message = std::string(c.prefix) + "kein Terminal an Ein- und Ausgabe";
  EXPECT_NE(ReadAll(log).find(message), std::string::npos) << ReadAll(log);
}

INSTANTIATE_TEST_SUITE_P(
    NeitherTerminalNorDisplay, NoDisplayTest,
    ::testing::Values(NoDisplayCase{"Zeva", "zeva", nullptr, "zeva: "},
                      NoDisplayCase{"ZevaOffscreen", "zeva", "offscreen", "zeva: "},
                      NoDisplayCase{"ZevaDummy", "zeva", "dummy", "zeva: "},
                      NoDisplayCase{"Installer", "zeva-install", nullptr, "zeva-install: Fehler: "},
                      NoDisplayCase{"InstallerOffscreen", "zeva-install", "offscreen", "zeva-install: Fehler: "}),
    [](const ::testing::TestParamInfo<NoDisplayCase>& i) { return std::string(i.param.name); });

// A start in a terminal loads neither SDL nor any library of the graphics
// or sound stack beneath it.
TEST(TerminalStart, MapsNoWindowLibrary) {
  testing::TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT",
                             dir.path() / "NUTZER40.DAT");
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(ZEVA_BINARY, ZEVA_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  std::string output;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (output.find("Notenblick V 4.0") == std::string::npos && std::chrono::steady_clock::now() < end) {
    struct pollfd p {master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    output.append(buf, static_cast<size_t>(n));
  }
  const std::string maps = ReadAll("/proc/" + std::to_string(pid) + "/maps");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  ASSERT_NE(output.find("Notenblick V 4.0"), std::string::npos) << "no title screen:\n" << output;
  ASSERT_NE(maps.find("libc.so"), std::string::npos) << maps;  // the maps were read
  for (const char* lib : {"libSDL2", "libX11", "libxcb", "libGL", "libEGL", "libwayland", "libdrm", "libgbm",
                          "libasound", "libpulse", "libdbus", "libdecor", "libxkbcommon", "libvulkan", "libcairo",
                          "libfontconfig", "libfreetype", "libcups"}) {
    EXPECT_EQ(maps.find(lib), std::string::npos) << lib << " is mapped in a terminal start";
  }
}

}  // namespace
}  // namespace zeva
