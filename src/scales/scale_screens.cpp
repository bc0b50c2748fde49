// SPDX-License-Identifier: GPL-3.0-or-later
#include "scales/scale_screens.h"

#include <string>

#include "base/numtext.h"
#include "core/point_text.h"
#include "printing/scale_printout.h"
#include "core/grade.h"
#include "scales/scale_editor.h"
#include "app/draft.h"
#include "app/messages.h"
#include "store/settings.h"
#include "ui/kit.h"

namespace zeva::scales {

namespace {

using ui::Cp;

// "Drittel, 0,3": the rule of tendencies in words, "aus" when off.
std::string RuleText(const TendencyRule& rule) {
  if (rule.How == TendencyRule::Band::Off) return "aus";
  std::string text;
  if (rule.How == TendencyRule::Band::Part)
    text = rule.PartOf == 3 ? "Drittel" : rule.PartOf == 4 ? "Viertel" : "1/" + std::to_string(rule.PartOf);
  else
    text = TenthsText(rule.BandTenths, kScreenStyle).substr(1) + " P.";
  text += rule.WeightThousandths == 333 ? ", 1/3" : rule.WeightThousandths == 300 ? ", 0,3" : ", 0,25";
  return text;
}

// The chooser's screen: the three models side by side with their limits,
// and below the keys the Notenpunkte model and whether the next choice
// gives grades with a tendency.
void DrawChooser(Zeva& z, bool tendency) {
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
  kit.PrintAt(23, 28, ">p< ... " + z.settings.Extras.PointsModelName.substr(0, 16) + " (0-15)");
  kit.PrintAt(24, 5, ">t< ... Noten mit Tendenz: " + (tendency ? RuleText(z.settings.Extras.Tendency) : std::string("aus")));
}

// The rule of tendencies, asked over the lower part of the chooser and
// kept in the settings; false for "aus".
bool AskTendencyRule(Zeva& z) {
  ui::Kit& kit = z.kit;
  TendencyRule rule = z.settings.Extras.Tendency;
  kit.Box(18, 5, 7, 70, 0x2F, 2, 2, -1);
  kit.PrintAt(19, 7, Cp("Wo beginnen + und - in einer Notenstufe ?"));
  kit.PrintAt(20, 7, Cp(">3< ... oberes/unteres Drittel    >4< ... oberes/unteres Viertel"));
  kit.PrintAt(21, 7, Cp(">1< ... je 1 Punkt am Rand        >2< ... je 2 Punkte am Rand"));
  kit.PrintAt(22, 7, Cp(">a< ... aus (ganze Noten)"));
  for (;;) {
    const std::string key = WaitKey(z);
    if (key == "a") return false;
    if (key == "3" || key == "4") {
      rule.How = TendencyRule::Band::Part;
      rule.PartOf = key[0] - '0';
      break;
    }
    if (key == "1" || key == "2") {
      rule.How = TendencyRule::Band::Points;
      rule.BandTenths = 10 * (key[0] - '0');
      break;
    }
  }
  kit.Box(18, 5, 7, 70, 0x2F, 2, 2, -1);
  kit.PrintAt(19, 7, Cp("Was zählt eine Tendenz im Durchschnitt (2- als ...) ?"));
  kit.PrintAt(20, 7, Cp(">1< ... 0,25 (2,25)  >2< ... 0,3 (2,3)  >3< ... ein Drittel (2,33)"));
  for (;;) {
    const std::string key = WaitKey(z);
    if (key == "1" || key == "2" || key == "3") {
      rule.WeightThousandths = key == "1" ? 250 : key == "2" ? 300 : 333;
      break;
    }
  }
  if (rule != z.settings.Extras.Tendency) {
    std::vector<std::string> told;
    const bool accepted = EditDraft(z.settings, [&](Settings& s) {
      s.Extras.Tendency = rule;
      told = WriteSettings(s, z.dir);
      return true;
    });
    if (accepted && !told.empty()) Notice(z, told);
  }
  return true;
}

// The confirmation screen of the active scale; true for "j", false for "n".
bool Confirmed(Zeva& z) {
  ui::Kit& kit = z.kit;
  ui::Screen& screen = kit.screen();
  const Exam& test = z.exam;
  screen.Clear();
  if (test.Grading == GradingSystem::Points) {
    // The 15 limits of the key in two columns, 0 points below the last.
    kit.Box(3, 16, 16, static_cast<int>(test.ScaleName.size()) + 38, 0x5F, 2, 2, -1);
    kit.PrintAt(4, 18, Cp("Zur Kontrolle ! - Punktemaßstab >") + test.ScaleName + "<");
    for (int n = 15; n >= 0; --n) {
      const int row = 6 + (15 - n) % 8, col = n > 7 ? 18 : 38;
      std::string line = std::string(n < 10 ? " " : "").append(std::to_string(n)) + (n == 1 ? " Punkt  " : " Punkte ");
      line += n > 0 ? "ab" + PrintText(test.Key[static_cast<size_t>(15 - n)]) + "%"
                    : "unter" + PrintText(test.Key[14]) + "%";
      screen.Locate(row, col);
      screen.Print(line);
    }
    for (;;) {
      kit.PrintAt(16, 18, Cp("Ist der Maßstab richtig >j/n< ?"));
      const std::string key = WaitKey(z);
      if (key == "j") return true;
      if (key == "n") return false;
    }
  }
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
  if (test.Grading == GradingSystem::Tendency) kit.PrintAt(12, 18, "mit Tendenz: " + RuleText(test.Tendency));
  for (;;) {
    kit.PrintAt(13, 18, Cp("Ist der Maßstab richtig >j/n< ?"));
    const std::string key = WaitKey(z);
    if (key == "j") return true;
    if (key == "n") return false;
  }
}

// Makes model m the active scale of the test, in whole grades or with
// the tendencies of the settings' rule.
void Choose(Zeva& z, int m, bool tendency) {
  for (int g = 1; g <= 5; ++g) z.exam.GradeLimit(g) = z.settings.ModelLimit[m][g];
  z.exam.ScaleName = z.settings.ModelName[m];
  z.exam.Grading = tendency ? GradingSystem::Tendency : GradingSystem::Whole;
  z.exam.Key = kStandardPointsKey;
  z.exam.Tendency = tendency ? z.settings.Extras.Tendency : TendencyRule{};
}

// Makes the Notenpunkte model the test's scale. Its grade limits are those
// of 13, 10, 7, 4 and 1 points, the least for grades 1 to 5, so that a
// reader of whole grades sees the grades the points belong to.
void ChoosePoints(Zeva& z) {
  const PointsKey& key = z.settings.Extras.PointsLimits;
  for (int g = 1; g <= 5; ++g) z.exam.GradeLimit(g) = static_cast<int16_t>(key[static_cast<size_t>(3 * g - 1)]);
  z.exam.ScaleName = z.settings.Extras.PointsModelName;
  z.exam.Grading = GradingSystem::Points;
  z.exam.Key = key;
  z.exam.Tendency = TendencyRule{};
}

}  // namespace

void ScaleChooser(Zeva& z) {
  // "n" in the check shows the chooser again; the chosen model stays active.
  bool tendency = z.exam.Grading == GradingSystem::Tendency && z.settings.Extras.Tendency.How != TendencyRule::Band::Off;
  for (;;) {
    DrawChooser(z, tendency);
    int m = 0;
    bool edited = false;
    while (m == 0 && !edited) {
      const std::string key = WaitKey(z);
      if (key == "1" || key == "2" || key == "3") {
        m = key[0] - '0';
      } else if (key == "p") {
        m = 4;
      } else if (key == "t") {
        tendency = AskTendencyRule(z);
        edited = true;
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
    if (m == 4)
      ChoosePoints(z);
    else
      Choose(z, m, tendency);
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
  if (!test.HasBasicData()) Refuse(z, Cp(" Zuerst müssen die Grundgrößen bekannt sein ! "));
  screen.SetColor(15, 5);
  screen.Clear();
  const Results results(test);
  if (test.Grading == GradingSystem::Points) {
    // The 15 point limits in two columns, in a box as wide as two.
    kit.Box(4, 15, 14, 50, 0x2F, 2, 2, -1);
    kit.PrintAt(5, 31, Cp("Der Punktemaßstab !"));
    kit.PrintAt(7, 18, "nach >" + test.ScaleName + "< !");
    for (int n = 15; n >= 1; --n)
      kit.PrintAt(9 + (15 - n) % 8, n > 7 ? 18 : 42,
                  std::string(n < 10 ? " " : "").append(std::to_string(n)) + " P. ab" + NumText(results.NotenpunkteLimit(n)) + " P.");
    kit.PrintAt(16, 42, Cp(" 0 P. darunter"));
  } else if (test.Grading == GradingSystem::Tendency) {
    // Each grade with where its "+", the whole grade and its "-" begin.
    // The rule in two lines, its band and then its weight, so that the
    // whole of it stands inside the box.
    kit.Box(4, 11, 12, 58, 0x2F, 2, 2, -1);
    kit.PrintAt(5, 31, Cp("Der Punktemaßstab !"));
    kit.PrintAt(7, 14, "nach >" + test.ScaleName + "< !");
    const std::string rule = TendencyRuleText(test.Tendency);
    const size_t weight = rule.find(", ");
    kit.PrintAt(8, 14, "mit " + rule.substr(0, weight == std::string::npos ? rule.size() : weight + 1));
    if (weight != std::string::npos) kit.PrintAt(9, 27, rule.substr(weight + 2));
    for (int g = 1; g <= 5; ++g) {
      const auto [plus, whole] = results.TendencyBorders(g);
      const int64_t low = results.BandLowTenths(g);
      std::string line = "Note " + std::to_string(g) + ":";
      if (plus >= 0) line.append("  ").append(std::to_string(g)).append("+ ab").append(TenthsText(plus, kScreenStyle));
      if (whole >= 0 && whole != low) line.append("  ").append(std::to_string(g)).append(" ab").append(TenthsText(whole, kScreenStyle));
      line.append("  ").append(std::to_string(g)).append(whole != low ? "- ab" : " ab").append(TenthsText(low, kScreenStyle)).append(" P.");
      kit.PrintAt(g + 9, 14, line);
    }
  } else {
    kit.Box(4, 23, 11, 34, 0x2F, 2, 2, -1);
    kit.PrintAt(5, 31, Cp("Der Punktemaßstab !"));
    kit.PrintAt(7, 26, "nach >" + test.ScaleName + "< !");
    for (int g = 1; g <= 5; ++g)
      kit.PrintAt(g + 8, 26,
                  "Note" + NumText(g) + " ab" + NumText(results.PointLimit(g)) + " P.(" +
                      NumText(static_cast<double>(int64_t{test.TotalTenths()} * test.GradeLimit(g)) / 1000.0) + ")");
  }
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

}  // namespace zeva::scales
