// SPDX-License-Identifier: GPL-3.0-or-later
// Which printer the printouts go to: the targets that the command line
// (--drucker=ZIEL) or the environment (ZEVA_DRUCKER) name, and the printer
// made for each.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// Without a choice: the system's printer when a CUPS server answers and has a
// default destination, else PDF files.
PrinterChoice DefaultChoice();

std::unique_ptr<Printer> MakePrinter(const PrinterChoice& choice, const std::filesystem::path& folder);

// Without a choice: a printer that makes DefaultChoice at its first printout,
// not at start (the start neither waits for a CUPS server nor loads libcups),
// and sends that and every later job to the printer chosen.
std::unique_ptr<Printer> MakeDefaultPrinter(const std::filesystem::path& folder);

}  // namespace zeva::printer
