#include "scales/scale_screens.h"

#include <string>

#include "base/numtext.h"
#include "printing/scale_printout.h"
#include "core/grade.h"
#include "scales/scale_editor.h"
#include "app/messages.h"
#include "ui/kit.h"

namespace zeva {

namespace {

using ui::Cp;

// The chooser's screen: the three models side by side with their limits.
void DrawChooser(Zeva& z) {
  ui::Kit& kit = z.kit;
  ui::Screen& screen = kit.screen();
  screen.SetColor(15, 5);
  screen.Clear();
  kit.PrintAt(2, 25, Cp("Unterprogramm >Punktemaßstab< !"));
  kit.PrintAt(4, 5, Cp("Sie können hier unter den 3 Beispielen ein Maßstabsmodell auswählen"));
  kit.PrintAt(5, 5, Cp("oder einen eigenen Maßstab eingeben und abspeichern !"));
  for (int m = 1; m <= 3; ++m) {
    const int c = 5 + 25 * (m - 1);
    const int t = c + 2;
    kit.Box(7, c, 12, 20, 0x2F, 2, 2, -1);
    kit.PrintAt(8, t, Cp("Maßstab ") + std::to_string(m));
    kit.PrintAt(10, t, z.settings.ModelName[m]);
    for (int g = 1; g <= 5; ++g)
      kit.PrintAt(11 + g, t, std::to_string(g) + " ab " + NumText(z.settings.ModelLimit[m][g]) + "%");
    kit.PrintAt(17, t, "6 bis" + NumText(z.settings.ModelLimit[m][5] - 1) + "%");
  }
  kit.PrintAt(21, 5, Cp(">1< ... Maßstab Nr.1   >e< ... eigenen Maßstab erstellen"));
  kit.PrintAt(22, 5, Cp(">2< ... Maßstab Nr.2   >m< ... zum Hauptmenü"));
  kit.PrintAt(23, 5, Cp(">3< ... Maßstab Nr.3"));
}

// The confirmation screen of the active scale; true for "j", false for "n".
bool Confirmed(Zeva& z) {
  ui::Kit& kit = z.kit;
  ui::Screen& screen = kit.screen();
  const Exam& test = z.exam;
  screen.Clear();
  kit.Box(3, 16, 12, static_cast<int>(test.ScaleName.size()) + 38, 0x5F, 2, 2, -1);
  kit.PrintAt(4, 18, Cp("Zur Kontrolle ! - Punktemaßstab >") + test.ScaleName + "<");
  // The limit lines are printed at the cursor in the current colour, each
  // number with a blank before and after it.
  for (int g = 1; g <= 5; ++g) {
    screen.Locate(g + 5, 18);
    screen.Print("Note " + PrintText(g) + "ab " + PrintText(static_cast<int>(test.GradeLimit(g))) + "% ");
  }
  screen.Locate(11, 18);
  screen.Print("Note 6 von 0% bis" + PrintText(test.GradeLimit(5) - 1) + "%");
  for (;;) {
    kit.PrintAt(13, 18, Cp("Ist der Maßstab richtig >j/n< ?"));
    const std::string key = WaitKey(z);
    if (key == "j") return true;
    if (key == "n") return false;
  }
}

// Makes model m the active scale of the test.
void Choose(Zeva& z, int m) {
  for (int g = 1; g <= 5; ++g) z.exam.GradeLimit(g) = z.settings.ModelLimit[m][g];
  z.exam.ScaleName = z.settings.ModelName[m];
}

}  // namespace

void ScaleChooser(Zeva& z) {
  // "n" in the check shows the chooser again; the chosen model stays active.
  for (;;) {
    DrawChooser(z);
    int m = 0;
    bool edited = false;
    while (m == 0 && !edited) {
      const std::string key = WaitKey(z);
      if (key == "1" || key == "2" || key == "3") {
        m = key[0] - '0';
      } else if (key == "e") {
        // The editor opens over this screen; afterwards the chooser starts
        // again and shows the new values.
        if (!OwnScale(z)) return;
        edited = true;
      } else if (key == "m") {
        return;
      }
    }
    if (edited) continue;
    Choose(z, m);
    if (Confirmed(z)) return;
  }
}

void ScaleCheck(Zeva& z) {
  if (!Confirmed(z)) ScaleChooser(z);
}

void ScaleView(Zeva& z) {
  ui::Kit& kit = z.kit;
  ui::Screen& screen = kit.screen();
  const Exam& test = z.exam;
  if (test.TotalPoints == 0) Refuse(z, Cp(" Zuerst müssen die Grundgrößen bekannt sein ! "));
  screen.SetColor(15, 5);
  screen.Clear();
  const Results results(test);
  kit.Box(4, 23, 11, 34, 0x2F, 2, 2, -1);
  kit.PrintAt(5, 31, Cp("Der Punktemaßstab !"));
  kit.PrintAt(7, 26, "nach >" + test.ScaleName + "< !");
  for (int g = 1; g <= 5; ++g)
    kit.PrintAt(g + 8, 26,
                "Note" + NumText(g) + " ab" + NumText(results.PointLimit(g)) + " P.(" +
                    NumText(ExactLimit(test.TotalPoints, test.GradeLimit(g))) + ")");
  constexpr uint16_t kPrint = 0x326D;  // "m"
  constexpr uint16_t kMenu = 0x1E61;   // "a"
  kit.Button(20, 22, Cp("Maßstab drucken "), kPrint);
  kit.Button(20, 42, Cp("zum Hauptmenü   "), kMenu);
  for (;;) {
    const uint16_t key = kit.GetKey(-1);
    if (key == kPrint) {
      PrintScale(z, results);
      return;
    }
    if (key == kMenu) return;
  }
}

}  // namespace zeva
