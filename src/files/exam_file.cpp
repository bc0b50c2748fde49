// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/exam_file.h"

#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/fileio.h"
#include "base/numtext.h"
#include "base/path_text.h"
#include "base/vault.h"
#include "files/file_chooser.h"
#include "store/exam_file_format.h"
#include "app/draft.h"
#include "app/messages.h"
#include "ui/kit.h"

namespace zeva::files {

using ui::Cp;

namespace {

constexpr size_t kMaxNameLength = 8;

// The file or folder a chooser entry names; a folder cannot be opened or
// deleted as a test file.
std::filesystem::path ChosenFile(const Zeva& z, const std::string& entry) {
  if (IsFolderEntry(entry)) Fail(kErrPathAccess, "Ein Ordner ist keine Testdatei");
  std::filesystem::path path = EntryPath(z.dir, entry);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) Fail(kErrPathAccess, "Ein Ordner ist keine Testdatei");
  return path;
}

// What a test file that cannot be taken holds wrong, in words (CP437).
std::string ParseWords(int code) {
  switch (code) {
    case kErrInputPastEnd: return Cp("Keine vollständige Testdatei: sie endet zu früh");
    case kErrTypeMismatch: return Cp("Keine Testdatei: ein Wert ist keine Zahl");
    case kErrOverflow: return Cp("Keine Testdatei: ein Wert ist zu groß");
    case kErrSubscript: return Cp("Keine Testdatei: zu viele Schüler oder Aufgaben");
    case kErrDivisionByZero: return Cp("Keine Testdatei: eine Aufgabe ohne Höchstpunkte");
    default: return Cp("Keine gültige Testdatei");
  }
}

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
std::filesystem::path FreeRescue(const std::filesystem::path& dir, int from = 1) {
  for (int n = from; n <= kRescueNames; ++n) {
    std::error_code ec;
    const std::filesystem::path path = dir / RescueName(n);
    if (!DataFileExists(path)) return path;
  }
  return {};
}

// The number of a rescue name (1 for RETTUNG.seq).
int RescueNumber(const std::filesystem::path& path) {
  for (int n = 1; n <= kRescueNames; ++n)
    if (path.filename() == RescueName(n)) return n;
  return kRescueNames;
}

}  // namespace

std::vector<std::filesystem::path> Rescues(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> found;
  for (int n = 1; n <= kRescueNames; ++n) {
    std::error_code ec;
    const std::filesystem::path path = DataFileOnDisk(dir / RescueName(n));
    if (std::filesystem::is_regular_file(path, ec)) found.push_back(path);
  }
  return found;
}

std::filesystem::path SetAsideFile(const std::filesystem::path& rescue) {
  std::filesystem::path words = rescue;
  // An encrypted rescue (RETTUNG.seq.age) has its words under the plain name too.
  if (words.extension() == kAgeSuffix) words.replace_extension();
  return words.replace_extension(".txt");
}

namespace {

constexpr std::string_view kSetAsideHead = "ZEVA musste enden, während ein Formular offen war. ";

// The words of the drafts set aside, as the file beside the rescue holds them.
std::string SetAsideText(const std::filesystem::path& rescue, const std::vector<std::string>& aside) {
  std::string text = std::string(kSetAsideHead) + Utf8OfPath(rescue.filename()) +
                     " enthält den Test\nohne die folgenden Eingaben, die ZEVA noch nicht übernommen hatte.\n"
                     "Sie können sie nach dem Einlesen von Hand nachtragen.\n";
  for (const std::string& words : aside) text.append("\n").append(words);
  return text;
}

}  // namespace

std::filesystem::path RescueHome() {
#ifdef _WIN32
  const char* home = std::getenv("USERPROFILE");
#else
  const char* home = std::getenv("HOME");
#endif
  if (!home || !*home) return {};
  return PathOfUtf8(home);
}

bool WriteRescue(Zeva& z) noexcept {
  gRescueMessage.clear();
  try {
    const std::vector<std::string> aside = TakeSetAsideDrafts();
    if (!ExamChanged(z) && aside.empty()) return false;
    const std::string bytes = ExamFileBytes(z.exam);
    // The working folder first; where it cannot take the file (read-only,
    // full, every name taken), the home folder.
    std::vector<std::filesystem::path> folders{z.dir};
    const std::filesystem::path home = RescueHome();
    if (!home.empty()) {
      std::error_code ec;
      if (!std::filesystem::equivalent(home, z.dir, ec)) folders.push_back(home);
    }
    int code = kErrPathAccess;
    for (const std::filesystem::path& folder : folders) {
      // The file is only made where no file is: another program rescuing
      // into the same folder at the same moment takes the next name.
      std::filesystem::path path;
      int err = EEXIST;
      for (int n = 1; err == EEXIST && n <= kRescueNames; ++n) {
        path = FreeRescue(folder, n);
        if (path.empty()) break;
        n = RescueNumber(path);
        err = CreateNewDataFile(path, bytes, PrivateMode());
      }
      if (err != 0) {
        if (err != EEXIST) code = ErrnoToCode(err == ENOENT ? ENOTDIR : err);
        continue;
      }
      try {
        Vault& vault = TheVault();
        const std::filesystem::path words = SetAsideFile(path);
        if (!aside.empty()) {
          const std::string text = SetAsideText(path, aside);
          // Beside an encrypted rescue the words are encrypted too: they
          // hold names and points as well.
          if (!vault.On()) {
            WriteFileAtomic(words, text);
          } else {
            vault.WriteForRescue(text, [&](std::string_view sealed) {
              WriteFileAtomic(AgePathOf(words), sealed);
              return 0;
            });
          }
        } else {
          // Words that an earlier rescue of this name left, after that rescue
          // was deleted, do not belong to this one.
          std::error_code ec;
          if (std::filesystem::is_regular_file(words, ec) &&
              ReadFileBytes(words, 1 << 20, "").starts_with(kSetAsideHead))
            std::filesystem::remove(words, ec);
          const std::filesystem::path sealedWords = AgePathOf(words);
          if (vault.Unlocked() && std::filesystem::is_regular_file(sealedWords, ec) &&
              vault.Open(ReadFileBytes(sealedWords, 1 << 20, "")).starts_with(kSetAsideHead))
            std::filesystem::remove(sealedWords, ec);
        }
      } catch (const RuntimeError&) {
        // The test is rescued; the words could not be written or checked.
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

namespace {

// True when path is the file this program opened or saved last and holds
// another test now than it did then (another program saved over it).
bool ChangedElsewhere(const Zeva& z, const std::filesystem::path& path) {
  std::error_code ec;
  if (z.KeptFile.empty() || z.KeptExam.empty() || !std::filesystem::equivalent(DataFileOnDisk(path), z.KeptFile, ec))
    return false;
  try {
    // What this program wrote is there as it was written; only other bytes
    // need reading, as this program would write that test.
    const std::string there = ReadFileBytes(path, kMaxExamFileBytes, "");
    return there != z.KeptExam && ExamFileBytes(ParseExamFile(there)) != z.KeptExam;
  } catch (const RuntimeError&) {
    return true;  // what is there now is not even the test it was
  }
}

}  // namespace

void SaveTest(Zeva& z) {
  ui::Kit& kit = z.kit;
  kit.Box(14, 14, 7, 50, 0x4F, 2, 2, -1);
  std::string name;
  for (;;) {
    kit.PrintAt(15, 17, "Name der neuen Datei (ohne Endung .seq) ?");
    kit.screen().Locate(16, 17);
    // The line takes no more than a name may have, and says so when a
    // character more is typed.
    name = kit.LineInput("? ", kNameInputLastCol, static_cast<int>(kMaxNameLength),
                         [&] { kit.PrintAt(17, 17, "Dateiname darf max.8 Zeichen lang sein !"); });
    if (name.size() <= kMaxNameLength) break;
    kit.Beep();
    kit.PrintAt(17, 17, "Dateiname darf max.8 Zeichen lang sein !");
    kit.PrintAt(16, 17, std::string(46, ' '));  // the refused name goes
  }
  kit.PrintAt(17, 17, std::string(46, ' '));  // a refusal said while typing is over
  // A name that would leave the folder, hide the file or hold what no file
  // name holds is refused before anything is written (".seq" alone too).
  const std::string bad = BadFileName(name);
  name += ".seq";
  kit.PrintAt(18, 17, Cp("Vollständiger Name : ") + name);
  if (!bad.empty()) Fail(kErrBadFileName, bad);

  const std::filesystem::path path = EntryPath(z.dir, name);
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(DataFileOnDisk(path), ec);
  // A folder of that name cannot be replaced: the write reports it. The file
  // this program opened or saved last, changed since by another program, is
  // said to be so.
  if (std::filesystem::exists(st) && !std::filesystem::is_directory(st)) {
    const std::string question = ChangedElsewhere(z, path)
                                     ? name + Cp(" wurde inzwischen anderswo geändert. Trotzdem ersetzen ? (j/n)")
                                     : "Die Datei " + name + " gibt es schon. Ersetzen ? (j/n)";
    if (Ask(z, question) != Answer::Yes) return;
  }
  // The bytes are made once: written, and kept as the test last saved.
  std::string bytes = ExamFileBytes(z.exam);
  WriteDataFile(path, bytes);
  z.KeptExam = std::move(bytes);
  z.KeptFile = DataFileOnDisk(path);
  kit.PrintAt(19, 17, "Datei mit " + NumText(ExamFileLines(z.exam)) + " Werten abgespeichert !");
  WaitContinue(z);
}

void OpenTest(Zeva& z) {
  const std::optional<std::string> chosen = PickFile(z, Cp(" Welche Datei öffnen ?"));
  if (!chosen) return;
  const std::filesystem::path path = ChosenFile(z, *chosen);
  if (ExamChanged(z) && Ask(z, Cp("Der Test ist nicht gespeichert. Trotzdem einlesen ? (j/n)")) != Answer::Yes)
    return;
  OpenTestFile(z, path);
}

void OpenTestFile(Zeva& z, const std::filesystem::path& path) {
  // Read and check everything before the test in memory is touched; a file
  // far larger than any test is not read at all.
  const std::string bytes = ReadFileBytes(path, kMaxExamFileBytes, Cp(kTooLargeWords));
  Exam loaded;
  std::vector<FileNote> notes;
  try {
    loaded = ParseExamFile(bytes, &notes);
  } catch (const RuntimeError& e) {
    throw RuntimeError(e.code(), e.location(), e.detail().empty() ? ParseWords(e.code()) : e.detail());
  }
  z.exam = std::move(loaded);
  KeepExam(z);
  z.KeptFile = DataFileOnDisk(path);
  if (!notes.empty()) Notice(z, FileNoteLines(path.filename().string(), notes));
}

std::vector<std::string> FileNoteLines(const std::string& name, const std::vector<FileNote>& notes) {
  // The notice shows 19 lines of 56 characters.
  constexpr size_t kWidth = 56, kMostLines = 19;
  std::vector<std::string> lines{Cp("Beim Einlesen von ") + name + ":"};
  bool setAside = false;
  for (const FileNote& note : notes) setAside = setAside || note.setAside;
  const size_t room = kMostLines - (setAside ? 3 : 1);
  size_t shown = 0;
  for (const FileNote& note : notes) {
    std::vector<std::string> block;
    std::string head = "Zeile " + std::to_string(note.line) + ": ";
    std::string quote = note.quote;
    while (!quote.empty() && (quote.back() == ' ' || quote.back() == '\t')) quote.pop_back();
    if (head.size() + quote.size() > kWidth) quote = quote.substr(0, kWidth - head.size() - 3) + "...";
    block.push_back(head + quote);
    for (size_t from = 0; from <= note.words.size();) {
      const size_t end = std::min(note.words.find('\n', from), note.words.size());
      block.push_back(("  " + note.words.substr(from, end - from)).substr(0, kWidth));
      from = end + 1;
    }
    if (lines.size() + block.size() > room) break;
    lines.insert(lines.end(), block.begin(), block.end());
    ++shown;
  }
  if (shown < notes.size()) lines.push_back("und " + std::to_string(notes.size() - shown) + Cp(" weitere Hinweise"));
  if (setAside) {
    lines.push_back(Cp("Beiseite Gelassenes bleibt in der Datei, bis Sie den"));
    lines.push_back(Cp("Test darüber speichern."));
  }
  return lines;
}

void NewTest(Zeva& z) {
  if (ExamChanged(z) && Ask(z, Cp("Der Test ist nicht gespeichert. Trotzdem neu beginnen ? (j/n)")) != Answer::Yes)
    return;
  const Exam& old = z.exam;
  bool keepNames = false;
  if (old.StudentCount > 0) {
    const Answer answer = Ask(z, Cp("Die Namen der") + NumText(static_cast<int>(old.StudentCount)) +
                                     Cp(" Schüler behalten ? (j/n)"));
    if (answer == Answer::Back) return;
    keepNames = answer == Answer::Yes;
  }
  // Nothing of the old test stays but, if wanted, the names: the next test
  // of the same class, its students without points yet.
  Exam next;
  // The students keep their identities: the same children in the next test.
  if (keepNames)
    for (int s = 1; s <= old.StudentCount; ++s) {
      Student student;
      student.FirstName = old.FirstName[s];
      student.LastName = old.LastName[s];
      student.Id = old.Id[s];
      AddStudent(next, std::move(student));
    }
  // The scale a new test starts with, as at the program's start.
  for (int g = 1; g <= 5; ++g) next.GradeLimit(g) = z.settings.ModelLimit[1][g];
  next.ScaleName = z.settings.ModelName[1];
  z.exam = std::move(next);
  z.KeptExam.clear();
  z.KeptFile.clear();
  z.cardIndex.student = 0;
}

std::string LoadedTestLine(const Zeva& z) {
  // The name as the file list shows it: an umlaut as its CP437 letter.
  std::string line =
      z.KeptFile.empty() ? std::string("neuer Test") : "Test: " + EntryText(Utf8OfPath(z.KeptFile.filename()));
  if (ExamChanged(z)) line += Cp(", geändert");
  return line;
}

void DeleteTest(Zeva& z) {
  const std::optional<std::string> chosen = PickFile(z, Cp(" Welche Datei löschen ?"));
  if (!chosen) return;
  const std::filesystem::path path = DataFileOnDisk(ChosenFile(z, *chosen));
  if (Ask(z, "Die Datei " + *chosen + Cp(" wirklich löschen ? (j/n)")) != Answer::Yes) return;
  std::error_code ec;
  if (!std::filesystem::remove(path, ec)) FailErrno(ec ? ec.default_error_condition().value() : ENOENT, Cp("Nicht gelöscht"));
}

}  // namespace zeva::files
