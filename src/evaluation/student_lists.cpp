// SPDX-License-Identifier: GPL-3.0-or-later
#include "evaluation/student_lists.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/numtext.h"
#include "core/point_text.h"
#include "core/collation.h"
#include "app/messages.h"
#include "ui/kit.h"

namespace zeva::evaluation {
namespace {

// The first letter of a first name, or nothing for an empty one.
std::string Initial(const std::string& firstName) { return firstName.substr(0, 1); }

// A list line: the left and right text of the n-th line. The first 18 lines
// fill the left column, the next ones the right column.
void PrintLine(Zeva& z, int n, int rightCol, int secondLeftCol, int secondRightCol, const std::string& left,
               const std::string& right) {
  if (n <= 18) {
    z.kit.PrintAt(n + 4, 5, left);
    z.kit.PrintAt(n + 4, rightCol, right);
  } else {
    z.kit.PrintAt(n - 14, secondLeftCol, left);
    z.kit.PrintAt(n - 14, secondRightCol, right);
  }
}

void PointsLine(Zeva& z, int n, const std::string& left, const std::string& right) {
  PrintLine(z, n, 29, 42, 65, left, right);
}

// The sum of a student who wrote; "fehlt" or "ohne P." (no points yet) for
// the others, short enough for either column of a list.
std::string SumWord(const Exam& t, const Results& r, int s) {
  if (r.Wrote(s)) return TenthsText(r.PointTenths(s), kScreenStyle) + " P.";
  return t.Mark[s] == StudentMark::Absent ? " fehlt" : " ohne P.";
}

std::string SumText(const Exam& t, const Results& r, int s) { return std::string(":").append(SumWord(t, r, s)); }

// German order (umlauts as base letters, ß as ss, accents and case
// ignored), the codes only between keys that are otherwise equal.
bool KeyGreater(const std::string& a, const std::string& b) { return CollatesBefore(b, a); }

// Shell sort with halving gaps. Equal keys are never swapped directly, but
// the order of equal keys may change; the lists show exactly what this
// procedure yields.
void ShellSort(std::vector<std::string>& key, std::vector<std::string>& text) {
  const int n = static_cast<int>(key.size());
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int j = 0; j <= n - gap - 1; ++j) {
      for (int i = j; i >= 0 && KeyGreater(key[i], key[i + gap]); i -= gap) {
        std::swap(key[i], key[i + gap]);
        std::swap(text[i], text[i + gap]);
      }
    }
  }
}

void ByPoints(Zeva& z, const Results& r) {
  const Exam& t = z.exam;
  z.kit.PrintAt(3, 20, ui::Cp("Nach Punkten geordnete Schülerliste !"));
  const std::vector<int>& order = r.Ranking();
  for (int rank = 1; rank <= static_cast<int>(order.size()); ++rank) {
    const int s = order[rank - 1];
    PointsLine(z, rank, NumText(rank) + ". " + Initial(t.FirstName[s]) + "." + t.LastName[s], SumText(t, r, s));
  }
  // Who did not write has no rank: after the ranked, in entry order, each
  // name under the name of the last rank, whatever the number of its line.
  int line = static_cast<int>(order.size());
  const std::string noRank(NumText(std::max(line, 1)).size() + 2, ' ');
  for (const std::vector<int>* others : {&r.Absent(), &r.Unmarked()})
    for (int s : *others) {
      ++line;
      PointsLine(z, line, noRank + Initial(t.FirstName[s]) + "." + t.LastName[s], SumText(t, r, s));
    }
}

void ByEntry(Zeva& z, const Results& r) {
  const Exam& t = z.exam;
  z.kit.PrintAt(3, 12, ui::Cp("Nach der Reihenfolge der Eingabe geordnete Schülerliste !"));
  for (int s = 1; s <= t.StudentCount; ++s)
    PointsLine(z, s, Initial(t.FirstName[s]) + "." + t.LastName[s], SumText(t, r, s));
}

void Alphabetical(Zeva& z, const Results& r) {
  const Exam& t = z.exam;
  z.kit.PrintAt(3, 20, ui::Cp("Alphabetisch geordnete Schülerliste !"));
  std::vector<std::string> sortKey;
  std::vector<std::string> sortText;
  for (int s = 1; s <= t.StudentCount; ++s) {
    sortKey.push_back(t.LastName[s] + " " + Initial(t.FirstName[s]) + ".");
    sortText.push_back(SumWord(t, r, s));
  }
  ShellSort(sortKey, sortText);
  for (int i = 1; i <= static_cast<int>(sortKey.size()); ++i)
    PrintLine(z, i, 30, 43, 63, sortKey[i - 1].substr(0, 18), " : " + sortText[i - 1]);
}

// Text written at the cursor in the current colour.
void PrintAtCursor(Zeva& z, int row, int col, const std::string& text) {
  z.kit.screen().Locate(row, col);
  z.kit.screen().Print(text);
}

void DrawCard(Zeva& z, const Results& r) {
  const Exam& t = z.exam;
  ui::Screen& screen = z.kit.screen();
  screen.SetColor(15, 14);
  screen.Clear();
  if (z.cardIndex.student > t.StudentCount) z.cardIndex.student = 1;
  if (z.cardIndex.student < 1) z.cardIndex.student = t.StudentCount;
  const int s = z.cardIndex.student;

  z.kit.Box(5, 21, 12, 46, 0x6F, 2, 2, -1);
  z.kit.Box(6, 19, 12, 46, 0x6F, 2, 2, -1);
  z.kit.Box(7, 17, 12, 46, 0x6F, 2, 2, -1);

  PrintAtCursor(z, 7, 36, "Nr." + PrintText(z.cardIndex.student));
  PrintAtCursor(z, 8, 19, "Auswertung " + t.TestName + " !");
  PrintAtCursor(z, 10, 19, "Nachname : " + t.LastName[s]);
  PrintAtCursor(z, 11, 19, "Vorname  : " + t.FirstName[s]);

  // The card shows the share to two decimals but takes the grade from the
  // exact share, so it never differs from the grade the other screens count.
  if (!r.Wrote(s)) {
    PrintAtCursor(z, 12, 19, std::string("Punkte   : ") + MarkWord(t.Mark[s]));
    PrintAtCursor(z, 14, 19, "Note :  -     [nach " + t.ScaleName + "]");
  } else {
  const double percent = Round(r.Share(s), 2);
  PrintAtCursor(z, 12, 19,
                "Punkte   :" + TenthsText(r.PointTenths(s), kScreenStyle) + " von" +
                    TenthsText(r.TotalTenths(), kScreenStyle) + "  =" +
                    PrintText(percent) + "%");
  const int grade = r.Grade(s);
  if (grade == 6) z.kit.Beep();
  if (r.System() == GradingSystem::Whole)
    PrintAtCursor(z, 14, 19, "Note : " + PrintText(grade) + "    [nach " + t.ScaleName + "]");
  else
    PrintAtCursor(z, 14, 19, "Note : " + r.GradeLongText(s) + "   [nach " + t.ScaleName + "]");
  }

  z.kit.PrintAt(16, 19, ui::Cp(">v<...vorherige Karte  >n<...nächste Karte"));
  z.kit.PrintAt(17, 19, ui::Cp(">e<...zur ersten Karte >m<...zum Hauptmenü"));
}

}  // namespace

void ListWindow(Zeva& z) {
  z.kit.screen().SetColor(1, 12);
  z.kit.screen().Clear();
  z.kit.WinOpen(2, 3, 22, 75, 0x6F, 2, 2);
  z.kit.WinCloseBox();
}

void StudentList(Zeva& z, const Results& results, StudentOrder order) {
  ListWindow(z);
  switch (order) {
    case StudentOrder::ByPoints: ByPoints(z, results); break;
    case StudentOrder::ByEntry: ByEntry(z, results); break;
    case StudentOrder::Alphabetical: Alphabetical(z, results); break;
  }
  z.kit.GetKey(-1);
  z.kit.WinClose();
}

void CardIndex(Zeva& z, const Results& results) {
  for (;;) {
    DrawCard(z, results);
    for (;;) {
      const std::string key = WaitKey(z);
      if (key == "v") {
        --z.cardIndex.student;
        break;
      }
      if (key == "n" || key == "w") {
        ++z.cardIndex.student;
        break;
      }
      if (key == "e") {
        z.cardIndex.student = 1;
        break;
      }
      if (key == "m") return;
    }
  }
}

}  // namespace zeva::evaluation
