// SPDX-License-Identifier: GPL-3.0-or-later
// "zeva --export DATEI.seq [-o AUS.csv]": a saved test as a CSV file, and
// "zeva --rueckmeldung DATEI.seq [-o AUS.pdf]": its result slips as a PDF,
// from the command line, without opening the screen.
#pragma once

#include <cstdio>
#include <optional>
#include <span>

#include "shell/layer.h"

namespace zeva::shell {

// Handles the command line when it asks for an export or the slips (args without the
// program's name); nothing when it does not. The exit status is 0 after
// the file was written, 1 with a one-line message on stderr when the test
// file is missing or bad or the output cannot be written (nothing is left
// half-written then), 2 for a command line it cannot read. Without -o the
// output is DATEI.csv (DATEI.pdf) beside the test file and an existing file of that
// name is kept; a file named with -o is replaced.
std::optional<int> RunExportCommand(std::span<const char* const> args, std::FILE* out, std::FILE* err);

}  // namespace zeva::shell
