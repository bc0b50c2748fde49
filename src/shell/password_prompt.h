// SPDX-License-Identifier: GPL-3.0-or-later
// The password for an encrypted test on the command line: typed on the
// terminal without echo, never taken from the arguments or the environment.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "shell/layer.h"
#include "base/secret.h"

namespace zeva::shell {

// Whether the standard input is a terminal a password can be typed on.
bool InputIsTerminal();

// Writes prompt (UTF-8) to err and reads one line from the terminal with the
// echo off; the terminal is as before afterwards. Nothing when the input is
// no terminal, or the user ended it (Ctrl-C, Ctrl-D, the end of the input).
std::optional<base::Secret> ReadPasswordFromTerminal(std::FILE* err, std::string_view prompt);

}  // namespace zeva::shell
