// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/book_list_command.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/cp437.h"
#include "base/error.h"
#include "core/gradebook.h"
#include "gradebook/book_file.h"
#include "gradebook/conference_list.h"
#include "base/vault.h"
#include "printer/pdf_page.h"
#include "shell/command_password.h"

namespace zeva::shell {

namespace fs = std::filesystem;

namespace {

// Returns the exit status 1, so that callers can fail with a single return. The file name goes
// through TerminalText by itself because Say keeps line ends: one inside a name would otherwise
// split the message.
int Fails(std::FILE* err, const std::string& file, const std::string& why) {
  Say(err, "zeva: " + TerminalText(file) + ": " + why + "\n");
  return 1;
}

// Changes only the ASCII letters and does not depend on the locale; the bytes of UTF-8 characters
// stay as they are. ".PDF" becomes ".pdf".
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

}  // namespace

int RunBookList(const CommandRequest& request, std::FILE* out, std::FILE* err) {
  const std::string& input = request.tests.front();
  std::optional<std::string> output = request.output;
  // Taken before the default name is filled in, since output holds a value in both cases
  // afterwards. Only a name given with -o may replace an existing file.
  const bool named = output.has_value();
  // 7b.notenbuch.age gives 7b.pdf, as 7b.notenbuch does.
  fs::path stem = input;
  if (stem.extension() == kAgeSuffix) stem.replace_extension();
  if (!named) output = stem.replace_extension(".pdf").string();
  const std::string ending = Lower(fs::path(*output).extension().string());
  if (ending != ".pdf" && ending != ".csv") return Fails(err, *output, "endet weder auf .pdf noch auf .csv");
  // With an error code these queries give false instead of throwing, so a missing book passes here
  // and is reported when it is read.
  std::error_code ec;
  if (fs::is_directory(input, ec)) return Fails(err, input, "ist ein Ordner, kein Notenbuch");
  // Only a regular file is replaced: a FIFO or a device stays what it is.
  const fs::file_status there = fs::status(*output, ec);
  if (fs::is_directory(there)) return Fails(err, *output, "ist ein Ordner, nichts geschrieben");
  if (fs::exists(there) && !fs::is_regular_file(there))
    return Fails(err, *output, "ist keine gew\xC3\xB6hnliche Datei, nichts geschrieben");
  GradeBook book;
  // An encrypted book is opened with the password typed on the terminal, as
  // an encrypted test is for --export.
  const bool encrypted = IsEncryptedFile(input, gradebook::kMaxBookFileBytes);
  {
    // Lives only for the read and stands outside the try, so that the handler can still ask it why
    // the read failed.
    const TerminalPassword password(input, err);
    try {
      book = gradebook::ReadBook(input);
    } catch (const RuntimeError& e) {
      const std::string why = e.code() == kErrFileNotFound ? "nicht gefunden"
                              : e.detail().empty()          ? "nicht lesbar (Fehler Nr. " + std::to_string(e.code()) + ")"
                                                            : Cp437ToUtf8(e.detail());
      // The password's explanation comes first; the general wording serves when it has none.
      return Fails(err, input, password.Why(e, encrypted).value_or(why));
    }
  }
  // Compares the files, not the names, so another path or a link to the book is caught. It comes
  // before the next check because a book named 7b.pdf gives 7b.pdf as its default output, and
  // advice to use -o would be wrong there.
  if (fs::equivalent(input, *output, ec)) return Fails(err, *output, "ist das Notenbuch selbst");
  // symlink_status does not follow links, so even a link whose target is gone counts as existing
  // and is kept.
  if (!named && fs::exists(fs::symlink_status(*output, ec)))
    return Fails(err, *output, "gibt es schon (mit -o " + TerminalText(*output) + " wird sie ersetzt)");
  try {
    const BookResults results(book);
    std::string bytes;
    if (ending == ".csv") {
      bytes = gradebook::ConferenceListCsv(book, results);
    } else {
      const printer::PrintJob job = gradebook::ConferenceListJob(book, results);
      bytes = printer::RenderPdf(job.bytes(), job.title());
    }
    // The list is complete in memory before the output is touched, so a failure while computing or
    // rendering leaves an existing file as it was.
    WriteFileAtomic(*output, bytes);
  } catch (const RuntimeError& e) {
    return Fails(err, *output, "nicht geschrieben (Fehler Nr. " + std::to_string(e.code()) + ")");
  }
  Say(out, "zeva: " + TerminalText(*output) + " geschrieben (" + (encrypted ? "unverschl\xC3\xBCsselt, " : "") +
                std::to_string(book.Students.size()) + " Sch\xC3\xBCler)\n");
  return 0;
}

}  // namespace zeva::shell
