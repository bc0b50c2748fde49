// SPDX-License-Identifier: GPL-3.0-or-later
// Which device a program runs on: a terminal on standard input and output
// means the terminal; otherwise (started from a desktop, or with its input or
// output redirected) a window.
#pragma once

#include <memory>
#include <string>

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

}  // namespace zeva::launch
