// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/shell.h"

#include <strings.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/vault.h"
#include "base/path_text.h"
#include "store/settings.h"
#include "files/deletion.h"
#include "files/encryption.h"
#include "files/exam_file.h"
#include "gradebook/book_file.h"
#include "gradebook/book_screen.h"
#include "store/exam_file_format.h"
#include "shell/help.h"
#include "shell/menu.h"
#include "app/draft.h"
#include "app/messages.h"
#include "app/password.h"
#include "ui/graphics.h"
#include "ui/keys.h"
#include "ui/kit.h"

namespace zeva::shell {

using ui::Cp;

void Startup(Zeva& z) {
  ui::Screen& s = z.kit.screen();
  s.SetColor(1, 3);
  s.Clear();
  std::string why;
  const std::string notice = ReadOrCreateSettings(z.settings, z.dir, &why);
  for (int g = 1; g <= 5; ++g) z.exam.GradeLimit(g) = z.settings.ModelLimit[1][g];
  z.exam.ScaleName = z.settings.ModelName[1];
  StartEncryption(z);
  // A settings file made anew is said once, in a notice; one that could not
  // be made is an error.
  if (notice.empty()) return;
  if (z.settings.FileName.empty()) ErrorBox(z, notice, why);
  Notice(z, notice, "");
}

void DrawTitleBox(Zeva& z) {
  ui::Kit& kit = z.kit;
  kit.Box(16, 13, 5, 57, 0x2F, 2, 2, -1);
  kit.PrintAt(17, 15, "                Notenblick V 4.0");
  kit.PrintAt(18, 15, Cp("Auswertungsprogramm für Klausuren und Klassenarbeiten"));
  kit.PrintAt(19, 15, Cp(kMakerLine));
}

void ShowTitle(Zeva& z) {
  ui::Kit& kit = z.kit;
  kit.Reset();
  ui::TextMode(kit.screen());
  kit.screen().SetColor(4, 3);
  kit.screen().Clear();
  DrawTitleBox(z);
  DrawLoadedTest(z);
  DrawOpenBook(z);
  DrawPrintNote(z);
  BuildMenu(z);
  MainMenu(z);
}

namespace {

// A line centred in the colours of the title box.
void PutCentred(Zeva& z, int row, const std::string& line) {
  std::string text = " " + line + " ";
  if (text.size() > 80) text.resize(80);
  const int col = (80 - static_cast<int>(text.size())) / 2 + 1;
  for (size_t i = 0; i < text.size(); ++i)
    z.kit.screen().Put(row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), 0x2F);
}

}  // namespace

void DrawLoadedTest(Zeva& z) {
  // Which test is in memory and whether it is saved, below the title box.
  PutCentred(z, 22, LoadedTestLine(z));
}

void DrawOpenBook(Zeva& z) {
  // Which grade book is open, or the key that opens one, under the title box.
  PutCentred(z, 24, OpenBookLine(z));
}

void DrawPrintNote(Zeva& z) {
  // Where the last printout went, once, below the title box.
  const std::string note = z.printer().TakeNote();
  if (!note.empty()) PutCentred(z, 23, note);
}

void BuildMenu(Zeva& z) {
  ui::Kit& kit = z.kit;
  ui::MenuConfig& m = kit.menu;
  m.barColor = 0x2F;
  m.nameColor = 0x2F;
  m.titleColor = 0x2F;
  m.titleHotColor = 0x2E;
  m.currentTitleColor = 0x2F;
  m.spacing = 3;
  m.keepOpen = 0;
  m.frame = 2;
  m.frameColor = 0x2F;
  m.bodyColor = 0x2F;
  m.disabledColor = 0x2F;
  m.itemHotColor = 0x2E;
  m.highlightColor = 0x24;
  m.captionColor = 0x7F;
  m.captionPos = 2;
  m.shadow = 2;
  m.lastRow = 24;
  m.lastCol = 80;
  m.listSetting = 10;
  m.extraColor1 = 0x2E;
  m.extraColor2 = 0x2F;
  m.endKey = ui::kKeyF2;  // the grade book, in one step
  kit.MenuRow = 1;
  kit.MenuInit("Zeva");
  for (const MenuTitle& t : MenuTitles()) {
    std::string title = Cp(t.text);
    std::string list = "{dh[]";
    for (const MenuItem& item : t.items) list += Cp(item.text) + ":";
    list += "}";
    kit.MenuAdd(title, list);
  }
}

namespace {

// "vom 12.03.2026 um 14:05 Uhr" for the time a file was written; empty when
// it cannot be read.
std::string WrittenAt(const std::filesystem::path& file) {
  std::error_code ec;
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(file, ec);
  if (ec) return {};
  std::tm when{};
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
  localtime_r(&t, &when);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "vom %02d.%02d.%04d um %02d:%02d Uhr", when.tm_mday, when.tm_mon + 1,
                when.tm_year + 1900, when.tm_hour, when.tm_min);
  return stamp;
}

// "27 Schüler" for a rescue file, "nicht lesbar" where it does not read.
std::string StudentsIn(const std::filesystem::path& rescue) {
  try {
    const Exam t = ParseExamFile(ReadFileBytes(rescue, kMaxExamFileBytes, ""));
    return std::to_string(t.StudentCount) + Cp(" Schüler");
  } catch (const RuntimeError&) {
    return "nicht lesbar";
  }
}

// At start: tests that earlier runs had to leave unsaved are in the rescue
// files; say so, each file with the date and time it was written and how
// many students it holds, so that an almost empty one hides no other.
void RescueNotice(Zeva& z) {
  const std::vector<std::filesystem::path> rescues = Rescues(z.dir);
  if (rescues.empty()) return;
  // A rescue made while a form held what was not yet taken has those
  // values beside it, in words.
  auto words = [](const std::filesystem::path& rescue) {
    std::error_code ec;
    const std::filesystem::path file = DataFileOnDisk(SetAsideFile(rescue));
    return std::filesystem::is_regular_file(file, ec) ? file.filename().string() : std::string();
  };
  if (rescues.size() == 1) {
    const std::string stamp = WrittenAt(rescues[0]);
    if (stamp.empty()) return;
    std::vector<std::string> lines{Cp("Die Datei ") + rescues[0].filename().string() +
                                       Cp(" enthält den nicht gespeicherten"),
                                   "Test " + stamp + " (" + StudentsIn(rescues[0]) + ")."};
    if (const std::string aside = words(rescues[0]); !aside.empty())
      lines.push_back(Cp("Nicht übernommene Eingaben stehen in ") + aside + ".");
    Notice(z, lines);
    return;
  }
  std::vector<std::string> lines{Cp("Nicht gespeicherte Tests stehen in den Rettungsdateien:")};
  for (const std::filesystem::path& rescue : rescues) {
    std::string line = rescue.filename().string();
    line.resize(13, ' ');
    line += WrittenAt(rescue);
    line += ", " + StudentsIn(rescue);
    lines.push_back(line);
    if (const std::string aside = words(rescue); !aside.empty())
      lines.push_back(Cp("             dazu nicht übernommene Eingaben in ") + aside);
  }
  Notice(z, lines);
}

// The files whose saves leave temporary files of a killed run: tests,
// tables, PDF printouts, the settings, grade books and the school's grade
// file, in any letter case, plain or as their encrypted copy (NAME.age).
bool IsOwnFile(std::string_view name) {
  if (name.size() > 4 && strcasecmp(std::string(name.substr(name.size() - 4)).c_str(), ".age") == 0)
    name.remove_suffix(4);
  if (strcasecmp(std::string(name).c_str(), kSettingsFileName) == 0) return true;
  // Tests, tables, printouts, grade books and the school's grade file.
  for (const char* ext : {".seq", ".csv", ".pdf", ".notenbuch", ".json", ".json.gz"}) {
    const size_t n = std::strlen(ext);
    if (name.size() > n && strcasecmp(std::string(name.substr(name.size() - n)).c_str(), ext) == 0) return true;
  }
  return false;
}

// At start: rescues that the working folder of an earlier run could not
// take went to the profile folder; they are named there too, with the
// folder, so that none is forgotten where nobody looks.
void HomeRescueNotice(Zeva& z) {
  const std::filesystem::path home = RescueHome();
  std::error_code ec;
  if (home.empty() || std::filesystem::equivalent(home, z.dir, ec)) return;
  const std::vector<std::filesystem::path> rescues = Rescues(home);
  if (rescues.empty()) return;
  constexpr size_t kWidth = 54;  // inside the box
  std::string folder = Utf8ToCp437(Utf8OfPath(home));
  if (folder.size() > kWidth) folder = "..." + folder.substr(folder.size() - (kWidth - 3));
  std::vector<std::string> lines{Cp("Im persönlichen Ordner stehen nicht gespeicherte Tests,"),
                                 Cp("die ZEVA dorthin retten musste:"), folder};
  for (const std::filesystem::path& rescue : rescues) {
    std::string line = rescue.filename().string();
    line.resize(13, ' ');
    line += WrittenAt(rescue);
    line += ", " + StudentsIn(rescue);
    lines.push_back(line.substr(0, kWidth));
  }
  lines.push_back(Cp("Zum Öffnen die Datei in den Arbeitsordner kopieren"));
  lines.push_back(Cp("oder ZEVA in jenem Ordner starten."));
  Notice(z, lines);
}

// True for a folder that an archive program unpacked a program into to
// start it from inside the archive (Explorer: Temp1_NAME.zip, 7-Zip: 7zO…,
// WinRAR: Rar$EX…), in the temporary folder that is emptied later.
bool InsideAnOpenedArchive(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(dir, ec), ec);
  if (full.empty()) full = dir;
  for (const std::filesystem::path& part : full) {
    std::string name = Utf8OfPath(part);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t digits = 4;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    if (name.starts_with("temp") && digits > 4 && digits < name.size() && name[digits] == '_' &&
        name.ends_with(".zip") && name.size() > digits + 5)
      return true;
    if ((name.starts_with("7zo") && name.size() > 3) || (name.starts_with("rar$ex") && name.size() > 6)) return true;
  }
  return false;
}

// At start, in such a folder: saved there, a test would be lost.
void ArchiveNotice(Zeva& z) {
  if (!InsideAnOpenedArchive(z.dir)) return;
  constexpr size_t kWidth = 54;  // inside the box
  std::error_code ec;
  std::string folder = Utf8ToCp437(Utf8OfPath(std::filesystem::absolute(z.dir, ec)));
  if (folder.size() > kWidth) folder = "..." + folder.substr(folder.size() - (kWidth - 3));
  const std::string lines[] = {Cp("ZEVA läuft aus einem geöffneten Archiv (Zip) heraus,"),
                               Cp("in einem vorläufigen Ordner, den das System löscht:"),
                               folder,
                               Cp("Hier gespeicherte Tests gingen dann verloren. Bitte"),
                               Cp("das Archiv erst entpacken (Rechtsklick, »Alle"),
                               Cp("extrahieren«) und ZEVA im entpackten Ordner starten.")};
  Notice(z, lines);
}

// At start: another program in the same folder is said once.
void SharedFolderNotice(Zeva& z, const FolderLock& lock) {
  if (!lock.taken()) return;
  Notice(z, "In diesem Ordner arbeitet schon ein anderes ZEVA.",
         Cp("Was es inzwischen ändert, meldet ZEVA beim Speichern."));
}

}  // namespace

void MainMenu(Zeva& z) {
  ui::Kit& kit = z.kit;
  for (;;) {
    if (z.onMainMenu) z.onMainMenu(z);
    kit.MenuRun();
    if (kit.LastKey() == ui::kKeyF2) {
      GradeBookScreen(z);
      return;
    }
    const int k = kit.LastKeyChar();
    if (k == 13) {
      RunMenuItem(z, kit.MenuTitle, kit.MenuItem[1]);
      return;
    }
    if (k == 27) {
      HelpBox(z);
      DrawTitleBox(z);
      BuildMenu(z);
    }
    // F10: the same menu again, not rebuilt.
  }
}

void RunZeva(Zeva& z) { RunZeva(z, {}); }

void RunZeva(Zeva& z, const std::filesystem::path& open) {
  std::filesystem::path toOpen = open;
  // Held while the program runs, so that a second one in the folder is told.
  const FolderLock folder(z.dir);
  // The vault asks for the password in the program's box; at the end it
  // forgets it.
  const ScopedPasswordBox passwordBox(z);
  // Temporary files that a killed run left behind; those another running
  // program is writing are locked and stay.
  RemoveStaleTempFiles(z.dir, IsOwnFile);
  // An unsaved test is rescued once, by whichever way out comes first.
  bool rescued = false;
  const auto rescue = [&] {
    if (rescued) return;
    rescued = true;
    WriteRescue(z);
    RescueBook(z);
  };
  // Where the system ends the program without waiting for it to unwind (the
  // end of a Windows session), the device has the rescue made at once, with
  // the open forms' drafts stored as leaving them would store them.
  const ui::ScopedEndHook endHook(z.kit.device(), [&] {
    StoreOpenDrafts();
    rescue();
  });
  // A close request in the middle of a form is asked there, over the form:
  // taken back, the form goes on as it was; answered "j", the program ends
  // as "Beenden" does. Elsewhere the loop below asks.
  bool closedWhileAsking = false;
  z.kit.SetCloseQuestion([&z, &closedWhileAsking] {
    if (!DraftOpen()) return false;
    Answer answer = Answer::Back;
    // Over a cell of the grade book being typed into, the question is the
    // book's.
    const bool book = BookEntryOpen() && !ExamChanged(z);
    // Nothing of the book's to lose: the program ends as elsewhere.
    if (book && !BookEntryTyped() && !BookChanged(z)) return false;
    try {
      answer = Ask(z, book ? BookNotSavedQuestion("beenden") : QuitQuestion());
    } catch (const ui::CloseRequest&) {
      // Closed again while the question is open: the window cannot ask. The
      // forms are left as at any end, then the test is rescued below.
      closedWhileAsking = true;
      throw ui::DeviceClosed("closed while asking");
    }
    if (answer != Answer::Yes) return true;
    if (BookEntryOpen()) {
      // What the cell holds goes into the book, which is written or kept.
      StoreOpenDrafts();
      if (!LetBookGo(z, "beenden")) return true;
    }
    throw Quit{};
  });
  struct CloseQuestionEnd {
    ui::Kit& kit;
    ~CloseQuestionEnd() { kit.SetCloseQuestion({}); }
  } closeQuestionEnd{z.kit};
  TakeSetAsideDrafts();  // what an earlier run in this process set aside is not this one's
  std::optional<RuntimeError> pending;
  bool starting = true;
  bool notice = true;
  bool closing = false;  // the window's close button: ask as "Beenden" does
  try {
    for (;;) {
      try {
        if (closing) {
          z.kit.Reset();
          ui::TextMode(z.kit.screen());
          if ((!ExamChanged(z) || Ask(z, QuitQuestion()) == Answer::Yes) && LetBookGo(z, "beenden")) return;
          closing = false;
        }
        if (pending) {
          RuntimeError e = *pending;
          pending.reset();
          z.kit.Reset();
          ErrorTrap(z, e);
        }
        if (starting) {
          starting = false;
          Startup(z);
        }
        if (notice) {
          notice = false;
          ArchiveNotice(z);
          SharedFolderNotice(z, folder);
          RescueNotice(z);
          BookRescueNotice(z);
          DeletionNotice(z);
          HomeRescueNotice(z);
        }
        if (!toOpen.empty()) {
          const std::filesystem::path path = std::move(toOpen);
          toOpen.clear();
          OpenTestFile(z, z.dir / path);
        }
        ShowTitle(z);
      } catch (const Restart&) {
        closing = false;
      } catch (const RuntimeError& e) {
        closing = false;
        pending = e;
      } catch (const Quit&) {
        return;
      } catch (const ui::CloseRequest&) {
        // Closed again while the question is open: the window cannot ask.
        if (closing) {
          rescue();
          return;
        }
        if (!ExamChanged(z) && !BookChanged(z)) return;
        closing = true;
      }
    }
  } catch (const std::exception&) {
    // The terminal or window gone, a signal, an error the trap cannot go on
    // from: nothing can be asked any more, so an unsaved test is rescued.
    rescue();
    if (closedWhileAsking) return;  // the window closed twice: ended as by "Beenden"
    throw;
  }
}

}  // namespace zeva::shell
