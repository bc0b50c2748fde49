// SPDX-License-Identifier: GPL-3.0-or-later
// The title screen, the menu, help, tips and the error box, driven through
// the whole restart loop on the headless device.
#include <gtest/gtest.h>

#include <type_traits>

#include <fstream>

#include "every_folder.h"
#include "base/fileio.h"
#include "harness.h"
#include "shell/command_line.h"
#include "shell/help.h"
#include "shell/menu.h"
#include "app/messages.h"
#include "shell/shell.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Event;

using testing::ShipSettings;

// Runs the whole program until the script is used up.
void RunProgram(Harness& h) { ASSERT_TRUE(h.Run([&] { RunZeva(h.z); })); }

TEST(Shell, TitleScreenAndMenu) {
  Harness h;
  ShipSettings(h);
  RunProgram(h);
  EXPECT_EQ(h.Row(17, 15, 32), "                Notenblick V 4.0");
  EXPECT_EQ(h.Row(18, 15, 53), "Auswertungsprogramm für Klausuren und Klassenarbeiten");
  EXPECT_LE(testing::Cells(kMakerLine), 53u);
  EXPECT_EQ(h.Row(19, 15, static_cast<int>(testing::Cells(kMakerLine))), kMakerLine);
  EXPECT_EQ(h.Row(16, 13, 1), "╔");
  EXPECT_EQ(h.Row(20, 69, 1), "╝");
  EXPECT_EQ(h.Attr(17, 14), 0x2F);
  EXPECT_EQ(h.Attr(24, 5), 0x34);  // red on cyan around the box
  EXPECT_EQ(h.Attr(21, 20), 0x07);  // the box's shadow
  EXPECT_EQ(h.Row(1), "Zeva   Eingabe   Maßstab   Auswertung   Dateiverwaltung   Hinweise   Beenden    ");
  EXPECT_EQ(h.Attr(1, 8), 0x2E);
  EXPECT_EQ(h.Attr(1, 9), 0x2F);
  EXPECT_EQ(h.Attr(1, 70), 0x2E);
  // The open list of title 1 with item 1 highlighted.
  EXPECT_EQ(h.Row(2, 6, 1), "╔");
  EXPECT_EQ(h.Row(3, 8, 11), "Grundgrößen");
  EXPECT_EQ(h.Attr(3, 8), 0x24);
  EXPECT_EQ(h.Row(4, 8, 13), "Anwenderdatei");
  EXPECT_EQ(h.Attr(4, 8), 0x2E);
  EXPECT_EQ(h.Attr(4, 9), 0x2F);
  EXPECT_EQ(h.Row(6, 8, 24), "Verändern eines Schülers");
  EXPECT_EQ(h.z.exam.GradeLimit(1), 92);
  EXPECT_EQ(h.z.exam.ScaleName, ui::Cp("IHK-Schlüssel"));
}

TEST(Shell, ListsStayInsideTheLastColumn) {
  Harness h;
  ShipSettings(h);
  h.Keys({ui::kKeyPgDn});
  RunProgram(h);
  EXPECT_EQ(h.Row(3, 65, 12), "ZEVA beenden");
  EXPECT_EQ(h.Row(2, 78, 1), "╗");
  EXPECT_EQ(h.Attr(3, 80), 0x07);
}

TEST(Shell, BeendenEndsAtOnce) {
  Harness h;
  ShipSettings(h);
  h.Keys({ui::kKeyPgDn, ui::kKeyEnter, ui::kKeyEnter});
  EXPECT_FALSE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_EQ(h.dev.remaining(), 1u);
}

TEST(Shell, ErrorBoxCentresTheMessage) {
  struct Case {
    size_t length;
    int col;
  };
  const Case cases[] = {{60, 10}, {45, 18}, {47, 16}, {22, 29}, {64, 8}};
  for (const Case& c : cases) {
    Harness h;
    bool restarted = false;
    h.Keys({ui::kKeyEnter});
    try {
      ErrorBox(h.z, std::string(c.length, 'x'));
    } catch (const Restart&) {
      restarted = true;
    }
    EXPECT_TRUE(restarted);
    Harness h2;
    ASSERT_TRUE(h2.Run([&] { ErrorBox(h2.z, std::string(c.length, 'x')); }));
    EXPECT_EQ(h2.Row(7, c.col, static_cast<int>(c.length)), std::string(c.length, 'x')) << c.length;
    EXPECT_NE(h2.Row(7, c.col - 1, 1), "x") << c.length;
  }
}

TEST(Shell, ErrorTrapText) {
  Harness h;
  ASSERT_TRUE(h.Run([&] { ErrorTrap(h.z, RuntimeError(62, 1234)); }));
  EXPECT_EQ(h.Row(7, 16, 49), "Es ist der Fehler Nr. 62 in Z. 1234 aufgetreten !");
  EXPECT_EQ(h.Row(8, 11, 58), std::string(58, ' '));  // no second line

  // The error's detail is the second line, cut to the box; the next box
  // without one shows none.
  Harness d;
  d.Keys({ui::kKeyEnter});
  EXPECT_FALSE(d.Run([&] {
    try {
      ErrorTrap(d.z, RuntimeError(53, 7, std::string(70, 'd')));
    } catch (const Restart&) {
    }
  }));
  std::string cut(58, 'd');
  cut.front() = cut.back() = ' ';
  EXPECT_EQ(d.dev.presented().RowText(8, 11, 58), cut);
  ASSERT_TRUE(d.Run([&] { Refuse(d.z, "Nein"); }));
  EXPECT_EQ(d.Row(8, 11, 58), std::string(58, ' '));
}

struct HelpCase {
  std::vector<uint16_t> keys;  // from the first title and item
  int col;
  const char* text;
};

void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.text; }

class ShellHelp : public ::testing::TestWithParam<HelpCase> {};

TEST_P(ShellHelp, EscExplainsTheItem) {
  const HelpCase& c = GetParam();
  Harness h;
  ShipSettings(h);
  for (uint16_t k : c.keys) h.dev.Push(Event::Key(k));
  h.Keys({ui::kKeyEsc});
  RunProgram(h);
  EXPECT_EQ(h.Row(15, 5, 1), "╔");
  EXPECT_EQ(h.Row(15, 34, 14), " ZEVA-Hilfe ! ");
  EXPECT_EQ(h.Row(16, c.col, 22), "Bedeutung des Befehls:");
  EXPECT_EQ(h.Row(17, c.col, static_cast<int>(testing::Cells(c.text))), c.text);
  EXPECT_EQ(h.Attr(17, c.col), 47);
}

INSTANTIATE_TEST_SUITE_P(
    Items, ShellHelp,
    ::testing::Values(
        HelpCase{{}, 10, "Eingabe der Bezeichnung,des Datums,der Bepunktung...der Arbeit"},
        HelpCase{{ui::kKeyRight, ui::kKeyRight, ui::kKeyDown, ui::kKeyDown}, 18,
                 "Nach Punkten absteigend geordnete Schülerliste "},
        HelpCase{{ui::kKeyRight, ui::kKeyRight, ui::kKeyEnd, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp}, 18,
                 "Umfangreicher Ausdruck für private Unterlagen"},
        HelpCase{{ui::kKeyRight, ui::kKeyRight, ui::kKeyEnd}, 12,
                 "Klassenliste mit Punkten, Anteil und Note für das Notenbuch"},
        HelpCase{{ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft}, 19, "Einladen einer früheren Klassenarbeits-Datei"},
        HelpCase{{ui::kKeyPgDn, ui::kKeyShiftTab, ui::kKeyShiftTab, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp,
                   ui::kKeyUp, ui::kKeyUp},
                 20, "Löschen einer früheren Klassenarbeits-Datei"},
        HelpCase{{ui::kKeyPgDn, ui::kKeyShiftTab, ui::kKeyShiftTab, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp,
                   ui::kKeyUp},
                 9, "Ausgeben der Klassenarbeit als Tabelle für Tabellenkalkulationen"},
        HelpCase{{ui::kKeyPgDn, ui::kKeyShiftTab, ui::kKeyShiftTab, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp}, 10,
                 "Neue Klassenarbeit beginnen, auf Wunsch mit denselben Schülern"},
        HelpCase{{ui::kKeyPgDn, ui::kKeyShiftTab, ui::kKeyShiftTab, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp}, 9,
                 "Schülerdaten mit Kennwort verschlüsseln (age) oder entschlüsseln"},
        HelpCase{{ui::kKeyPgDn, ui::kKeyShiftTab, ui::kKeyShiftTab, ui::kKeyUp, ui::kKeyUp, ui::kKeyUp}, 8,
                 "Blatt für die Schulleitung: was ZEVA speichert und wie es schützt"},
        HelpCase{{ui::kKeyPgDn, ui::kKeyShiftTab, ui::kKeyShiftTab, ui::kKeyUp, ui::kKeyUp}, 10,
                 "Löschfristen des Landes; beim Start abgelaufene Tests löschen"},
        HelpCase{{ui::kKeyPgDn, ui::kKeyShiftTab, ui::kKeyShiftTab, ui::kKeyUp}, 9,
                 "Alle Dateien einer Klasse aus einem Schuljahr auf einmal löschen"},
        HelpCase{{ui::kKeyUp, ui::kKeyUp}, 9, "Einlesen der Schülernamen aus einer Klassenliste (Text oder CSV)"},
        HelpCase{{ui::kKeyUp}, 16, "Eingabe der Punkte aller Schüler in einer Tabelle"},
        HelpCase{{ui::kKeyPgDn, ui::kKeyLeft}, 26, "Hinweise zum Arbeiten mit ZEVA"},
        HelpCase{{ui::kKeyPgDn}, 16, "Programm ZEVA beenden und zurück zum Betriebssystem"}),
    [](const ::testing::TestParamInfo<HelpCase>& info) {
      return "Column" + std::to_string(info.param.col) + "_" + std::to_string(info.index);
    });

// A menu item cannot be made without an action.
static_assert(!std::is_constructible_v<MenuItem, const char*, const char*>);
static_assert(!std::is_constructible_v<MenuItem, const char*, const char*, std::nullptr_t>);
static_assert(!std::is_constructible_v<MenuItem, const char*, const char*, MenuItem::Action>);
static_assert(std::is_constructible_v<MenuItem, const char*, const char*, void (&)(Zeva&)>);

TEST(Shell, HelpTableCoversEveryItem) {
  const std::span<const MenuTitle> titles = MenuTitles();
  ASSERT_EQ(titles.size(), 6u);
  for (size_t t = 0; t < titles.size(); ++t) {
    ASSERT_FALSE(titles[t].items.empty()) << t;
    for (size_t i = 0; i < titles[t].items.size(); ++i)
      EXPECT_FALSE(HelpTextOf(static_cast<int>(t) + 1, static_cast<int>(i) + 1).empty()) << t << "," << i;
  }
  EXPECT_EQ(HelpTextOf(5, 3), HelpTextOf(5, 1));
  EXPECT_EQ(HelpTextOf(6, 7), HelpTextOf(6, 1));
  EXPECT_EQ(HelpTextOf(3, 12), "");
  EXPECT_EQ(HelpTextOf(7, 1), "");
}

TEST(Shell, AfterHelpTheMenuIsRebuilt) {
  Harness h;
  ShipSettings(h);
  h.Keys({ui::kKeyRight, ui::kKeyDown, ui::kKeyEsc, ui::kKeyEnter});
  RunProgram(h);
  EXPECT_EQ(h.kit.WindowCount(), 0);
  EXPECT_EQ(h.Attr(3, 8), 0x24);  // title 1, item 1 again
  EXPECT_EQ(h.Row(3, 8, 11), "Grundgrößen");
  EXPECT_EQ(h.Row(17, 31, 16), "Notenblick V 4.0");
}

TEST(Shell, F10RerunsTheMenuWithoutRebuilding) {
  Harness h;
  ShipSettings(h);
  h.Keys({ui::kKeyRight, ui::kKeyDown, ui::kKeyF10});
  RunProgram(h);
  EXPECT_EQ(h.kit.MenuTitle, 2);
  EXPECT_EQ(h.Attr(4, 18), 0x24);  // "Betrachten" still highlighted
  EXPECT_EQ(h.Row(4, 18, 10), "Betrachten");
}

TEST(Shell, AfterAFunctionTheMenuStandsOnTitleOneItemOne) {
  Harness h;
  ShipSettings(h);
  // "Betrachten" refuses without basic data; the error box, then the title screen.
  h.Keys({ui::kKeyRight, ui::kKeyDown, ui::kKeyEnter, ui::kKeyEnter});
  RunProgram(h);
  EXPECT_EQ(h.kit.WindowCount(), 0);
  EXPECT_EQ(h.kit.MenuTitle, 1);
  EXPECT_EQ(h.Attr(3, 8), 0x24);
  EXPECT_EQ(h.Row(3, 8, 11), "Grundgrößen");
}

TEST(Shell, TipsPagesGoForwardOnEveryKey) {
  Harness h;
  ShipSettings(h);
  h.Keys({ui::kKeyPgDn, ui::kKeyLeft, ui::kKeyEnter});
  RunProgram(h);
  EXPECT_EQ(h.Row(2, 17, 47), " Einige Tips zum Umgang mit >Notenblick 4.0< ! ");
  EXPECT_EQ(h.Attr(2, 17), 100);
  EXPECT_EQ(h.Row(23, 24, 33), " 1.Hinweise zum Programmablauf ! ");
  EXPECT_EQ(h.Attr(23, 24), 97);
  EXPECT_EQ(h.Row(4, 4, 67), " Da die meisten Funktionen im Programm erläutert werden, möchte ich");
  EXPECT_EQ(h.Attr(4, 10), 111);
  EXPECT_EQ(h.Row(2, 4, 3), "[■]");
  EXPECT_EQ(h.Attr(1, 1), 0x7F);  // bright white on light grey around the window
  h.Keys({ui::kKeyEsc});
  h.dev.Push(Event::Down(10, 40));  // a click anywhere goes on too
  Harness h2;
  ShipSettings(h2);
  h2.Keys({ui::kKeyPgDn, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEsc});
  RunProgram(h2);
  EXPECT_EQ(h2.Row(2, 33, 14), " Tips Seite 2 ");
  EXPECT_EQ(h2.Row(23, 27, 26), " 2. Allgemeine Hinweise ! ");
  const std::string last2 = "         Vorstellungen gestalten und speichern.";
  EXPECT_EQ(h2.Row(15, 4, static_cast<int>(last2.size())), last2);
#ifdef _WIN32
  // Below it, on Windows, the window's keys, the guide and the printer.
  EXPECT_EQ(h2.Row(17, 4, 66), "      3. Im Fenster von ZEVA gelten F1 und F10 immer; F11 schaltet");
  EXPECT_EQ(h2.Row(19, 4, 67), "         im Startmenü unter >ZEVA-Anleitung<; gedruckt wird auf dem");
  EXPECT_EQ(h2.Row(20, 4, 59), "         Standarddrucker von Windows (sonst als PDF-Datei).");
#else
  // Below it, how to free F1 and F10 in the terminals that take them.
  EXPECT_EQ(h2.Row(17, 4, 67), "      3. Im xfce4-Terminal und im GNOME-Terminal gehören F1 und F10");
  EXPECT_EQ(h2.Row(20, 4, 65), "         abschalten. Im Fenster von ZEVA gelten F1 und F10 immer.");
#endif
  Harness h3;
  ShipSettings(h3);
  h3.Keys({ui::kKeyPgDn, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEsc, ui::kKeyEnter});
  RunProgram(h3);
  EXPECT_EQ(h3.Row(2, 33, 14), " Tips Seite 3 ");
  EXPECT_EQ(h3.Row(9, 4, 70), std::string(70, ' '));
  const std::string last3 = "         werden.Probieren Sie es doch gleich einmal aus !";
  EXPECT_EQ(h3.Row(18, 4, static_cast<int>(last3.size())), last3);
  Harness h4;
  ShipSettings(h4);
  h4.Keys({ui::kKeyPgDn, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEsc, ui::kKeyEnter});
  h4.dev.Push(Event::Down(12, 40));
  RunProgram(h4);
  EXPECT_EQ(h4.Row(17, 31, 16), "Notenblick V 4.0");
  EXPECT_EQ(h4.kit.WindowCount(), 0);
}

TEST(Shell, F1FromInsideAWindowGivesAFreshTitleScreen) {
  const std::vector<uint16_t> paths[] = {
      {ui::kKeyEsc},                                      // help box
      {ui::kKeyPgDn, ui::kKeyLeft, ui::kKeyEnter},        // tips page 1
      {ui::kKeyPgDn, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEsc},  // tips page 2
  };
  for (const auto& path : paths) {
    Harness h;
    ShipSettings(h);
    for (uint16_t k : path) h.dev.Push(Event::Key(k));
    h.Keys({ui::kKeyF1});
    RunProgram(h);
    EXPECT_EQ(h.kit.WindowCount(), 0);
    EXPECT_EQ(h.Row(17, 31, 16), "Notenblick V 4.0");
    EXPECT_EQ(h.Attr(10, 75), 0x34);
    EXPECT_EQ(h.Attr(3, 8), 0x24);
  }
  // From the error box.
  Harness h;
  h.Keys({ui::kKeyF1});
  RunProgram(h);
  EXPECT_EQ(h.kit.WindowCount(), 0);
  EXPECT_EQ(h.Row(17, 31, 16), "Notenblick V 4.0");
  EXPECT_EQ(h.Attr(7, 40), 0x34);
}

TEST(Shell, ShiftedKeyDoesNotActForLowercase) {
  Harness h;
  h.Keys({0x324D, 0x326D});  // "M" is ignored where "m" is awaited
  h.z.kit.Button(10, 10, ">m<", 0x326D);
  ASSERT_FALSE(h.Run([&] {
    while (h.kit.GetKey(-1) != 0x326D) {
    }
  }));
  EXPECT_EQ(h.dev.remaining(), 0u);
}

// Started from inside an archive, ZEVA runs in the folder the archive
// program unpacked it into, which the system empties later: the start says
// so before anything is saved there. Folders that only look alike are quiet.
TEST(Shell, AStartInsideAnOpenedArchiveSaysSo) {
  const struct {
    const char* folder;
    bool said;
  } kCases[] = {
      {"Temp1_zeva-windows-1.0.0.zip/zeva-windows", true},  // Explorer's "Compressed folders"
      {"Temp12_ZEVA.ZIP", true},
      {"7zO4B2C1A3E", true},  // 7-Zip
      {"Rar$EXa1234.5678", true},  // WinRAR
      {"Temp1", false},
      {"Temp_zeva.zip", false},
      {"Tempo1_zeva.zip", false},
      {"zeva.zip", false},
      {"7z", false},
      {"Arbeiten/2026", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.folder);
    Harness h;
    h.z.dir = h.tmp.path() / c.folder;
    std::filesystem::create_directories(h.z.dir);
    std::filesystem::copy_file(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT",
                               h.z.dir / "NUTZER40.DAT");
    RunProgram(h);
    if (!c.said) {
      EXPECT_EQ(h.Row(5).find("ZEVA-Hinweis"), std::string::npos) << h.Row(7);
      continue;
    }
    EXPECT_NE(h.Row(5).find(" ZEVA-Hinweis ! "), std::string::npos) << h.Row(5);
    EXPECT_EQ(h.Row(7, 13, 52), "ZEVA läuft aus einem geöffneten Archiv (Zip) heraus,");
    EXPECT_NE(h.Row(9).find(std::filesystem::path(c.folder).filename().string()), std::string::npos) << h.Row(9);
    EXPECT_EQ(h.Row(12, 13, 52), "extrahieren«) und ZEVA im entpackten Ordner starten.");
  }
}

// zeva --dokumente, the Start menu's entry of an installation for all users
// on Windows, is a start with the screen that works in the user's documents;
// a test file named beside it keeps its own folder. Elsewhere the option is
// unknown and --help does not name it.
TEST(Shell, TheDocumentsOptionIsAStartOnWindowsOnly) {
  using Kind = shell::CommandLine::Kind;
  const char* alone[] = {"--dokumente"};
  const char* withFile[] = {"--dokumente", "MATHE.SEQ"};
  const shell::CommandLine a = shell::ParseCommandLine(alone, nullptr);
  const shell::CommandLine b = shell::ParseCommandLine(withFile, nullptr);
#ifdef _WIN32
  EXPECT_EQ(a.kind, Kind::Screen);
  EXPECT_TRUE(a.documents);
  EXPECT_EQ(b.kind, Kind::Screen);
  EXPECT_EQ(b.open, "MATHE.SEQ");
  EXPECT_NE(shell::HelpText().find("  --dokumente     arbeitet im Ordner ZEVA unter den Dokumenten des Benutzers\n"),
            std::string::npos)
      << shell::HelpText();
  EXPECT_NE(shell::HelpText().find("Anleitung: ANLEITUNG.html (mit Bildern)"), std::string::npos) << shell::HelpText();
#else
  EXPECT_EQ(a.kind, Kind::Wrong);
  EXPECT_EQ(a.error, "zeva: unbekannte Option \u00bb--dokumente\u00ab (zeva --help zeigt die Optionen)");
  EXPECT_EQ(b.kind, Kind::Wrong);
  EXPECT_EQ(shell::HelpText().find("--dokumente"), std::string::npos);
#endif
}

TEST(Messages, WaitKeyGivesTextsAndWaitContinueIgnoresEsc) {
  Harness h;
  h.Keys({0x1E61, ui::kKeyUp});
  EXPECT_EQ(WaitKey(h.z), "a");
  EXPECT_EQ(WaitKey(h.z), std::string("\0H", 2));
  h.dev.Push(Event::Down(3, 3));  // mouse is not read
  h.Keys({0x0837});
  EXPECT_EQ(WaitKey(h.z), "7");
  h.Keys({ui::kKeyEsc, 0x1E61});
  EXPECT_TRUE(h.Run([&] { WaitContinue(h.z); }));
  EXPECT_EQ(h.Row(23, 62, 18), " Weiter...        ");
  Harness h2;
  h2.Keys({ui::kKeyEsc});
  h2.dev.Push(Event::Down(23, 65));
  EXPECT_FALSE(h2.Run([&] { WaitContinue(h2.z); }));
}

}  // namespace
}  // namespace zeva
