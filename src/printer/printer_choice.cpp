// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/printer_choice.h"

#include "printer/system_printer.h"

namespace zeva::printer {

namespace {

// Decides which printer a printout goes to and makes it. DefaultPrinter puts that decision off:
// its first job runs DefaultChoice and MakePrinter, chosen_ keeps the result, and that job and the
// later ones are passed on to it. ParseTarget gives the same PrinterChoice from a target's text,
// so both ways end in MakePrinter.
class DefaultPrinter : public Printer {
 public:
  explicit DefaultPrinter(std::filesystem::path folder) : folder_(std::move(folder)) {}
  using Printer::Print;
  void Print(std::string_view job, SourceLocation where = SourceLocation::current()) override {
    Chosen().Print(job, where);
  }

 protected:
  std::string Send(std::string_view job, const JobTitle& title, SourceLocation where) override {
    // Wrapped as a PrintJob again so that the chosen printer's public Print runs, with its own
    // question before a file. This class leaves WritesAFile at false, so the question is not asked
    // twice.
    PrintJob titled(title);
    titled.Append(job);
    Printer& p = Chosen();
    p.Print(titled, where);
    return p.TakeNote();
  }

 private:
  Printer& Chosen() {
    if (!chosen_) chosen_ = MakePrinter(DefaultChoice(), folder_);
    return *chosen_;
  }

  std::filesystem::path folder_;
  std::unique_ptr<Printer> chosen_;
};

}  // namespace

std::optional<PrinterChoice> ParseTarget(std::string_view target) {
  using Kind = PrinterChoice::Kind;
  if (target == "system") return PrinterChoice{Kind::System, ""};
  // "system:" is 7 characters long: "system:lp1" gives the queue "lp1", while "system:" with
  // nothing after it is no choice.
  if (target.starts_with("system:") && target.size() > 7) return PrinterChoice{Kind::System, std::string(target.substr(7))};
  if (target == "pdf") return PrinterChoice{Kind::Pdf, ""};
  if (target == "datei") return PrinterChoice{Kind::File, ""};
  return std::nullopt;
}

PrinterChoice DefaultChoice() {
  if (!SystemDefaultDestination().empty()) return {PrinterChoice::Kind::System, ""};
  return {PrinterChoice::Kind::Pdf, ""};
}

std::unique_ptr<Printer> MakePrinter(const PrinterChoice& choice, const std::filesystem::path& folder) {
  switch (choice.kind) {
    case PrinterChoice::Kind::System:
      return MakeSystemPrinter(choice.queue);
    case PrinterChoice::Kind::File:
      return std::make_unique<FilePrinter>(folder);
    case PrinterChoice::Kind::Pdf:
    default:
      return MakePdfPrinter(folder);
  }
}

std::unique_ptr<Printer> MakeDefaultPrinter(const std::filesystem::path& folder) {
  return std::make_unique<DefaultPrinter>(folder);
}

}  // namespace zeva::printer
