// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/help.h"

#include <array>

#include "base/numtext.h"
#include "shell/menu.h"
#include "ui/kit.h"

namespace zeva::shell {

using ui::Cp;

namespace {

struct TipsLine {
  int row;
  const char* text;
};

constexpr TipsLine kPage1[] = {
    {4, " Da die meisten Funktionen im Programm erläutert werden, möchte ich"},
    {5, " hier nur einige kurze Hinweise geben !"},
    {6, "       1. Die Arbeit wird erst ganz normal korrigiert und bepunktet."},
    {7, "          Unter die Arbeit werden aber noch keine Noten geschrieben."},
    {8, "       2. Die Grundgrößen (Bezeichnung,Datum,erreichbare Punkte bei"},
    {9, "          den einzelnen Aufgaben...) werden in den PC eingegeben."},
    {10, "       3. Nun werden nacheinander die an die Schüler vergebenen"},
    {11, "          Punkte in den PC eingegeben."},
    {12, "       4. Nachdem alle Werte eingegeben wurden,wechselt man in das"},
    {13, "          Unterprogramm >Auswertung<.Hier kann man sich verschiedene"},
    {14, "          Statistiken betrachten und entscheiden,ob man mit den"},
    {15, "          Ergebnissen zufrieden ist.Wenn nicht,so kann man im Unter-"},
    {16, "          programm >Punktmaßstab< eine andere Bewertungsgrundlage"},
    {17, "          wählen.Hier ist natürlich auch die Herstellung,Abspeicherung"},
    {18, "          und Verwendung eigener Maßstäbe möglich."},
    {19, "       5. Zum Abschluß werden die Zensuren mit Hilfe der Karteikasten-"},
    {20, "          funktion unter die Arbeiten geschrieben,die Ergebnisse"},
    {21, "          gespeichert und eventuell ausgedruckt."},
};

constexpr TipsLine kPage2[] = {
    {4, "      1. Wenn Sie sich bei der Eingabe eines Schülers verschrieben"},
    {5, "         haben,so wählen Sie nach der Eingabe >Schüler ändern<"},
    {6, "         und geben die Daten neu ein."},
    {7, "      2. An vielen Schulen werden die Klassenarbeiten,bzw.Klausuren"},
    {8, "         einige Jahre archiviert und für diesen Zweck mit einem"},
    {9, "         Deckblatt versehen."},
    {10, "         Wenn Sie im Unterprogramm >Drucken< ein Deckblatt ausdrucken"},
    {11, "         lassen,werden Bezeichnung und Anschrift der Schule benötigt."},
    {12, "         In diesem Fall werden automatisch die in der Datei NUTZER40.DAT"},
    {13, "         gespeicherten Werte übernommen.Die Datei NUTZER40.DAT können"},
    {14, "         Sie jederzeit im Programmpunkt >Anwenderdatei< nach Ihren"},
    {15, "         Vorstellungen gestalten und speichern."},
#ifdef _WIN32
    // Windows has no terminal that takes F1 and F10; the guide is in the
    // Start menu.
    {17, "      3. Im Fenster von ZEVA gelten F1 und F10 immer; F11 schaltet"},
    {18, "         auf den ganzen Bildschirm und zurück. Die Anleitung steht"},
    {19, "         im Startmenü unter >ZEVA-Anleitung<; gedruckt wird auf dem"},
    {20, "         Standarddrucker von Windows (sonst als PDF-Datei)."},
#else
    {17, "      3. Im xfce4-Terminal und im GNOME-Terminal gehören F1 und F10"},
    {18, "         zunächst dem Terminal (Hilfe, Menü). Frei werden sie in seinen"},
    {19, "         Einstellungen: dort die Tastenkürzel für Menü und Hilfe"},
    {20, "         abschalten. Im Fenster von ZEVA gelten F1 und F10 immer."},
#endif
};

constexpr TipsLine kPage3[] = {
    {10, "      5. Wenn Sie zu einem bestimmten Programmpunkte Hilfe wünschen,"},
    {11, "         so wählen Sie im Hauptmenü den Befehl an und betätigen"},
    {12, "         die ESC-Taste.Eine kurze Erklärung wird folgen."},
    {13, "      6. Wenn Sie Dateien abspeichern,werden diese immer im aktuellen"},
    {14, "         Verzeichnis abgelegt.D.h.starten Sie das Programm von einer"},
    {15, "         Diskette,wird auf Diskette gespeichert,startet man von der"},
    {16, "         Festplatte,wird im aktuellen Festplattenverzeichnis gespeichert."},
    {17, "      7. Die meisten Anwendungen können mit der ENTER-Taste verlassen"},
    {18, "         werden.Probieren Sie es doch gleich einmal aus !"},
};

void TipsPage(Zeva& z) {
  ui::Kit& kit = z.kit;
  kit.screen().SetColor(15, 7);
  kit.screen().Clear();
  kit.WinOpen(2, 3, 22, 75, 111, 2, 2);
  kit.WinCloseBox();
}

void KeyClose(Zeva& z) {
  z.kit.GetKey(-1);
  z.kit.WinClose();
}

template <size_t N>
void PrintLines(Zeva& z, const TipsLine (&lines)[N]) {
  for (const TipsLine& l : lines) z.kit.PrintAt(l.row, 4, Cp(l.text));
}

}  // namespace

void HelpBox(Zeva& z) {
  ui::Kit& kit = z.kit;
  const std::string text = HelpTextOf(kit.MenuTitle, kit.MenuItem[1]);
  kit.WinOpen(15, 5, 5, 73, 47, 2, 2);
  kit.WinCloseBox();
  kit.WinTitle(2, " ZEVA-Hilfe ! ", 47);
  const int col = static_cast<int>(Round((68.0 - static_cast<double>(text.size())) / 2.0 + 7.0, 0));
  kit.PrintAt(16, col, "Bedeutung des Befehls:");
  kit.PrintAt(17, col, text);
  kit.GetKey(-1);
  kit.WinClose();
}

void Tips(Zeva& z) {
  ui::Kit& kit = z.kit;
  TipsPage(z);
  kit.WinTitle(2, Cp(" Einige Tips zum Umgang mit >Notenblick 4.0< ! "), 100);
  kit.WinTitle(5, Cp(" 1.Hinweise zum Programmablauf ! "), 97);
  PrintLines(z, kPage1);
  KeyClose(z);

  TipsPage(z);
  kit.WinTitle(2, " Tips Seite 2 ", 100);
  PrintLines(z, kPage2);
  kit.WinTitle(5, " 2. Allgemeine Hinweise ! ", 97);
  KeyClose(z);

  TipsPage(z);
  kit.WinTitle(2, " Tips Seite 3 ", 100);
  PrintLines(z, kPage3);
  kit.WinTitle(5, " 2. Allgemeine Hinweise ! ", 97);
  KeyClose(z);
}

}  // namespace zeva::shell
