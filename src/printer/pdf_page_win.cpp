// SPDX-License-Identifier: GPL-3.0-or-later
// Windows has no cairo: the PDF pages are ZEVA's own.
#include "printer/pdf_page.h"
#include "printer/text_pdf.h"

namespace zeva::printer {

std::string RenderPdf(std::string_view cp437, const JobTitle& title, SourceLocation) {
  return TextPdf(cp437, title);
}

}  // namespace zeva::printer
