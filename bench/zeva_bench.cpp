// Benchmarks of the terminal path: a key to the presented frame, the bytes of
// a highlight move and of a full repaint, start-up to the first frame (in
// process, and the program in a pseudo-terminal beside dialog), and
// the grade-distribution screen drawn and presented in each picture mode.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "evaluation/evaluation.h"
#include "shell/shell.h"
#include "app/zeva.h"
#include "ui/device.h"
#include "ui/keys.h"
#include "ui/kit.h"
#include "ui/render.h"
#include "term/term_output.h"
#include "term/term_picture.h"

namespace {

using namespace zeva;

std::filesystem::path SettingsDir() {
  static std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "zeva-bench";
    std::filesystem::create_directories(d);
    std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT",
                               d / "NUTZER40.DAT", std::filesystem::copy_options::overwrite_existing);
    return d;
  }();
  return dir;
}

struct Stop {};

// Renders every presented screen into terminal bytes as the terminal device
// does; the input comes from a callback.
class RenderingDevice : public ui::Device {
 public:
  explicit RenderingDevice(std::function<ui::Event()> input, ui::PictureMode picture = ui::PictureMode::Cells)
      : writer(ui::ColorMode::Truecolor, picture), input_(std::move(input)) {}
  void Present(const ui::Screen& s) override {
    out.clear();
    writer.Render(s, out);
    lastBytes = out.size();
    lastMode = s.mode;
    ++frames;
    if (onPresent) onPresent();
  }
  ui::Event WaitEvent() override { return input_(); }
  void Beep() override {}

  ui::FrameWriter writer;
  std::string out;
  size_t lastBytes = 0;
  ui::Screen::Mode lastMode = ui::Screen::Mode::Text;
  long frames = 0;
  std::function<void()> onPresent;

 private:
  std::function<ui::Event()> input_;
};

// CPU time from a key event (Down in the open menu list) to the rendered frame.
void BM_KeyToFrame(benchmark::State& state) {
  bool down = true;
  RenderingDevice dev([&]() -> ui::Event {
    if (!state.KeepRunning()) throw Stop{};
    down = !down;
    return ui::Event::Key(down ? ui::kKeyDown : ui::kKeyUp);
  });
  ui::Kit kit(dev);
  Zeva z(kit);
  z.dir = SettingsDir();
  try {
    Startup(z);
    ShowTitle(z);
  } catch (const Stop&) {
  }
  state.counters["bytes_per_frame"] = static_cast<double>(dev.lastBytes);
}
BENCHMARK(BM_KeyToFrame);

// Bytes written for the full title screen and for one highlight move.
void BM_FrameBytes(benchmark::State& state) {
  for (auto _ : state) {
    int step = 0;
    size_t full = 0, move = 0;
    RenderingDevice dev([&]() -> ui::Event {
      if (step++ == 0) return ui::Event::Key(ui::kKeyDown);
      throw Stop{};
    });
    dev.onPresent = [&] {
      if (dev.frames == 1) full = dev.lastBytes;
      if (dev.frames == 2) move = dev.lastBytes;
    };
    ui::Kit kit(dev);
    Zeva z(kit);
    z.dir = SettingsDir();
    try {
      Startup(z);
      ShowTitle(z);
    } catch (const Stop&) {
    }
    state.counters["full_repaint_bytes"] = static_cast<double>(full);
    state.counters["highlight_move_bytes"] = static_cast<double>(move);
  }
}
BENCHMARK(BM_FrameBytes)->Iterations(1);

// In-process start-up: reading the settings to the first rendered frame.
void BM_StartupInProcess(benchmark::State& state) {
  for (auto _ : state) {
    RenderingDevice dev([]() -> ui::Event { throw Stop{}; });
    ui::Kit kit(dev);
    Zeva z(kit);
    z.dir = SettingsDir();
    try {
      Startup(z);
      ShowTitle(z);
    } catch (const Stop&) {
    }
  }
}
BENCHMARK(BM_StartupInProcess);

// A class of 28 with grades spread over the scale, as the evaluation sees it.
void FillClass(Exam& t) {
  t.TestName = "Klassenarbeit";
  t.ScaleName = "Standard";
  t.TaskCount() = 1;
  t.ColumnCount() = 1;
  t.MaxPoints(1) = 40;
  t.TotalPoints = 40;
  const int16_t limits[] = {90, 80, 70, 60, 50};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = limits[g - 1];
  for (int s = 1; s <= 28; ++s) {
    t.StudentCount = static_cast<int16_t>(s);
    t.FirstName[s] = "Vorname";
    t.LastName[s] = "Name";
    t.Points[s][1] = 12 + (s * 7) % 29;
    t.PointSum[s] = t.Points[s][1];
  }
}

// Drawing the grade-distribution screen and presenting it after a text
// screen (a full frame), per picture mode: cells, sixel, kitty. CPU time per
// iteration; the bytes of the graphics frame as a counter.
void BM_GradeScreen(benchmark::State& state) {
  const auto picture = static_cast<ui::PictureMode>(state.range(0));
  RenderingDevice dev([]() -> ui::Event { throw Stop{}; }, picture);
  size_t bytes = 0;
  dev.onPresent = [&] {
    if (dev.lastMode == ui::Screen::Mode::Graphics) bytes = std::max(bytes, dev.lastBytes);
  };
  for (auto _ : state) {
    dev.writer.Invalidate();
    bytes = 0;
    ui::Kit kit(dev);
    Zeva z(kit);
    FillClass(z.exam);
    try {
      GradeDistribution(z, Results(z.exam));
    } catch (const Stop&) {
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GradeScreen)->Arg(0)->Arg(1)->Arg(2)->ArgName("cells0_sixel1_kitty2")->Unit(benchmark::kMillisecond);

// The window's frame: the screen turned into the 640x480 picture it shows
// (text mode with a visible cursor, the graphics screen), per present and per
// change of the blink phase.
void BM_WindowFrame(benchmark::State& state) {
  ui::Screen s;
  if (state.range(0) == 1) {
    ui::HeadlessDevice dev;
    ui::Kit kit(dev);
    Zeva z(kit);
    FillClass(z.exam);
    dev.Push(ui::Event::Key(ui::kKeyEsc));
    try {
      GradeDistribution(z, Results(z.exam));
    } catch (const ui::ScriptEnd&) {
    }
    s = dev.presented();
  } else {
    s.SetColor(15, 1);
    s.Clear();
    for (int r = 1; r <= ui::Screen::kRows; ++r) s.Print("Auswertungsprogramm f\x81r Klausuren und Klassenarbeiten");
    s.cursorVisible = true;
  }
  ui::Picture frame;
  for (auto _ : state) {
    ui::RenderFrame(s, ui::PhaseAt(0), frame);
    benchmark::DoNotOptimize(frame.rgb.data());
  }
}
BENCHMARK(BM_WindowFrame)->Arg(0)->Arg(1)->ArgName("text0_graphics1")->Unit(benchmark::kMicrosecond);

// A program in a pseudo-terminal of 80 x 25: the time from fork to the first
// output holding marker, and its peak resident memory (kB) over that time.
struct StartFigures {
  double ms = -1;
  long peakKb = -1;
};

StartFigures StartInPty(const std::vector<std::string>& argv, const std::string& marker) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const auto begin = std::chrono::steady_clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(SettingsDir().c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("DISPLAY");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  StartFigures f;
  if (pid < 0) return f;
  std::string out;
  char buf[8192];
  bool answered = false;
  while (out.find(marker) == std::string::npos) {
    struct pollfd p {master, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    // Answer the device attributes as a terminal does, so a probe ends.
    if (!answered && out.find("\x1b[c") != std::string::npos) {
      answered = write(master, "\x1b[?62;22c", 10) == 10;
    }
  }
  if (out.find(marker) != std::string::npos) {
    f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  }
  kill(pid, SIGTERM);
  int status = 0;
  struct rusage use {};
  if (wait4(pid, &status, 0, &use) == pid) f.peakKb = use.ru_maxrss;
  close(master);
  return f;
}

// Start-up of the built program to its title text, side by side with dialog
// showing a message box in the same pseudo-terminal; the ratios are ZEVA's
// figure over dialog's (the mean of each over all iterations).
void BM_StartupBesideDialog(benchmark::State& state) {
  const std::string dialog = "/usr/bin/dialog";
  if (access(dialog.c_str(), X_OK) != 0) {
    state.SkipWithError("dialog is not installed (Debian package dialog)");
    return;
  }
  double zevaMs = 0, dialogMs = 0;
  long zevaKb = 0, dialogKb = 0;
  int n = 0;
  for (auto _ : state) {
    const StartFigures z = StartInPty({ZEVA_BINARY}, "Notenblick V 4.0");
    const StartFigures d = StartInPty({dialog, "--msgbox", "Notenblick", "8", "40"}, "Notenblick");
    if (z.ms < 0 || d.ms < 0) {
      state.SkipWithError("a program did not show its text");
      return;
    }
    state.SetIterationTime(z.ms / 1000);
    zevaMs += z.ms;
    dialogMs += d.ms;
    zevaKb = std::max(zevaKb, z.peakKb);
    dialogKb = std::max(dialogKb, d.peakKb);
    ++n;
  }
  if (n == 0) return;
  state.counters["zeva_ms"] = zevaMs / n;
  state.counters["dialog_ms"] = dialogMs / n;
  state.counters["time_ratio"] = zevaMs / dialogMs;
  state.counters["zeva_peak_kB"] = static_cast<double>(zevaKb);
  state.counters["dialog_peak_kB"] = static_cast<double>(dialogKb);
  state.counters["memory_ratio"] = static_cast<double>(zevaKb) / static_cast<double>(dialogKb);
}
BENCHMARK(BM_StartupBesideDialog)->Iterations(40)->Unit(benchmark::kMillisecond)->UseManualTime();


// Encoding the grade-distribution picture for the terminal: kitty (PNG and
// base64) and sixel.
void BM_PictureEncode(benchmark::State& state) {
  ui::HeadlessDevice dev;
  ui::Kit kit(dev);
  Zeva z(kit);
  FillClass(z.exam);
  dev.Push(ui::Event::Key(ui::kKeyEsc));
  try {
    GradeDistribution(z, Results(z.exam));
  } catch (const ui::ScriptEnd&) {
  }
  const ui::Screen s = dev.presented();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = state.range(0) == 0 ? ui::KittyPicture(s) : ui::SixelPicture(s, 640, 384);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PictureEncode)->Arg(0)->Arg(1)->ArgName("kitty0_sixel1")->Unit(benchmark::kMillisecond);

// A program in an 80 x 25 pseudo-terminal that answers the probe as the
// terminal given: the device attributes, and the kitty keyboard query where
// the terminal speaks that protocol.
class PtyProgram {
 public:
  PtyProgram(const std::vector<std::string>& argv, const char* term, bool kittyKeys) : kitty_(kittyKeys) {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(SettingsDir().c_str()) != 0) _exit(126);
      setenv("TERM", term, 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      unsetenv("COLORTERM");
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~PtyProgram() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(master_);
  }
  void Send(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) ok = false;
  }
  // Reads until nothing more comes for quietMs; returns the bytes read.
  size_t Settle(int quietMs) {
    size_t total = 0;
    while (ReadSome(quietMs)) total += last_;
    return total;
  }
  // Reads until the first byte arrives; returns the time it took in seconds.
  double UntilFirstByte(int maxMs) {
    const auto start = std::chrono::steady_clock::now();
    if (!ReadSome(maxMs)) ok = false;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  bool ok = true;

 private:
  bool ReadSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[65536];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    last_ = static_cast<size_t>(n);
    seen_.append(buf, last_);
    if (seen_.size() > 65536) seen_.erase(0, seen_.size() - 64);
    // Answer what the terminal is asked, as the terminal named would.
    for (;;) {
      const size_t q = seen_.find("\x1b[?u");
      if (q == std::string::npos) break;
      if (kitty_) Send("\x1b[?0u");
      seen_.erase(q, 4);
    }
    for (;;) {
      const size_t q = seen_.find("\x1b[c");
      if (q == std::string::npos) break;
      Send("\x1b[?62;22c");
      seen_.erase(q, 3);
    }
    return true;
  }
  bool kitty_;
  int master_ = -1;
  pid_t pid_ = -1;
  size_t last_ = 0;
  std::string seen_;
};

bool Have(const char* program) {
  const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Esc until the screen reacts: ZEVA at its menu (Esc opens the help, the
// next Esc closes it), vim in insert mode (Esc ends it, "i" enters it again),
// in a terminal that speaks the kitty keyboard protocol and in one that does
// not (where a lone Esc byte is told from a sequence by waiting).
void BM_EscLatency(benchmark::State& state) {
  const bool vim = state.range(0) >= 2;
  const bool kitty = state.range(0) % 2 == 0;
  if (vim && !Have("vim")) {
    state.SkipWithError("vim is not installed");
    return;
  }
  PtyProgram p(vim ? std::vector<std::string>{"vim", "-u", "DEFAULTS", "-i", "NONE", "-N", "--noplugin"}
                   : std::vector<std::string>{ZEVA_BINARY},
               kitty ? "xterm-kitty" : "xterm-256color", kitty);
  p.Settle(500);
  const std::string esc = kitty ? "\x1b[27u" : "\x1b";
  for (auto _ : state) {
    state.PauseTiming();
    if (vim) {
      p.Send("i");
      p.Settle(150);
    }
    state.ResumeTiming();
    p.Send(esc);
    state.SetIterationTime(p.UntilFirstByte(2000));
    state.PauseTiming();
    p.Settle(150);
    state.ResumeTiming();
  }
  if (!p.ok) state.SkipWithError("no reaction");
}
BENCHMARK(BM_EscLatency)
    ->Arg(0)->Arg(1)->Arg(2)->Arg(3)
    ->ArgName("zevaKitty0_zevaLegacy1_vimKitty2_vimLegacy3")
    ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// Bytes written per typed character in a text field: ZEVA's first field of
// the basic data, dialog's and whiptail's input box.
void BM_TypedCharBytes(benchmark::State& state) {
  const char* const names[] = {"zeva", "dialog", "whiptail"};
  const auto which = static_cast<int>(state.range(0));
  if (which > 0 && !Have(names[which])) {
    state.SkipWithError("not installed");
    return;
  }
  std::vector<std::string> argv;
  if (which == 0) argv = {ZEVA_BINARY};
  if (which == 1) argv = {"dialog", "--inputbox", "Name", "8", "60"};
  if (which == 2) argv = {"whiptail", "--inputbox", "Name", "8", "60"};
  PtyProgram p(argv, "xterm-256color", false);
  p.Settle(500);
  if (which == 0) {
    p.Send("\r");  // the menu "Eingabe"
    p.Settle(200);
    p.Send("\r");  // "Grundgrößen": the form, in its first field
    p.Settle(200);
  }
  size_t bytes = 0;
  long typed = 0;
  for (auto _ : state) {
    p.Send(typed % 2 == 0 ? "a" : "b");
    bytes += p.Settle(100);
    ++typed;
  }
  state.counters["bytes_per_char"] = static_cast<double>(bytes) / static_cast<double>(std::max(typed, 1L));
}
BENCHMARK(BM_TypedCharBytes)->Arg(0)->Arg(1)->Arg(2)->ArgName("zeva0_dialog1_whiptail2")->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
