// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/system_printer.h"

#include "printer/cups_printer.h"
#include "printer/pdf_printer.h"

namespace zeva::printer {

// Binds the system-neutral factory functions to CUPS and the PDF printer, so that callers such as
// MakePrinter and DefaultChoice need neither class.
std::unique_ptr<Printer> MakeSystemPrinter(const std::string& queue) {
  return std::make_unique<CupsPrinter>(queue);
}

std::unique_ptr<Printer> MakePdfPrinter(const std::filesystem::path& folder) {
  return std::make_unique<PdfPrinter>(folder);
}

std::string SystemDefaultDestination() { return CupsDefaultDestination(); }

}  // namespace zeva::printer
