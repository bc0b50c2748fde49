// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/export_command.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "core/readiness.h"
#include "core/results.h"
#include "files/exam_file.h"
#include "printer/pdf_page.h"
#include "printing/grade_printouts.h"
#include "store/csv_export.h"
#include "store/settings.h"
#include "store/exam_file_format.h"

namespace zeva::shell {

namespace fs = std::filesystem;

namespace {

// The school's name for the slips: from the settings file beside the test,
// else in the working folder; none when neither can be read.
std::string SchoolName(const fs::path& test) {
  for (const fs::path& dir : {test.parent_path().empty() ? fs::path(".") : test.parent_path(), fs::path(".")}) {
    const std::string found = FindCaseInsensitive(dir, kSettingsFileName);
    if (found.empty()) continue;
    try {
      Settings s;
      ParseSettings(ReadFileBytes(dir / found, kMaxSettingsFileBytes, ""), s);
      return s.SchoolName;
    } catch (const RuntimeError&) {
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
    case kErrInputPastEnd:
    case kErrSubscript:
    case kErrOverflow:
    case kErrDivisionByZero: return "keine gültige Testdatei (Fehler " + std::to_string(code) + ")";
    default: return "nicht lesbar (Fehler " + std::to_string(code) + ")";
  }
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
  const std::string output =
      named ? *request.output : fs::path(input).replace_extension(slips ? ".pdf" : ".csv").string();

  std::error_code ec;
  if (fs::is_directory(input, ec)) return Fails(err, input, "ist ein Ordner, keine Testdatei");
  // Only a regular file is replaced: a FIFO or a device (through a link
  // too) stays what it is.
  const fs::file_status there = fs::status(output, ec);
  if (fs::is_directory(there)) return Fails(err, output, "ist ein Ordner, nichts geschrieben");
  if (fs::exists(there) && !fs::is_regular_file(there))
    return Fails(err, output, "ist keine gew\xC3\xB6hnliche Datei, nichts geschrieben");

  Exam test;
  try {
    test = ParseExamFile(ReadFileBytes(input, kMaxExamFileBytes, ""));
  } catch (const RuntimeError& e) {
    return Fails(err, input, ReadFailure(e.code()));
  }
  // As in the program: a table needs the basic data, the slips a student who wrote.
  switch (WhatIsMissing(test, slips ? Need::Evaluation : Need::Table)) {
    case Missing::BasicData: return Fails(err, input, "enthält keine Grundgrößen");
    case Missing::Students: return Fails(err, input, "enthält keine Schüler: keine Rückmeldungen");
    case Missing::Points: return Fails(err, input, "enthält noch keine Punkte: keine Rückmeldungen");
    case Missing::Nothing: break;
  }

  if (fs::equivalent(input, output, ec)) return Fails(err, output, "ist die Testdatei selbst");
  if (!named && fs::exists(fs::symlink_status(output, ec)))
    return Fails(err, output, "gibt es schon (mit -o " + TerminalText(output) + " wird sie ersetzt)");

  std::string made = std::to_string(test.StudentCount) + " Schüler";
  try {
    std::string bytes;
    if (slips) {
      const Results results(test);
      made = SlipsMade(results);
      const printer::PrintJob job = SlipsJob(test, results, SchoolName(input));
      bytes = printer::RenderPdf(job.bytes(), job.title());
    } else {
      bytes = CsvExportBytes(test);
    }
    WriteFileAtomic(output, bytes);
  } catch (const RuntimeError& e) {
    return Fails(err, output, WriteFailure(e.code()));
  }
  Say(out, "zeva: " + TerminalText(output) + " geschrieben (" + made + ")\n");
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
