#include "files/exam_file.h"

#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <vector>

#include "base/error.h"
#include "base/fileio.h"
#include "base/numtext.h"
#include "base/path_text.h"
#include "files/file_chooser.h"
#include "store/exam_file_format.h"
#include "app/messages.h"
#include "ui/kit.h"

namespace zeva {

using ui::Cp;

namespace {

constexpr size_t kMaxNameLength = 8;

// The file or folder a chooser entry names; a folder cannot be opened or
// deleted as a test file.
std::filesystem::path ChosenFile(const Zeva& z) {
  if (IsFolderEntry(z.FileName)) Fail(kErrPathAccess);
  std::filesystem::path path = EntryPath(z.dir, z.FileName);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) Fail(kErrPathAccess);
  return path;
}

}  // namespace

void ReplaceTest(Zeva& z, Exam&& loaded) {
  Exam& t = z.exam;
  loaded.TaskCountText = std::move(t.TaskCountText);
  loaded.BonusText = std::move(t.BonusText);
  loaded.FieldText = std::move(t.FieldText);
  t = std::move(loaded);
}

namespace {

// The stored form of a test without its scale.
std::string WithoutScale(const Exam& t) {
  Exam bare = t;
  for (int g = 1; g <= 5; ++g) bare.GradeLimit(g) = 0;
  bare.ScaleName.clear();
  return ExamFileBytes(bare);
}

// What was said about the last rescue, for the end of the program.
std::string gRescueMessage;

}  // namespace

bool ExamChanged(const Zeva& z) {
  try {
    // Before the first save or open the test counts as changed once
    // something was entered; choosing a scale for no test at all is not.
    if (z.KeptExam.empty()) return WithoutScale(z.exam) != WithoutScale(Exam{});
    // A saved or opened test keeps its scale in the file: choosing another
    // one is a change like any other.
    return ExamFileBytes(z.exam) != z.KeptExam;
  } catch (const RuntimeError&) {
    return true;  // a test that cannot even be written out is not kept
  }
}

void KeepExam(Zeva& z) { z.KeptExam = ExamFileBytes(z.exam); }

std::string RescueName(int n) { return n == 1 ? kRescueName : "RETTUNG" + std::to_string(n) + ".seq"; }

namespace {

// The first rescue name in dir that nothing has yet; empty when all are taken.
std::filesystem::path FreeRescue(const std::filesystem::path& dir) {
  for (int n = 1; n <= kRescueNames; ++n) {
    std::error_code ec;
    const std::filesystem::path path = dir / RescueName(n);
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return path;
  }
  return {};
}

}  // namespace

std::filesystem::path NewestRescue(const std::filesystem::path& dir) {
  std::filesystem::path newest;
  std::filesystem::file_time_type when{};
  for (int n = 1; n <= kRescueNames; ++n) {
    std::error_code ec;
    const std::filesystem::path path = dir / RescueName(n);
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (!ec && (newest.empty() || time > when)) {
      newest = path;
      when = time;
    }
  }
  return newest;
}

bool WriteRescue(Zeva& z) noexcept {
  gRescueMessage.clear();
  try {
    if (!ExamChanged(z)) return false;
    const std::string bytes = ExamFileBytes(z.exam);
    // The working folder first; where it cannot take the file (read-only,
    // full, every name taken), the home folder.
    std::vector<std::filesystem::path> folders{z.dir};
#ifdef _WIN32
    const char* home = std::getenv("USERPROFILE");
#else
    const char* home = std::getenv("HOME");
#endif
    if (home && *home) {
      std::error_code ec;
      if (!std::filesystem::equivalent(home, z.dir, ec)) folders.emplace_back(home);
    }
    int code = kErrPathAccess;
    for (const std::filesystem::path& folder : folders) {
      const std::filesystem::path path = FreeRescue(folder);
      if (path.empty()) continue;
      try {
        WriteFileAtomic(path, bytes);
      } catch (const RuntimeError& e) {
        code = e.code();
        continue;
      }
      if (folder != z.dir)
        gRescueMessage = "zeva: im Arbeitsordner ließ sich nichts retten (Fehler Nr. " + std::to_string(code) +
                         "); der nicht gespeicherte Test steht in " + Utf8OfPath(path);
      return true;
    }
    gRescueMessage = "zeva: der nicht gespeicherte Test ließ sich nicht retten (Fehler Nr. " + std::to_string(code) +
                     ")";
  } catch (...) {
    gRescueMessage = "zeva: der nicht gespeicherte Test ließ sich nicht retten";
  }
  return false;
}

const std::string& RescueMessage() { return gRescueMessage; }

// The name is typed inside the box, whose interior ends in column 62.
constexpr int kNameInputLastCol = 62;

void SaveTest(Zeva& z) {
  ui::Kit& kit = z.kit;
  kit.Box(14, 14, 7, 50, 0x4F, 2, 2, -1);
  for (;;) {
    kit.PrintAt(15, 17, "Name der neuen Datei (ohne Endung .seq) ?");
    kit.screen().Locate(16, 17);
    z.FileName = kit.LineInput("? ", kNameInputLastCol);
    if (z.FileName.size() <= kMaxNameLength) break;
    kit.Beep();
    kit.PrintAt(17, 17, "Dateiname darf max.8 Zeichen lang sein !");
    kit.PrintAt(16, 17, std::string(46, ' '));  // the refused name goes
  }
  const bool empty = z.FileName.empty();
  z.FileName += ".seq";
  z.Caption = Cp("Vollständiger Name : ") + z.FileName;
  kit.PrintAt(18, 17, z.Caption);
  if (empty) Fail(kErrBadFileName);  // ".seq" alone names no file

  const std::filesystem::path path = EntryPath(z.dir, z.FileName);
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
  // A folder of that name cannot be replaced: the write reports it.
  if (std::filesystem::exists(st) && !std::filesystem::is_directory(st) &&
      Ask(z, "Die Datei " + z.FileName + " gibt es schon. Ersetzen ? (j/n)") != Answer::Yes)
    return;
  WriteFileAtomic(path, ExamFileBytes(z.exam));
  KeepExam(z);
  z.ValueCount = ExamFileLines(z.exam);
  z.Caption = "Datei mit " + NumText(z.ValueCount) + " Werten abgespeichert !";
  kit.PrintAt(19, 17, z.Caption);
  WaitContinue(z);
}

void OpenTest(Zeva& z) {
  z.Caption = Cp(" Welche Datei öffnen ?");
  z.Current = PickFile(z, z.Caption);
  if (z.Current < 1) return;
  z.FileName = z.FileList[z.Current - 1];
  const std::filesystem::path path = ChosenFile(z);
  if (ExamChanged(z) && Ask(z, Cp("Der Test ist nicht gespeichert. Trotzdem einlesen ? (j/n)")) != Answer::Yes)
    return;
  // Read and check everything before the test in memory is touched.
  Exam loaded = ParseExamFile(ReadFileBytes(path));
  ReplaceTest(z, std::move(loaded));
  KeepExam(z);
}

void DeleteTest(Zeva& z) {
  z.Caption = Cp(" Welche Datei löschen ?");
  z.Current = PickFile(z, z.Caption);
  if (z.Current < 1) return;
  z.FileName = z.FileList[z.Current - 1];
  const std::filesystem::path path = ChosenFile(z);
  if (Ask(z, "Die Datei " + z.FileName + Cp(" wirklich löschen ? (j/n)")) != Answer::Yes) return;
  std::error_code ec;
  if (!std::filesystem::remove(path, ec)) FailErrno(ec ? ec.default_error_condition().value() : ENOENT);
}

}  // namespace zeva
