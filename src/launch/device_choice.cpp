// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/device_choice.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "base/signals.h"
#include "term/terminal.h"
#ifdef ZEVA_HAVE_SDL
#include "window/sdl_device.h"
#endif

namespace zeva::launch {

void EndBySignal(int sig) {
  RaiseDefaultAction(sig);
  std::_Exit(128 + sig);  // a signal whose default is to be ignored
}

DeviceKind ChooseDevice(bool inputIsTerminal, bool outputIsTerminal) {
  return inputIsTerminal && outputIsTerminal ? DeviceKind::Terminal : DeviceKind::Window;
}

std::unique_ptr<Device> OpenDevice(const std::string& windowTitle) {
  if (ChooseDevice(isatty(0) == 1, isatty(1) == 1) == DeviceKind::Terminal) {
    auto terminal = std::make_unique<TerminalDevice>(0, 1);
    terminal->Open();
    return terminal;
  }
#ifdef ZEVA_HAVE_SDL
  auto window = std::make_unique<SdlDevice>(windowTitle);
  try {
    window->Open();
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(std::string("kein Terminal an Ein- und Ausgabe, und kein Fenster möglich (") +
                             e.what() + ")");
  }
  return window;
#else
  (void)windowTitle;
  throw std::runtime_error("kein Terminal an Ein- und Ausgabe (ohne SDL2 gebaut: kein Fenster möglich)");
#endif
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv + (argc > 0 ? 1 : 0), argv + argc}; }

std::filesystem::path DocumentsFolder() { return {}; }

void AttachTextOutput() {}

void DetachTextOutput() {}

void TellUser(const std::string&, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace zeva::launch
