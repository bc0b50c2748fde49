// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the terminal path: a key to the presented frame, the bytes of
// a highlight move and of a full repaint, start-up to the first frame (in
// process, and the program in a pseudo-terminal beside dialog), the
// grade-distribution screen drawn and presented in each picture mode, and in a
// pseudo-terminal the reaction to Esc (beside vim) and the bytes per typed
// character (beside dialog and whiptail).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

using namespace zeva;  // the folders by name (ui::, core::)
using namespace zeva::term;
using namespace zeva::shell;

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

// The full path of a program on PATH, empty when there is none.
std::string Which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = (end > start ? dirs.substr(start, end - start) : ".") + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

struct Stop {};

// Renders every presented screen into terminal bytes as the terminal device
// does; the input comes from a callback.
class RenderingDevice : public ui::Device {
 public:
  explicit RenderingDevice(std::function<ui::Event()> input, term::PictureMode picture = term::PictureMode::Cells)
      : writer(term::ColorMode::Truecolor, picture), input_(std::move(input)) {}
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

  term::FrameWriter writer;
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
    t.Points[s][1] = Tenths(10 * (12 + (s * 7) % 29));
  }
}

// Drawing the grade-distribution screen and presenting it after a text
// screen (a full frame), per picture mode: cells, sixel, kitty. CPU time per
// iteration; the bytes of the graphics frame as a counter.
void BM_GradeScreen(benchmark::State& state) {
  const auto picture = static_cast<term::PictureMode>(state.range(0));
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

// The peak resident memory (kB) of a running process: VmHWM in its status.
// Read after exec, it is the program's own, not the pages of the forked copy
// of the benchmark that ru_maxrss would count.
long PeakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// A program in a pseudo-terminal of 80 x 25: the time from fork to the first
// output holding marker, and its peak resident memory (kB) until then.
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
    f.peakKb = PeakResidentKb(pid);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(master);
  return f;
}

// Start-up of the built program to its title text, side by side with dialog
// showing a message box in the same pseudo-terminal; the ratios are ZEVA's
// figure over dialog's (the mean of each over all iterations).
void BM_StartupBesideDialog(benchmark::State& state) {
  const std::string dialog = "dialog";
  double zevaMs = 0, dialogMs = 0;
  long zevaKb = 0, dialogKb = 0;
  int n = 0;
  for (auto _ : state) {
    const StartFigures z = StartInPty({ZEVA_BINARY}, "Notenblick V 4.0");
    const StartFigures d = StartInPty({Which(dialog), "--msgbox", "Notenblick", "8", "40"}, "Notenblick");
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
    std::string out = state.range(0) == 0 ? term::KittyPicture(s) : term::SixelPicture(s, 640, 384);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PictureEncode)->Arg(0)->Arg(1)->ArgName("kitty0_sixel1")->Unit(benchmark::kMillisecond);

// A program in an 80 x 25 pseudo-terminal that answers the probe as the
// terminal given: the device attributes, and where the terminal speaks the
// kitty keyboard protocol, the protocol's flags as the program set, pushed
// and popped them, as a kitty terminal keeps them.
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
  // The kitty keyboard flags in force (0: the program has not turned the
  // protocol on, keys come as in any terminal).
  int KittyFlags() const { return flags_.back(); }
  // The Esc key as this terminal sends it now: CSI 27 u once the program
  // asked for unambiguous keys (flag 1), else the lone byte.
  std::string Esc() const { return kitty_ && (KittyFlags() & 1) ? "\x1b[27u" : "\x1b"; }
  bool ok = true;

 private:
  bool ReadSome(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[65536];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    last_ = static_cast<size_t>(n);
    pending_.append(buf, last_);
    Answer();
    return true;
  }
  // Answers the queries in what the program wrote, in their order, and
  // follows the kitty flags; an unfinished sequence waits for the next read.
  void Answer() {
    size_t at = 0;
    for (;;) {
      const size_t csi = pending_.find("\x1b[", at);
      if (csi == std::string::npos) {
        at = pending_.size();
        break;
      }
      size_t end = csi + 2;
      while (end < pending_.size() && std::strchr("0123456789;:?<>=", pending_[end])) ++end;
      if (end == pending_.size()) {
        at = csi;
        break;
      }
      const std::string params = pending_.substr(csi + 2, end - csi - 2);
      const char final = pending_[end];
      at = end + 1;
      if (final == 'c' && params.empty()) Send("\x1b[?62;22c");
      if (final != 'u' || !kitty_ || params.empty()) continue;
      const int n = std::atoi(params.c_str() + 1);
      switch (params[0]) {
        case '?':
          Send("\x1b[?" + std::to_string(KittyFlags()) + "u");
          break;
        case '>':
          flags_.push_back(n);
          break;
        case '<':
          for (int i = 0; i < std::max(n, 1) && flags_.size() > 1; ++i) flags_.pop_back();
          break;
        case '=': {
          const size_t semi = params.find(';');
          const int mode = semi == std::string::npos ? 1 : std::atoi(params.c_str() + semi + 1);
          int& f = flags_.back();
          f = mode == 1 ? n : mode == 2 ? (f | n) : (f & ~n);
          break;
        }
      }
    }
    pending_.erase(0, at);
  }
  bool kitty_;
  int master_ = -1;
  pid_t pid_ = -1;
  size_t last_ = 0;
  std::string pending_;
  std::vector<int> flags_{0};
};

// Esc until the screen reacts: ZEVA at its menu (Esc opens the help, the
// next Esc closes it), vim in insert mode (Esc ends it, "i" enters it again),
// in a terminal that speaks the kitty keyboard protocol and in one that does
// not. With the protocol on, Esc comes as CSI 27 u and needs no wait; without
// it, a lone Esc byte is told from the start of a sequence by waiting. The
// counter kitty_flags shows the flags the program had set (0: the protocol
// was not on, and the figure is that of the lone byte).
void EscLatency(benchmark::State& state, const std::vector<std::string>& argv, const char* term, bool vim,
                bool kitty) {
  PtyProgram p(argv, term, kitty);
  p.Settle(500);
  for (auto _ : state) {
    state.PauseTiming();
    if (vim) {
      p.Send("i");
      p.Settle(150);
    }
    state.ResumeTiming();
    p.Send(p.Esc());
    state.SetIterationTime(p.UntilFirstByte(2000));
    state.PauseTiming();
    p.Settle(150);
    state.ResumeTiming();
  }
  state.counters["kitty_flags"] = p.KittyFlags();
  if (!p.ok) state.SkipWithError("no reaction");
}

// Bytes written per typed character in a text field: ZEVA's first field of
// the basic data, dialog's and whiptail's input box.
void TypedCharBytes(benchmark::State& state, const std::vector<std::string>& argv, bool zeva) {
  PtyProgram p(argv, "xterm-256color", false);
  p.Settle(500);
  if (zeva) {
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

// The benchmarks beside other programs, each registered when its peer is
// installed; a missing peer is named once.
void RegisterPeerBenchmarks() {
  const std::string zeva = ZEVA_BINARY;
  std::vector<std::string> missing;
  auto have = [&](const char* program, const char* package) {
    if (!Which(program).empty()) return true;
    missing.push_back(std::string(program) + " (Debian package " + package + ")");
    return false;
  };
  if (have("dialog", "dialog")) {
    benchmark::RegisterBenchmark("BM_StartupBesideDialog", BM_StartupBesideDialog)
        ->Iterations(40)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  // vim finds no terminfo entry for xterm-kitty on most machines and would
  // fall back to a plain ANSI terminal: it runs as in xterm and is told to
  // use the kitty protocol there.
  std::vector<std::string> vim = {"vim", "-u", "DEFAULTS", "-i", "NONE", "-N", "--noplugin"};
  std::vector<std::string> vimKitty = vim;
  vimKitty.insert(vimKitty.end(), {"-c", "set keyprotocol=xterm:kitty", "-c", "let &term = &term"});
  const bool haveVim = have("vim", "vim");
  for (const bool kitty : {true, false}) {
    const std::string terminal = kitty ? "kittyKeys" : "legacyKeys";
    const char* zevaTerm = kitty ? "xterm-kitty" : "xterm-256color";
    benchmark::RegisterBenchmark(("BM_EscLatency/zeva/" + terminal).c_str(),
                                 [=](benchmark::State& s) { EscLatency(s, {zeva}, zevaTerm, false, kitty); })
        ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
    if (haveVim) {
      const std::vector<std::string> argv = kitty ? vimKitty : vim;
      benchmark::RegisterBenchmark(("BM_EscLatency/vim/" + terminal).c_str(),
                                   [=](benchmark::State& s) { EscLatency(s, argv, "xterm-256color", true, kitty); })
          ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("BM_TypedCharBytes/zeva", [=](benchmark::State& s) { TypedCharBytes(s, {zeva}, true); })
      ->Iterations(20);
  for (const char* peer : {"dialog", "whiptail"}) {
    if (!have(peer, peer)) continue;
    const std::vector<std::string> argv = {peer, "--inputbox", "Name", "8", "60"};
    benchmark::RegisterBenchmark(("BM_TypedCharBytes/" + std::string(peer)).c_str(),
                                 [=](benchmark::State& s) { TypedCharBytes(s, argv, false); })
        ->Iterations(20);
  }
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  for (const std::string& m : missing) {
    std::fprintf(stderr, "Not installed, its benchmarks beside ZEVA are left out: %s\n", m.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterPeerBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
