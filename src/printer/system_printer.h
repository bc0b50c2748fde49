// SPDX-License-Identifier: GPL-3.0-or-later
// The printers this system has besides ZEVA.PRN: its printing service and
// PDF files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "printer/layer.h"
#include "printer/printer.h"

namespace zeva::printer {

// The system's printing service; an empty queue is the default printer.
std::unique_ptr<Printer> MakeSystemPrinter(const std::string& queue);

// Each printout as a PDF file of its own in folder.
std::unique_ptr<Printer> MakePdfPrinter(const std::filesystem::path& folder);

// The name of the default printer when the printing service has one; empty
// otherwise.
std::string SystemDefaultDestination();

}  // namespace zeva::printer
