#include "printer/system_printer.h"

#include "base/error.h"
#include "printer/pdf_printer.h"

namespace zeva::printer {

namespace {

class Unavailable : public ui::Printer {
 public:
  explicit Unavailable(const char* what) : what_(what) {}
  using Printer::Print;
  void Print(std::string_view, SourceLocation where) override { Fail(kErrDeviceFault, what_, where); }

 private:
  const char* what_;
};

}  // namespace

std::unique_ptr<ui::Printer> MakeSystemPrinter(const std::string&) {
  return std::make_unique<Unavailable>("Drucken unter Windows noch nicht m\x94glich");
}

std::unique_ptr<ui::Printer> MakePdfPrinter(const std::filesystem::path& folder) {
  return std::make_unique<PdfPrinter>(folder);
}

std::string SystemDefaultDestination() { return {}; }

}  // namespace zeva::printer
