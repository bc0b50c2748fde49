// SPDX-License-Identifier: GPL-3.0-or-later
// Which printer the printouts go to, read from the command line
// (--drucker=ZIEL) or the environment (ZEVA_DRUCKER) at start.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printer/layer.h"
#include "printer/printer.h"

namespace zeva::printer {

struct PrinterChoice {
  enum class Kind { System, Pdf, File };
  Kind kind = Kind::Pdf;
  std::string queue;  // System: the queue, empty for the default destination
  bool operator==(const PrinterChoice&) const = default;
};

// "system", "system:NAME", "pdf" or "datei"; anything else is no choice.
std::optional<PrinterChoice> ParseTarget(std::string_view target);

// What the start options ask for.
struct StartOptions {
  bool help = false;
  bool version = false;
  std::optional<PrinterChoice> printer;  // none: neither option nor variable
  std::string error;                     // a one-line message when they are wrong
};

// args without the program name; env is ZEVA_DRUCKER (null or empty: unset).
// The option wins over the variable.
StartOptions ParseStartOptions(const std::vector<std::string>& args, const char* env);

// The text of zeva --help.
std::string HelpText();

// The text of zeva --version: the version and the licence.
std::string VersionText();

// Without a choice: the system's printer when a CUPS server answers and has a
// default destination, else PDF files.
PrinterChoice DefaultChoice();

std::unique_ptr<Printer> MakePrinter(const PrinterChoice& choice, const std::filesystem::path& folder);

// Without a choice: a printer that makes DefaultChoice at its first printout,
// not at start (the start neither waits for a CUPS server nor loads libcups),
// and sends that and every later job to the printer chosen.
std::unique_ptr<Printer> MakeDefaultPrinter(const std::filesystem::path& folder);

// For main: reads argv and ZEVA_DRUCKER; sets printer and returns -1 to go
// on, or writes the help (to out) or the error (to err) and returns the exit
// status (0 after the help or the version, 2 for wrong options).
int ReadStartOptions(int argc, char** argv, std::unique_ptr<Printer>& printer, std::FILE* out = stdout,
                     std::FILE* err = stderr);

}  // namespace zeva::printer
