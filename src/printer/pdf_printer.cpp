// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/pdf_printer.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/path_text.h"
#include "base/vault.h"
#include "printer/new_file.h"
#include "printer/pdf_page.h"

namespace zeva::printer {

namespace {

// A CP437 text as a part of a file name (UTF-8).
std::string SafePart(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    const bool unsafe = c < 0x20 || c == 0x7F || c == ' ' || c == '/' || c == '\\' || c == ':' || c == '*' ||
                        c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
    out += unsafe ? '_' : static_cast<char>(c);
  }
  out = Cp437ToUtf8(out);
  // A leading dot would hide the file.
  if (!out.empty() && out[0] == '.') out[0] = '_';
  return out;
}

// The reason a file could not be written, for the error box (CP437).
std::string Reason(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return "PDF nicht gespeichert: keine Schreibrechte im Ordner";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "PDF nicht gespeichert: Datentr\x84ger voll";
    case ENOENT:
    case ENOTDIR:
      return "PDF nicht gespeichert: Ordner nicht gefunden";
    default:
      return "PDF nicht gespeichert: Schreibfehler";
  }
}

}  // namespace

std::string PdfFileName(const JobTitle& title, std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M", &local);
  std::string name = SafePart(title.printout.empty() ? std::string("Ausdruck") : title.printout);
  // The test's name is cut where the file name would grow too long for a
  // file system (a name read from a file may be any length).
  constexpr size_t kTestNameCut = 40;
  if (!title.test.empty()) name.append("-").append(SafePart(title.test.substr(0, kTestNameCut)));
  name.append("-").append(stamp).append(".pdf");
  return name;
}

void PdfPrinter::Print(std::string_view job, SourceLocation where) { Send(job, JobTitle{"Ausdruck", ""}, where); }

std::string PdfPrinter::Send(std::string_view job, const JobTitle& title, SourceLocation where) {
  const std::string pdf = RenderPdf(job, title, where);
  std::filesystem::path written;
  if (const int err = WriteNewFile(folder_, PdfFileName(title, clock_()), pdf, written); err != 0)
    Fail(kErrDeviceFault, Reason(err), where);
  last_ = written;
  return "Gespeichert als " + Utf8ToCp437(Utf8OfPath(written.filename()));
}

std::string PdfPrinter::SendEncrypted(std::string_view job, const JobTitle& title, SourceLocation where) {
  const std::string sealed = TheVault().Seal(RenderPdf(job, title, where), where);
  std::filesystem::path written;
  const std::string name = PdfFileName(title, clock_()) + std::string(kAgeSuffix);
  if (const int err = WriteNewFile(folder_, name, sealed, written); err != 0) Fail(kErrDeviceFault, Reason(err), where);
  last_ = written;
  return "Verschl\x81sselt als " + Utf8ToCp437(Utf8OfPath(written.filename()));
}

}  // namespace zeva::printer
