#include "shell/shell.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>

#include "base/error.h"
#include "base/path_text.h"
#include "evaluation/evaluation.h"
#include "files/class_list.h"
#include "store/settings.h"
#include "files/settings_form.h"
#include "files/table_export.h"
#include "files/exam_file.h"
#include "scales/scale_screens.h"
#include "entry/basic_data.h"
#include "entry/students.h"
#include "shell/help.h"
#include "app/messages.h"
#include "ui/graphics.h"
#include "ui/kit.h"

namespace zeva {

using ui::Cp;

void Startup(Zeva& z) {
  ui::Screen& s = z.kit.screen();
  s.SetColor(1, 3);
  s.Clear();
  const std::string notice = ReadOrCreateSettings(z.settings, z.dir);
  for (int g = 1; g <= 5; ++g) z.exam.GradeLimit(g) = z.settings.ModelLimit[1][g];
  z.exam.ScaleName = z.settings.ModelName[1];
  // A settings file made anew is said once, in a notice; one that could not
  // be made is an error.
  if (notice.empty()) return;
  if (z.settings.FileName.empty()) Refuse(z, notice);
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
  DrawPrintNote(z);
  BuildMenu(z);
  MainMenu(z);
}

void DrawPrintNote(Zeva& z) {
  // Where the last printout went, once, below the title box.
  const std::string note = z.kit.printer().TakeNote();
  if (note.empty()) return;
  std::string text = " " + note + " ";
  if (text.size() > 80) text.resize(80);
  const int col = (80 - static_cast<int>(text.size())) / 2 + 1;
  // In the colours of the title box.
  for (size_t i = 0; i < text.size(); ++i)
    z.kit.screen().Put(23, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), 0x2F);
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
  kit.MenuRow = 1;
  kit.MenuInit("Zeva");
  struct Def {
    const char* title;
    const char* items;
  };
  static constexpr Def kMenu[] = {
      {"^Eingabe", "^Grundgrößen:^Anwenderdatei:^Neueingabe eines Schülers:^Verändern eines Schülers:"
                   "^Klassenliste einlesen:"},
      {"^Maßstab", "^Auswählen und Bearbeiten:^Betrachten:"},
      {"^Auswertung",
       "^1) Noten:^2) Aufgaben:^3) Schülerliste nach Punkten:^4) Schülerliste nach Eingabe:"
       "^5) Schülerliste nach Alphabet:^6) Karteikasten:^7) Ursachen:^8) Drucken einer Auswertung:"
       "^9) Deckblatt ausdrucken:"},
      {"^Dateiverwaltung", "^Einlesen einer Datei:^Abspeichern einer Datei:^Löschen einer Datei:"
                           "^Tabelle (CSV) ausgeben:"},
      {"^Hinweise", "^Hinweise:"},
      {"^Beenden", "^ZEVA beenden:"},
  };
  for (const Def& d : kMenu) {
    std::string title = Cp(d.title);
    std::string list = "{dh[]" + Cp(d.items) + "}";
    kit.MenuAdd(title, list);
  }
}

namespace {

std::string QuitQuestion() { return Cp("Der Test ist nicht gespeichert. Trotzdem beenden ? (j/n)"); }

// At start: a test that an earlier run had to leave unsaved is in the rescue
// file; say so, with the date and time it was written.
void RescueNotice(Zeva& z) {
  const std::filesystem::path rescue = NewestRescue(z.dir);
  if (rescue.empty()) return;
  std::error_code ec;
  const std::filesystem::file_time_type written = std::filesystem::last_write_time(rescue, ec);
  if (ec) return;
  std::tm when{};
  const std::time_t t = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written)));
  localtime_r(&t, &when);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "Test vom %02d.%02d.%04d um %02d:%02d Uhr.", when.tm_mday, when.tm_mon + 1,
                when.tm_year + 1900, when.tm_hour, when.tm_min);
  Notice(z, Cp("Die Datei ") + Utf8OfPath(rescue.filename()) + Cp(" enthält den nicht gespeicherten"), stamp);
}

void Dispatch(Zeva& z, int title, int item) {
  switch (title) {
    case 1:
      if (item == 1) BasicData(z);
      else if (item == 2) SettingsForm(z);
      else if (item == 3) NewStudent(z);
      else if (item == 4) ChangeStudent(z);
      else ImportClassList(z);
      return;
    case 2:
      if (item == 1) ScaleChooser(z);
      else ScaleView(z);
      return;
    case 3:
      Evaluate(z, item);
      return;
    case 4:
      if (item == 1) OpenTest(z);
      else if (item == 2) SaveTest(z);
      else if (item == 3) DeleteTest(z);
      else ExportTable(z);
      return;
    case 5:
      Tips(z);
      return;
    case 6:
      if (!ExamChanged(z) || Ask(z, QuitQuestion()) == Answer::Yes) throw Quit{};
      return;
    default:
      return;
  }
}

}  // namespace

void MainMenu(Zeva& z) {
  ui::Kit& kit = z.kit;
  for (;;) {
    if (z.onMainMenu) z.onMainMenu(z);
    kit.MenuRun();
    const int k = kit.LastKeyChar();
    if (k == 13) {
      Dispatch(z, kit.MenuTitle, kit.MenuItem[1]);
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

void RunZeva(Zeva& z) {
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
          if (Ask(z, QuitQuestion()) == Answer::Yes) return;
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
          RescueNotice(z);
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
          WriteRescue(z);
          return;
        }
        if (!ExamChanged(z)) return;
        closing = true;
      }
    }
  } catch (const std::exception&) {
    // The terminal or window gone, a signal, an error the trap cannot go on
    // from: nothing can be asked any more, so an unsaved test is rescued.
    WriteRescue(z);
    throw;
  }
}

}  // namespace zeva
