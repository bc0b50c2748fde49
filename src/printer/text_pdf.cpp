// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/text_pdf.h"

#include <cstdio>
#include <vector>

#include "base/cp437.h"
#include "printer/pdf_page.h"

namespace zeva::printer {

namespace {

// Courier advances 600/1000 of its size: 80 columns fill the type area.
constexpr double kFontSize = kColumnWidth / 0.6;
// From the top of a line down to its baseline: the size is 6.0236 / 0.6 = 10.039 points, so this
// is about 6.315.
constexpr double kAscent = 0.629 * kFontSize;

// A character of a page line (Unicode) in the PDF's WinAnsi encoding.
char WinAnsi(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  // Here WinAnsi has the same codes as Unicode, so U+00E4 is simply the byte 0xE4.
  if (c >= 0xA0 && c <= 0xFF) return static_cast<char>(c);
  switch (c) {
    case U'\u2500': case U'\u2504': case U'\u2508': return '-';
    case U'\u2550': return '=';
    case U'\u2502': case U'\u2551': return '|';
    case U'\u2591': case U'\u2592': case U'\u2593': case U'\u2588':
    case U'\u2580': case U'\u2584': case U'\u258C': case U'\u2590': case U'\u25A0': return '#';
    case U'\u20AC': return '\x80';
    case U'\u2022': return '\x95';
    default: break;
  }
  // Has to follow the switch: the straight lines handled there lie in this range too and would
  // turn into "+".
  if (c >= 0x2500 && c <= 0x257F) return '+';  // corners, tees, crossings
  return '?';
}

std::string PdfString(const std::string& utf8) {
  std::string out = "(";
  std::string_view rest = utf8;
  while (!rest.empty()) {
    const Utf8Step step = DecodeUtf8(rest);
    // A sequence that cannot be decoded has length 0; stepping over one byte and showing "?" keeps
    // the loop moving to its end.
    const size_t n = step.length == 0 ? 1 : step.length;
    const char c = step.length == 0 ? '?' : WinAnsi(step.cp);
    rest.remove_prefix(n);
    // Parentheses delimit a PDF string and the backslash escapes, so each of them in the text
    // needs a backslash before it.
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// A text string of the document information: UTF-16BE with its mark, in hex.
std::string InfoString(const std::string& utf8) {
  std::string out = "<FEFF";
  std::string_view rest = utf8;
  char hex[8];
  while (!rest.empty()) {
    const Utf8Step step = DecodeUtf8(rest);
    const size_t n = step.length == 0 ? 1 : step.length;
    char32_t c = step.length == 0 ? U'?' : step.cp;
    rest.remove_prefix(n);
    if (c >= 0x10000) {
      // Beyond 16 bits a character takes two surrogates: U+1F600 less 0x10000 is 0xF600, which
      // gives D83D here and DE00 below.
      c -= 0x10000;
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(0xD800 + (c >> 10)));
      out += hex;
      c = 0xDC00 + (c & 0x3FF);
    }
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
    out += hex;
  }
  return out + ">";
}

// Fixed notation, because PDF numbers have no exponent form.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

}  // namespace

// Builds the whole file in memory: first the bodies of the objects, then the file around them,
// noting where each object starts, and last the cross-reference table made from those offsets. The
// object numbers are fixed by position, objects[k] being object k + 1, so references can be
// written before the objects they point to.
std::string TextPdf(std::string_view cp437, const JobTitle& title) {
  const std::vector<Page> pages = LayOut(cp437);
  // Objects: 1 catalog, 2 page tree, 3 font, 4 information, then per page
  // the page and its content.
  std::vector<std::string> objects(4 + 2 * pages.size());
  objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
  std::string kids;
  // Page i is object 5 + 2i and its content 6 + 2i: two pages are objects 5 and 7, with contents 6
  // and 8.
  for (size_t i = 0; i < pages.size(); ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>";
  objects[3] = "<< /Title " + InfoString(TitleText(title)) + " /Creator (ZEVA) /Producer (ZEVA) >>";
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string content = "BT\n/F1 " + Number(kFontSize) + " Tf\n";
    for (size_t l = 0; l < pages[i].size(); ++l) {
      if (pages[i][l].empty()) continue;
      const double baseline = kTopMargin + static_cast<double>(l) * kLineHeight + kAscent;
      content += "1 0 0 1 " + Number(kLeftMargin) + " " + Number(kPageHeight - baseline) + " Tm " +
                 PdfString(pages[i][l]) + " Tj\n";
    }
    content += "ET\n";
    objects[4 + 2 * i] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(kPageWidth) + " " +
                         Number(kPageHeight) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                         std::to_string(6 + 2 * i) + " 0 R >>";
    objects[5 + 2 * i] = "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream";
  }
  // The four bytes above 0x7F in a comment mark the file as binary for programs that transfer it.
  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  // One entry more than there are objects: number 0 is the head of the free list.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char entry[24];
  for (size_t off : offsets) {
    // Each entry must be exactly 20 bytes, so the blank before the newline belongs to it; readers
    // find an entry by its number times 20.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace zeva::printer
