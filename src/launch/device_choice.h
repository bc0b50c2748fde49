// SPDX-License-Identifier: GPL-3.0-or-later
// Which device a program runs on: a terminal on standard input and output
// means the terminal; otherwise (started from a desktop, or with its input or
// output redirected) a window.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launch/layer.h"
#include "ui/device.h"

namespace zeva::launch {

enum class DeviceKind { Terminal, Window };

// Ends the process by sig with the signal's default action, as if it had not
// been caught: the parent sees the signal (a shell: status 128 + sig).
[[noreturn]] void EndBySignal(int sig);

DeviceKind ChooseDevice(bool inputIsTerminal, bool outputIsTerminal);

// Opens the device ChooseDevice picks for this process's standard input and
// output. Throws std::runtime_error with the reason (in German) when it cannot
// be opened.
std::unique_ptr<Device> OpenDevice(const std::string& windowTitle);

// Text on standard output and error (--help, --version, a wrong option, an
// export): a Windows window program has no console of its own, so one started
// from cmd or PowerShell writes into that console, as UTF-8; output that is
// redirected goes where it was sent. Nothing to do elsewhere.
void AttachTextOutput();

// Before the window opens: the console borrowed by AttachTextOutput is let
// go, so that the console keeps its prompt and the program its window.
void DetachTextOutput();

// A message for a program without a terminal to write it to: the window
// program on Windows shows it in a message box; elsewhere it goes to
// standard error.
void TellUser(const std::string& title, const std::string& text);

// The program's arguments (without its name) in UTF-8: on Windows from the
// command line in UTF-16, whatever the code page, so that a file name with
// umlauts arrives whole.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The user's own documents folder (Windows: "Dokumente", wherever it was
// moved to, made if it is missing); empty where there is none to name, and
// on other systems.
std::filesystem::path DocumentsFolder();

}  // namespace zeva::launch
