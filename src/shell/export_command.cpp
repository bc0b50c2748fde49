// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/export_command.h"

#include <strings.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/path_text.h"
#include "base/vault.h"
#include "core/readiness.h"
#include "core/results.h"
#include "files/exam_file.h"
#include "printer/pdf_page.h"
#include "printing/grade_printouts.h"
#include "shell/command_password.h"
#include "store/csv_export.h"
#include "store/settings.h"
#include "store/exam_file_format.h"

namespace zeva::shell {

namespace fs = std::filesystem;

namespace {

// The school's name for the slips: from the settings file beside the test,
// else in the working folder; none when neither can be read. A settings
// file that is there and cannot be read is said on err: the slips go out
// without the school's name, or with the name a damaged file gave.
std::string SchoolName(const fs::path& test, std::FILE* err) {
  for (const fs::path& dir : {test.parent_path().empty() ? fs::path(".") : test.parent_path(), fs::path(".")}) {
    const std::string found = FindCaseInsensitive(dir, kSettingsFileName);
    if (found.empty()) continue;
    Settings s;
    try {
      ParseSettings(ReadFileBytes(dir / found, kMaxSettingsFileBytes, ""), s);
      return s.SchoolName;
    } catch (const RuntimeError& e) {
      const std::string file = TerminalText(dir == fs::path(".") ? found : Utf8OfPath(dir / PathOfUtf8(found)));
      const std::string code = "(Fehler " + std::to_string(e.code()) + ")";
      if (s.ValuesRead >= 1) {
        Say(err, "zeva: " + file + " ist beschädigt " + code + ", der Schulname ist daraus genommen\n");
        return s.SchoolName;
      }
      Say(err, "zeva: " + file + " ist nicht lesbar " + code + ", Rückmeldungen ohne Schulnamen\n");
      return {};
    }
  }
  return {};
}

// The failure of reading the test file in words.
std::string ReadFailure(int code) {
  switch (code) {
    case kErrFileNotFound: return "Datei nicht gefunden";
    case kErrOutOfMemory: return "zu groß für eine Testdatei (über 1 MB), nicht gelesen";
    case kErrPermissionDenied: return "keine Leseberechtigung";
    default: return "nicht lesbar (Fehler " + std::to_string(code) + ")";
  }
}

// The fault of a test file that was read but does not hold a valid test,
// named as the screen's error box names it where it says more than the
// number.
std::string DamageOf(const RuntimeError& e) {
  switch (e.code()) {
    case kErrInputPastEnd:
    case kErrSubscript:
    case kErrOverflow:
    case kErrDivisionByZero: return "keine gültige Testdatei (Fehler " + std::to_string(e.code()) + ")";
    default: break;
  }
  std::string why = "beschädigt (Fehler " + std::to_string(e.code()) + ")";
  if (!e.detail().empty()) why.append(": ").append(TerminalText(Cp437ToUtf8(e.detail())));
  return why;
}

// Why an output name given with -o is refused before anything is read: a
// test file, the settings file or a file of the other command's kind would
// be replaced by what the name does not promise. Empty when it may be written.
std::string RefusedOutput(const std::string& output, bool slips) {
  // The last part of the name, as text (a folder ends at / or, on Windows, \\).
#ifdef _WIN32
  const size_t slash = output.find_last_of("/\\");
#else
  const size_t slash = output.find_last_of('/');
#endif
  const std::string name = slash == std::string::npos ? output : output.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".seq") return "ist der Name einer Testdatei (.seq), nichts geschrieben";
  if (strcasecmp(name.c_str(), kSettingsFileName) == 0)
    return "ist die Einstellungsdatei von ZEVA, nichts geschrieben";
  if (!slips && extension == ".pdf")
    return "ist der Name einer PDF-Datei, --export schreibt eine Tabelle (CSV), nichts geschrieben";
  if (slips && extension == ".csv")
    return "ist der Name einer Tabelle (CSV), --rueckmeldung schreibt ein PDF, nichts geschrieben";
  return {};
}

// The failure of writing the output in words.
std::string WriteFailure(int code) {
  switch (code) {
    case kErrDiskFull: return "Datenträger voll, nichts geschrieben";
    case kErrPermissionDenied: return "keine Schreibberechtigung, nichts geschrieben";
    case kErrPathAccess: return "Ordner fehlt oder ist nicht beschreibbar, nichts geschrieben";
    default: return "nicht schreibbar (Fehler " + std::to_string(code) + "), nichts geschrieben";
  }
}

// "25 Rückmeldungen; 2 fehlten, 1 ohne Punkte": the slips made, and who got
// none because they did not write or have no points yet.
std::string SlipsMade(const Results& r) {
  const int writers = r.WriterCount();
  std::string text = std::to_string(writers) + (writers == 1 ? " Rückmeldung" : " Rückmeldungen");
  const size_t absent = r.Absent().size(), unmarked = r.Unmarked().size();
  if (absent > 0) text.append("; ").append(std::to_string(absent)).append(absent == 1 ? " fehlte" : " fehlten");
  if (unmarked > 0) text.append(absent > 0 ? ", " : "; ").append(std::to_string(unmarked)).append(" ohne Punkte");
  return text;
}

// A failure in one line: the file (a name from outside, guarded on its own
// so that not even a line end in it passes) and why.
int Fails(std::FILE* err, const std::string& file, const std::string& why) {
  Say(err, "zeva: " + TerminalText(file) + ": " + why + "\n");
  return 1;
}

// Writes the export (slips: the result slips) of the test file the request
// names; the exit status.
int Run(const CommandRequest& request, bool slips, std::FILE* out, std::FILE* err) {
  const std::string& input = request.tests.front();
  const bool named = request.output.has_value();
  // MATHE.seq.age gives MATHE.csv, as MATHE.seq does.
  fs::path stem = input;
  if (stem.extension() == kAgeSuffix) stem.replace_extension();
  const std::string output = named ? *request.output : stem.replace_extension(slips ? ".pdf" : ".csv").string();

  std::error_code ec;
  if (fs::is_directory(input, ec)) return Fails(err, input, "ist ein Ordner, keine Testdatei");
  // Only a regular file is replaced: a FIFO or a device (through a link
  // too) stays what it is.
  const fs::file_status there = fs::status(output, ec);
  if (fs::is_directory(there)) return Fails(err, output, "ist ein Ordner, nichts geschrieben");
  if (fs::exists(there) && !fs::is_regular_file(there))
    return Fails(err, output, "ist keine gew\xC3\xB6hnliche Datei, nichts geschrieben");

  std::string bytes;
  const bool encrypted = IsEncryptedFile(input, kMaxExamFileBytes);
  {
    const TerminalPassword password(input, err);
    try {
      bytes = ReadFileBytes(input, kMaxExamFileBytes, "");
    } catch (const RuntimeError& e) {
      return Fails(err, input, password.Why(e, encrypted).value_or(ReadFailure(e.code())));
    }
  }
  Exam test;
  std::vector<FileNote> notes;
  try {
    test = ParseExamFile(bytes, &notes);
  } catch (const RuntimeError& e) {
    return Fails(err, input, DamageOf(e));
  }
  // What the screen says when it opens the file (a line set aside, a value
  // no form takes) is said here too, one line each.
  for (const FileNote& note : notes) {
    std::string words = note.words;
    for (size_t at = words.find('\n'); at != std::string::npos; at = words.find('\n', at)) words.replace(at, 1, "; ");
    Say(err, "zeva: " + TerminalText(input) + ", Zeile " + std::to_string(note.line) + ": " +
                 TerminalText(Cp437ToUtf8(words)) + "\n");
  }
  // As in the program: a table needs the basic data, the slips a student who wrote.
  switch (WhatIsMissing(test, slips ? Need::Evaluation : Need::Table)) {
    case Missing::BasicData: return Fails(err, input, "enthält keine Grundgrößen");
    case Missing::Students: return Fails(err, input, "enthält keine Schüler: keine Rückmeldungen");
    case Missing::Points: return Fails(err, input, "enthält noch keine Punkte: keine Rückmeldungen");
    case Missing::Nothing: break;
  }

  if (fs::equivalent(input, output, ec)) return Fails(err, output, "ist die Testdatei selbst");
  if (const std::string refused = RefusedOutput(output, slips); !refused.empty()) return Fails(err, output, refused);
  if (!named && fs::exists(fs::symlink_status(output, ec)))
    return Fails(err, output, "gibt es schon (mit -o " + TerminalText(output) + " wird sie ersetzt)");

  std::string made = std::to_string(test.StudentCount) + " Schüler";
  try {
    if (slips) {
      const Results results(test);
      made = SlipsMade(results);
      const printer::PrintJob job = SlipsJob(test, results, SchoolName(input, err));
      bytes = printer::RenderPdf(job.bytes(), job.title());
    } else {
      bytes = CsvExportBytes(test);
    }
    WriteFileAtomic(output, bytes);
  } catch (const RuntimeError& e) {
    return Fails(err, output, WriteFailure(e.code()));
  }
  Say(out, "zeva: " + TerminalText(output) + " geschrieben (" + (encrypted ? "unverschl\xC3\xBCsselt, " : "") + made +
                ")\n");
  return 0;
}

}  // namespace

int RunExport(const CommandRequest& request, std::FILE* out, std::FILE* err) {
  return Run(request, false, out, err);
}

int RunSlips(const CommandRequest& request, std::FILE* out, std::FILE* err) {
  return Run(request, true, out, err);
}

std::optional<int> RunExportCommand(std::span<const char* const> args, std::FILE* out, std::FILE* err) {
  const CommandLine line = ParseCommandLine(args, nullptr);
  if (line.command == nullptr) return std::nullopt;
  return RunWithoutScreen(line, out, err);
}

}  // namespace zeva::shell
