// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/menu.h"

#include "app/messages.h"
#include "entry/basic_data.h"
#include "entry/points_grid.h"
#include "entry/students.h"
#include "evaluation/analysis.h"
#include "evaluation/evaluation.h"
#include "evaluation/student_lists.h"
#include "files/class_list.h"
#include "files/settings_form.h"
#include "files/table_export.h"
#include "files/deletion.h"
#include "files/encryption.h"
#include "files/exam_file.h"
#include "printing/approval_sheet.h"
#include "printing/evaluation_printout.h"
#include "printing/grade_printouts.h"
#include "scales/scale_screens.h"
#include "gradebook/book_file.h"
#include "shell/help.h"
#include "ui/kit.h"

namespace zeva::shell {

namespace {

using ui::Cp;

void Quit(Zeva& z) {
  if (ExamChanged(z) && Ask(z, QuitQuestion()) != Answer::Yes) return;
  // An unsaved change of the grade book is asked for after the test.
  if (!LetBookGo(z, "beenden")) return;
  throw zeva::base::Quit{};
}

constexpr MenuItem kEntry[] = {
    {"^Grundgrößen", "Eingabe der Bezeichnung,des Datums,der Bepunktung...der Arbeit", BasicData},
    {"^Anwenderdatei", "Eingabe der Schulbezeichnung und Anschrift für Deckblätter", SettingsForm},
    {"^Neueingabe eines Schülers", "Eingabe der Punkte eines bisher nicht gespeicherten Schülers", NewStudent},
    {"^Verändern eines Schülers", "Verändern oder Löschen der Punkte eines gespeicherten Schülers", ChangeStudent},
    {"^Klassenliste einlesen", "Einlesen der Schülernamen aus einer Klassenliste (Text oder CSV)", ImportClassList},
    {"^Punktetabelle", "Eingabe der Punkte aller Schüler in einer Tabelle", PointsGrid},
};

constexpr MenuItem kScale[] = {
    {"^Auswählen und Bearbeiten", "Auswählen zwischen verschiedenen Bewertungsmaßstäben", ScaleChooser},
    {"^Betrachten", "Einblenden des derzeit aktiven Bewertungsmaßstabes", ScaleView},
};

constexpr MenuItem kEvaluation[] = {
    {"^1) Noten", "Häufigkeit der Noten,Durchschnitt,Anteil von Note 5 und 6...",
     [](Zeva& z) { Evaluate(z, GradeDistribution); }},
    {"^2) Aufgaben", "Statistische Auswertung der einzelnen Aufgaben", [](Zeva& z) { Evaluate(z, TaskStatistics); }},
    {"^3) Schülerliste nach Punkten", "Nach Punkten absteigend geordnete Schülerliste ",
     [](Zeva& z) { Evaluate(z, [](Zeva& z, const Results& r) { StudentList(z, r, StudentOrder::ByPoints); }); }},
    {"^4) Schülerliste nach Eingabe", "Nach der Reihenfolge der Eingabe geordnete Schülerliste",
     [](Zeva& z) { Evaluate(z, [](Zeva& z, const Results& r) { StudentList(z, r, StudentOrder::ByEntry); }); }},
    {"^5) Schülerliste nach Alphabet", "Nach dem Alphabet aufsteigend geordete Schülerliste",
     [](Zeva& z) { Evaluate(z, [](Zeva& z, const Results& r) { StudentList(z, r, StudentOrder::Alphabetical); }); }},
    {"^6) Karteikasten", "Karteikastenartige Ausgabe der Schülerleistungen", [](Zeva& z) { Evaluate(z, CardIndex); }},
    {"^7) Ursachen", "Spezielle Auswertung der guten;mittleren und schlechten Schüler",
     [](Zeva& z) { Evaluate(z, GroupAnalysis); }},
    {"^8) Drucken einer Auswertung", "Umfangreicher Ausdruck für private Unterlagen",
     [](Zeva& z) { Evaluate(z, [](Zeva& z, const Results& r) { PrintEntry(z, r, Printout::Evaluation); }); }},
    {"^9) Deckblatt ausdrucken", "Ausdruck eines Deckblattes für die Archivierung der Arbeit",
     [](Zeva& z) { Evaluate(z, [](Zeva& z, const Results& r) { PrintEntry(z, r, Printout::CoverSheet); }); }},
    {"^R) Rückmeldungen drucken", "Rückmeldung für jeden Schüler: Punkte, Note, Notenspiegel",
     [](Zeva& z) { Evaluate(z, PrintSlips); }},
    {"^K) Klassenliste mit Noten", "Klassenliste mit Punkten, Anteil und Note für das Notenbuch",
     [](Zeva& z) { Evaluate(z, PrintClassList); }},
};

constexpr MenuItem kFiles[] = {
    {"^Einlesen einer Datei", "Einladen einer früheren Klassenarbeits-Datei", OpenTest},
    {"^Abspeichern einer Datei", "Abspeichern der Klassenarbeits-Datei", SaveTest},
    {"^Löschen einer Datei", "Löschen einer früheren Klassenarbeits-Datei", DeleteTest},
    {"^Tabelle (CSV) ausgeben", "Ausgeben der Klassenarbeit als Tabelle für Tabellenkalkulationen", ExportTable},
    {"^Neue Arbeit", "Neue Klassenarbeit beginnen, auf Wunsch mit denselben Schülern", NewTest},
    {"^Verschlüsselung", "Schülerdaten mit Kennwort verschlüsseln (age) oder entschlüsseln", Encryption},
    {"^Datenschutzblatt", "Blatt für die Schulleitung: was ZEVA speichert und wie es schützt", PrintApprovalSheet},
    {"^Fristen zum Löschen", "Löschfristen des Landes; beim Start abgelaufene Tests löschen", DeletionPeriods},
    {"^Klassenjahr löschen", "Alle Dateien einer Klasse aus einem Schuljahr auf einmal löschen",
     DeleteClassYear},
};

constexpr MenuItem kTips[] = {
    {"^Hinweise", "Hinweise zum Arbeiten mit ZEVA", Tips},
};

constexpr MenuItem kQuit[] = {
    {"^ZEVA beenden", "Programm ZEVA beenden und zurück zum Betriebssystem", Quit},
};

constexpr MenuTitle kMenu[] = {
    {"^Eingabe", kEntry},           {"^Maßstab", kScale},   {"^Auswertung", kEvaluation},
    {"^Dateiverwaltung", kFiles}, {"^Hinweise", kTips}, {"^Beenden", kQuit},
};

// The item under title, nullptr when there is none.
const MenuItem* Find(int title, int item) {
  if (title < 1 || title > static_cast<int>(std::size(kMenu))) return nullptr;
  const std::span<const MenuItem> items = kMenu[title - 1].items;
  if (items.size() == 1) return &items[0];
  if (item < 1 || item > static_cast<int>(items.size())) return nullptr;
  return &items[static_cast<size_t>(item - 1)];
}

}  // namespace

std::span<const MenuTitle> MenuTitles() { return kMenu; }

std::string QuitQuestion() { return Cp("Der Test ist nicht gespeichert. Trotzdem beenden ? (j/n)"); }

std::string HelpTextOf(int title, int item) {
  const MenuItem* found = Find(title, item);
  return found ? Cp(found->help) : "";
}

void RunMenuItem(Zeva& z, int title, int item) {
  if (const MenuItem* found = Find(title, item)) found->action(z);
}

}  // namespace zeva::shell
