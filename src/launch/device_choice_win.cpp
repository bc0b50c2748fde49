// SPDX-License-Identifier: GPL-3.0-or-later
// Which device a program starts on under Windows: started in a console
// (Windows Terminal, cmd, PowerShell) the console; started from Explorer or
// the Start menu, or with its input or output redirected, a window.
#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "base/signals.h"
#include "launch/device_choice.h"
#include "term/terminal.h"
#include "window/win32_window.h"

namespace zeva::launch {

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// True under Wine: its console is the Unix terminal the program was started
// in, with no shell process of its own.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// True when the console was made for this program alone: it was started
// from Explorer or the Start menu, not from a console.
bool OwnConsole() {
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1 && !UnderWine();
}

}  // namespace

void EndBySignal(int sig) {
  RaiseDefaultAction(sig);
  std::_Exit(128 + sig);
}

DeviceKind ChooseDevice(bool inputIsTerminal, bool outputIsTerminal) {
  return inputIsTerminal && outputIsTerminal ? DeviceKind::Terminal : DeviceKind::Window;
}

std::unique_ptr<Device> OpenDevice(const std::string& windowTitle) {
  const bool console = IsConsole(STD_INPUT_HANDLE) && IsConsole(STD_OUTPUT_HANDLE) && !OwnConsole();
  if (ChooseDevice(console, console) == DeviceKind::Terminal) {
    auto terminal = std::make_unique<TerminalDevice>(0, 1);
    terminal->Open();
    return terminal;
  }
  // The console Windows opened for a start from Explorer goes away.
  if (OwnConsole()) FreeConsole();
  auto window = std::make_unique<Win32Window>(windowTitle);
  window->Open();
  return window;
}

}  // namespace zeva::launch
