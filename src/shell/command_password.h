// SPDX-License-Identifier: GPL-3.0-or-later
// The password of an encrypted file named on the command line (a test for
// --export and --rueckmeldung, a grade book for --notenliste): asked on the
// terminal for the time of one command, then forgotten.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/layer.h"
#include "base/error.h"

namespace zeva::shell {

// Whether the file named is read from an age file: by its name, the .age
// file beside a plain name that is not there, or the format's first line.
bool IsEncryptedFile(const std::filesystem::path& named, size_t limit);

// While it lives, the vault asks for the password on the terminal (without
// echo, at most three tries, never from the arguments or the environment);
// afterwards the vault has neither asker nor password.
class TerminalPassword {
 public:
  TerminalPassword(const std::string& file, std::FILE* err);
  ~TerminalPassword();
  TerminalPassword(const TerminalPassword&) = delete;
  TerminalPassword& operator=(const TerminalPassword&) = delete;

  // Why reading an encrypted file failed, in one line (UTF-8): no terminal
  // to ask on, a wrong password, a cut or a damaged file. Nothing for a
  // plain file, whose failure the command words itself.
  std::optional<std::string> Why(const RuntimeError& e, bool encrypted) const;

 private:
  static constexpr int kTries = 3;
  int tries_ = 0;
  bool noTerminal_ = false;
};

}  // namespace zeva::shell
