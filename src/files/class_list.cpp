// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/class_list.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "base/fileio.h"
#include "base/numtext.h"
#include "files/file_chooser.h"
#include "app/messages.h"
#include "ui/kit.h"

namespace zeva::files {

using ui::Cp;

namespace {

// Class lists, and the program's own CSV export and test files.
constexpr std::string_view kListExtensions[] = {".txt", ".csv", ".seq"};

// Text at the cursor in the current colour.
void PrintLine(Zeva& z, int row, int col, std::string_view text) {
  z.kit.screen().Locate(row, col);
  z.kit.screen().Print(text);
}

}  // namespace

void ImportClassList(Zeva& z) {
  ui::Kit& kit = z.kit;
  Exam& t = z.exam;
  if (!t.HasBasicData()) Refuse(z, Cp("Bitte erst die Grundgrößen eingeben !"));

  const std::optional<std::string> chosen = PickFile(z, Cp(" Welche Klassenliste einlesen ?"), kListExtensions);
  if (!chosen) return;
  if (IsFolderEntry(*chosen)) Fail(kErrPathAccess);
  const std::filesystem::path path = EntryPath(z.dir, *chosen);
  // A file far larger than a class list is not read at all; one that cannot
  // be measured is left to the read, which says why.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kMaxClassListBytes) Refuse(z, Cp(" Die Datei ist zu groß für eine Klassenliste ! "));
  const ClassList list = ParseClassList(ReadFileBytes(path));
  switch (list.refusal) {
    case ClassListRefusal::None:
      break;
    case ClassListRefusal::TooLarge:
      Refuse(z, Cp(" Die Datei ist zu groß für eine Klassenliste ! "));
    case ClassListRefusal::NotAList:
      Refuse(z, Cp(" Die Datei ist keine Klassenliste ! "));
    case ClassListRefusal::BrokenExamFile:
      Refuse(z, Cp(" Die Arbeit in der Datei ist nicht lesbar ! "));
    case ClassListRefusal::NoNameColumn:
      Refuse(z, Cp(" Welche Spalte die Namen hält, ist nicht zu erkennen ! "));
  }

  const int count = static_cast<int>(list.names.size());
  const int room = kMaxStudents - t.StudentCount;
  if (count == 0) Refuse(z, Cp(" In der Datei steht kein brauchbarer Name ! "));
  if (count > room)
    Refuse(z, Cp(" Die Liste hat") + NumText(count) + Cp(" Namen - Platz nur für") + NumText(room) +
                  Cp(" Schüler ! "));

  if (t.StudentCount > 0 &&
      Ask(z, Cp("Schon") + NumText(static_cast<int>(t.StudentCount)) + Cp(" Schüler da. Die") + NumText(count) +
                 Cp(" Namen dazunehmen ? (j/n)")) != Answer::Yes)
    return;

  // Each a new student without points yet, not with a 0.
  for (const ClassListName& name : list.names) {
    Student student;
    student.FirstName = name.first;
    student.LastName = name.last;
    AddStudent(t, std::move(student));
  }

  // The students now stored, as after a deletion: two columns of 18.
  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  kit.WinOpen(2, 3, 22, 75, 31, 2, 2);
  kit.WinTitle(2, Cp("Liste aller gespeicherten Schüler"), 31);
  std::string done(1, ' ');
  done += std::to_string(count);
  done += Cp(" Namen übernommen");
  if (list.skipped > 0) done += ", " + std::to_string(list.skipped) + Cp(" Zeilen übersprungen");
  kit.WinTitle(5, done + " ! ", 31);
  kit.WinCloseBox();
  for (int i = 1; i <= t.StudentCount; ++i) {
    const bool left = i <= 18;
    std::string line = PrintText(i) + t.LastName[i] + ", " + t.FirstName[i];
    if (line.size() > 34) line.resize(34);
    PrintLine(z, left ? i + 3 : i - 15, left ? 5 : 41, line);
  }
  kit.GetKey(-1);
  kit.WinClose();
}

}  // namespace zeva::files
