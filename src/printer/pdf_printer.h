// SPDX-License-Identifier: GPL-3.0-or-later
// Each printout as a PDF file of its own in a folder.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "printer/layer.h"
#include "printer/printer.h"

namespace zeva::printer {

// The file name of a printout made at time t (local time):
// "Auswertung-Mathe_1-2026-12-22-0815.pdf". Umlauts are kept; blanks and
// characters that do not belong in a file name become "_".
std::string PdfFileName(const JobTitle& title, std::time_t t);

class PdfPrinter : public Printer {
 public:
  using Clock = std::function<std::time_t()>;
  explicit PdfPrinter(std::filesystem::path folder, Clock clock = [] { return std::time(nullptr); })
      : folder_(std::move(folder)), clock_(std::move(clock)) {}
  using Printer::Print;
  // An untitled job is filed as "Ausdruck".
  void Print(std::string_view job, SourceLocation where = SourceLocation::current()) override;
  // The file the last printout went to.
  const std::filesystem::path& last() const { return last_; }

 protected:
  std::string Send(std::string_view job, const JobTitle& title, SourceLocation where) override;
  bool WritesAFile() const override { return true; }
  std::string SendEncrypted(std::string_view job, const JobTitle& title, SourceLocation where) override;

 private:
  std::filesystem::path folder_;
  Clock clock_;
  std::filesystem::path last_;
};

}  // namespace zeva::printer
