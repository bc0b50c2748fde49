// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/export_command.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/error.h"
#include "base/fileio.h"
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

constexpr const char* kUsage = "zeva: Aufruf: zeva --export DATEI.seq [-o AUS.csv]\n";
constexpr const char* kSlipsUsage = "zeva: Aufruf: zeva --rueckmeldung DATEI.seq [-o AUS.pdf]\n";

// The school's name for the slips: from the settings file beside the test,
// else in the working folder; none when neither can be read.
std::string SchoolName(const fs::path& test) {
  for (const fs::path& dir : {test.parent_path().empty() ? fs::path(".") : test.parent_path(), fs::path(".")}) {
    const std::string found = FindCaseInsensitive(dir, kSettingsFileName);
    if (found.empty()) continue;
    try {
      Settings s;
      ParseSettings(ReadFileBytes(dir / found, 1 << 20, ""), s);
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

int Fails(std::FILE* err, const std::string& file, const std::string& why) {
  std::fprintf(err, "zeva: %s: %s\n", file.c_str(), why.c_str());
  return 1;
}

}  // namespace

std::optional<int> RunExportCommand(std::span<const char* const> args, std::FILE* out, std::FILE* err) {
  // "--export" writes the CSV file, "--rueckmeldung" the result slips as a PDF.
  std::string_view option;
  for (const char* a : args)
    if (std::string_view(a) == "--export" || std::string_view(a) == "--rueckmeldung") option = a;
  if (option.empty()) return std::nullopt;
  const bool slips = option == "--rueckmeldung";

  std::optional<std::string> input, output;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    std::optional<std::string>* into = a == option ? &input : a == "-o" ? &output : nullptr;
    if (into == nullptr || into->has_value() || i + 1 >= args.size()) {
      std::fputs(slips ? kSlipsUsage : kUsage, err);
      return 2;
    }
    *into = args[++i];
  }
  if (input->empty() || (output && output->empty())) {
    std::fputs(slips ? kSlipsUsage : kUsage, err);
    return 2;
  }

  const bool named = output.has_value();
  if (!named) output = fs::path(*input).replace_extension(slips ? ".pdf" : ".csv").string();

  std::error_code ec;
  if (fs::is_directory(*input, ec)) return Fails(err, *input, "ist ein Ordner, keine Testdatei");
  if (fs::is_directory(*output, ec)) return Fails(err, *output, "ist ein Ordner, nichts geschrieben");

  Exam test;
  try {
    test = ParseExamFile(ReadFileBytes(*input, kMaxExamFileBytes, ""));
  } catch (const RuntimeError& e) {
    return Fails(err, *input, ReadFailure(e.code()));
  }
  if (test.TotalPoints == 0) return Fails(err, *input, "enthält keine Grundgrößen");
  // As in the program: without a student who wrote there is nothing to report.
  if (slips && Results(test).WriterCount() == 0)
    return Fails(err, *input, "enthält noch keine Punkte: keine Rückmeldungen");

  if (fs::equivalent(*input, *output, ec)) return Fails(err, *output, "ist die Testdatei selbst");
  if (!named && fs::exists(fs::symlink_status(*output, ec)))
    return Fails(err, *output, "gibt es schon (mit -o " + *output + " wird sie ersetzt)");

  std::string made = std::to_string(test.StudentCount) + " Schüler";
  try {
    std::string bytes;
    if (slips) {
      const Results results(test);
      made = SlipsMade(results);
      const printer::PrintJob job = SlipsJob(test, results, SchoolName(*input));
      bytes = printer::RenderPdf(job.bytes(), job.title());
    } else {
      bytes = CsvExportBytes(test);
    }
    WriteFileAtomic(*output, bytes);
  } catch (const RuntimeError& e) {
    return Fails(err, *output, WriteFailure(e.code()));
  }
  std::fprintf(out, "zeva: %s geschrieben (%s)\n", output->c_str(), made.c_str());
  return 0;
}

}  // namespace zeva::shell
