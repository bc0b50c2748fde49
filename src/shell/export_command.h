// SPDX-License-Identifier: GPL-3.0-or-later
// "zeva --export DATEI.seq [-o AUS.csv]": a saved test as a CSV file, and
// "zeva --rueckmeldung DATEI.seq [-o AUS.pdf]": its result slips as a PDF,
// from the command line, without opening the screen.
#pragma once

#include <cstdio>
#include <optional>
#include <span>

#include "shell/layer.h"
#include "shell/command_line.h"

namespace zeva::shell {

// The two commands, as the command line's table runs them. The exit status
// is 0 after the file was written, 1 with a one-line message on err when the
// test file is missing or bad, cannot be evaluated, or the output cannot be
// written (nothing is left half-written then; only a regular file or a new
// name is written, never a device or a FIFO). Without -o the output is
// DATEI.csv (DATEI.pdf) beside the test file and an existing file of that
// name is kept; a file named with -o is replaced.
int RunExport(const CommandRequest& request, std::FILE* out, std::FILE* err);
int RunSlips(const CommandRequest& request, std::FILE* out, std::FILE* err);

// The command line (args without the program's name) read by
// ParseCommandLine and run when it is one of the commands: its exit status
// (2 for a command line it cannot read); nothing when it asks for no command.
std::optional<int> RunExportCommand(std::span<const char* const> args, std::FILE* out, std::FILE* err);

}  // namespace zeva::shell
