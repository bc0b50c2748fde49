// SPDX-License-Identifier: GPL-3.0-or-later
// Printouts that become files while the pupils' data are encrypted: asked
// first, and written as age files where the teacher wants them so.
#include <cerrno>
#include <string>
#include <string_view>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/vault.h"
#include "printer/printer.h"

namespace zeva::printer {

// Stands between the public Print of a titled job and the printer's Send. Only a printer that
// writes files, given a job with pupils' data, makes the vault ask; the answer leads to Send, to
// SendEncrypted or to no printout. Whatever text comes back becomes the note for TakeNote, so a
// refusal is a note and not an error.
std::string Printer::SendAsked(const PrintJob& job, SourceLocation where) {
  if (WritesAFile() && job.title().pupilsData) {
    switch (TheVault().AskExportForm()) {
      case ExportForm::kNone: return Utf8ToCp437("Nicht gedruckt: keine unverschlüsselte Datei gewünscht");
      case ExportForm::kEncrypted: return SendEncrypted(job.bytes(), job.title(), where);
      case ExportForm::kPlain: break;
    }
  }
  return Send(job.bytes(), job.title(), where);
}

// The fallback sends the job unsealed; a printer whose WritesAFile is true has to override it to
// get an encrypted file.
std::string Printer::SendEncrypted(std::string_view job, const JobTitle& title, SourceLocation where) {
  return Send(job, title, where);
}

std::string FilePrinter::SendEncrypted(std::string_view job, const JobTitle&, SourceLocation where) {
  const std::filesystem::path file = AgePathOf(path_);
  std::string held;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) held = ReadFileBytes(file, where);
  held.append(job);
  try {
    WriteFileAtomic(file, TheVault().Seal(held, where), where);
  } catch (const RuntimeError&) {
    // A failure to seal or to write is reported as a device fault, as in Print; one from
    // ReadFileBytes above passes through unchanged.
    Fail(kErrDeviceFault, where);
  }
  return Utf8ToCp437("Verschlüsselt angehängt an ") + file.filename().string();
}

}  // namespace zeva::printer
