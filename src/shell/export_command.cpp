#include "shell/export_command.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "base/error.h"
#include "base/fileio.h"
#include "store/csv_export.h"
#include "store/exam_file_format.h"

namespace zeva {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "zeva: Aufruf: zeva --export DATEI.seq [-o AUS.csv]\n";

// The failure of reading the test file in words.
std::string ReadFailure(int code) {
  switch (code) {
    case kErrFileNotFound: return "Datei nicht gefunden";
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

int Fails(std::FILE* err, const std::string& file, const std::string& why) {
  std::fprintf(err, "zeva: %s: %s\n", file.c_str(), why.c_str());
  return 1;
}

}  // namespace

std::optional<int> RunExportCommand(std::span<const char* const> args, std::FILE* out, std::FILE* err) {
  bool asked = false;
  for (const char* a : args)
    if (std::string_view(a) == "--export") asked = true;
  if (!asked) return std::nullopt;

  std::optional<std::string> input, output;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    std::optional<std::string>* into = a == "--export" ? &input : a == "-o" ? &output : nullptr;
    if (into == nullptr || into->has_value() || i + 1 >= args.size()) {
      std::fputs(kUsage, err);
      return 2;
    }
    *into = args[++i];
  }
  if (input->empty() || (output && output->empty())) {
    std::fputs(kUsage, err);
    return 2;
  }

  const bool named = output.has_value();
  if (!named) output = fs::path(*input).replace_extension(".csv").string();

  std::error_code ec;
  if (fs::is_directory(*input, ec)) return Fails(err, *input, "ist ein Ordner, keine Testdatei");
  if (fs::is_directory(*output, ec)) return Fails(err, *output, "ist ein Ordner, nichts geschrieben");

  Exam test;
  try {
    test = ParseExamFile(ReadFileBytes(*input));
  } catch (const RuntimeError& e) {
    return Fails(err, *input, ReadFailure(e.code()));
  }
  if (test.TotalPoints == 0) return Fails(err, *input, "enthält keine Grundgrößen");

  if (fs::equivalent(*input, *output, ec)) return Fails(err, *output, "ist die Testdatei selbst");
  if (!named && fs::exists(fs::symlink_status(*output, ec)))
    return Fails(err, *output, "gibt es schon (mit -o " + *output + " wird sie ersetzt)");

  try {
    WriteFileAtomic(*output, CsvExportBytes(test));
  } catch (const RuntimeError& e) {
    return Fails(err, *output, WriteFailure(e.code()));
  }
  std::fprintf(out, "zeva: %s geschrieben (%d Schüler)\n", output->c_str(), static_cast<int>(test.StudentCount));
  return 0;
}

}  // namespace zeva
