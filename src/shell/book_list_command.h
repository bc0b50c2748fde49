// SPDX-License-Identifier: GPL-3.0-or-later
// "zeva --notenliste BUCH.notenbuch [-o LISTE.pdf|LISTE.csv]": a grade book's
// conference list from the command line, without opening the screen.
#pragma once

#include <cstdio>

#include "shell/layer.h"
#include "shell/command_line.h"

namespace zeva::shell {

// Runs the command as the command line's table gives it. Exit status 0
// after the file was written, 1 with a one-line message on err when the
// book is missing or bad or the output cannot be written (nothing is left
// half-written then; only a regular file or a new name is written). The
// output's ending chooses PDF or CSV; without -o it is BUCH.pdf beside the
// book, and an existing file of that name is kept.
int RunBookList(const CommandRequest& request, std::FILE* out, std::FILE* err);

}  // namespace zeva::shell
