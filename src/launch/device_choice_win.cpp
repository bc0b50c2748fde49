// SPDX-License-Identifier: GPL-3.0-or-later
// Which device a program starts on under Windows: started in a console
// (Windows Terminal, cmd, PowerShell) the console; started from Explorer or
// the Start menu, or with its input or output redirected, a window.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/signals.h"
#include "base/win32.h"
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

// A standard handle that leads somewhere: a console, a file or a pipe.
bool Usable(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

UINT gOutputCp = 0;      // the console's code page before, given back at the end
bool gAttached = false;  // writing into the console of the program that started this one

void GiveBackCodePage() {
  // What is still buffered goes out in UTF-8 first.
  std::fflush(stdout);
  std::fflush(stderr);
  if (gOutputCp != 0) SetConsoleOutputCP(gOutputCp);
  gOutputCp = 0;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return {argv + (argc > 0 ? 1 : 0), argv + argc};
  std::vector<std::string> args;
  for (int i = 1; i < n; ++i) args.push_back(win32::Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

std::filesystem::path DocumentsFolder() {
  PWSTR path = nullptr;
  std::filesystem::path folder;
  if (SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &path) == S_OK && path) folder = path;
  CoTaskMemFree(path);
  return folder;
}

void AttachTextOutput() {
  const bool out = Usable(STD_OUTPUT_HANDLE);
  const bool err = Usable(STD_ERROR_HANDLE);
  if ((!out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    gAttached = true;
    if (!out && std::freopen("CONOUT$", "w", stdout)) std::fputs("\n", stdout);  // off the prompt's line
    if (!err) std::freopen("CONOUT$", "w", stderr);
  }
  // The texts are UTF-8; the console shows them so (not "dÃ¼rfen") and gets
  // its own code page back at the end. The C library would read them in the
  // code page of its locale on their way to a console: they go as they are
  // (a console starts a new line at a line feed alone), and whole, not byte
  // by byte, which would cut a letter's bytes apart.
  const UINT cp = GetConsoleOutputCP();
  if (cp != 0 && cp != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
    gOutputCp = cp;
    std::atexit(GiveBackCodePage);
  }
  DWORD mode = 0;
  for (auto [which, file] : {std::pair{STD_OUTPUT_HANDLE, stdout}, std::pair{STD_ERROR_HANDLE, stderr}}) {
    if (!GetConsoleMode(GetStdHandle(which), &mode)) continue;
    _setmode(_fileno(file), _O_BINARY);
    std::setvbuf(file, nullptr, _IOFBF, 1 << 16);
  }
}

void DetachTextOutput() {
  GiveBackCodePage();
  if (!gAttached) return;
  std::fflush(stdout);
  std::fflush(stderr);
  FreeConsole();
  gAttached = false;
}

void TellUser(const std::string& title, const std::string& text) {
  if (Usable(STD_ERROR_HANDLE)) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return;
  }
  // While Windows ends the session no box is waited for.
  if (GetSystemMetrics(SM_SHUTTINGDOWN)) return;
  MessageBoxW(nullptr, win32::Wide(text).c_str(), win32::Wide(title).c_str(),
              MB_OK | MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
}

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
