// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/command_line.h"

#include <array>

#include "base/cp437.h"
#include "shell/book_list_command.h"
#include "shell/export_command.h"

namespace zeva::shell {

namespace {

// Known to both parsers: a start with the screen takes it, a command refuses it with a message of
// its own.
constexpr std::string_view kPrinterOption = "--drucker";
// Named in the messages about a missing or unknown target; it has to stay in step with what
// printer::ParseTarget accepts.
constexpr const char* kTargets = "system, system:NAME, pdf oder datei";

// The commands on saved tests. A new one is a row here and a function that
// runs it; the parser, the usage line and zeva --help follow from the row.
constexpr std::array<Command, 3> kCommands = {{
    {"--export", "DATEI.seq", "AUS.csv", 1,
     "                  schreibt die Ergebnisse der Testdatei als Tabelle (CSV) nach\n"
     "                  AUS.csv (ersetzt sie) oder, ohne -o, nach DATEI.csv (nur wenn\n"
     "                  es sie noch nicht gibt); \xC3\xB6"
     "ffnet keinen Bildschirm\n",
     RunExport},
    {"--rueckmeldung", "DATEI.seq", "AUS.pdf", 1,
     "                  schreibt die R\xC3\xBC"
     "ckmeldungen an die Sch\xC3\xBCler als PDF nach\n"
     "                  AUS.pdf oder, ohne -o, nach DATEI.pdf (wie bei --export)\n",
     RunSlips},
    {"--notenliste", "BUCH.notenbuch", "AUS.pdf|AUS.csv", 1,
     "                  schreibt die Notenliste des Notenbuchs f\xC3\xBCr die Konferenz als PDF\n"
     "                  oder CSV (nach der Endung von AUS) oder, ohne -o, nach BUCH.pdf\n"
     "                  (wie bei --export)\n",
     RunBookList},
}};

// "--export DATEI.seq [-o AUS.csv]"; "DATEI.seq ..." where it takes more.
std::string CallOf(const Command& c) {
  // The third row gives "--notenliste BUCH.notenbuch [-o AUS.pdf|AUS.csv]". UsageLine and both
  // lists in HelpText use this form.
  std::string call(c.option);
  call.append(" ").append(c.operand);
  if (c.mostTests > 1) call.append(" ...");
  call.append(" [-o ").append(c.outputName).append("]");
  return call;
}

// Compares the whole word, so "--export=x" is no command. The pointer leads into the static table:
// it stays valid in CommandLine, and ParseCommand can tell two commands apart by address.
const Command* CommandOf(std::string_view word) {
  for (const Command& c : kCommands)
    if (word == c.option) return &c;
  return nullptr;
}

// The words of a command's line: the option with its test files, -o with
// its file, once each, nothing else.
CommandLine ParseCommand(std::span<const char* const> args, const Command& command) {
  CommandLine line;
  line.command = &command;
  bool given = false;
  // Every plain mistake in a command's line ends in its usage line; only the two mix-ups below get
  // a message of their own.
  auto wrong = [&] {
    line.kind = CommandLine::Kind::Wrong;
    line.error = UsageLine(command);
    return line;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // A second use of the same option fails this test and, being no other command either, ends in
    // the usage line.
    if (a == command.option && !given) {
      given = true;
      // The first word after the option is a test file whatever it looks
      // like; further ones up to the next option.
      if (i + 1 >= args.size()) return wrong();
      line.request.tests.emplace_back(args[++i]);
      // One test is already stored, so with mostTests at 1 the loop does not run and a second file
      // name ends in the usage line. An empty word has the terminator as its first character, is
      // taken here and refused after the loop.
      while (line.request.tests.size() < command.mostTests && i + 1 < args.size() && args[i + 1][0] != '-')
        line.request.tests.emplace_back(args[++i]);
    } else if (a == "-o" && !line.request.output) {
      if (i + 1 >= args.size()) return wrong();
      // The word after -o is taken whatever it looks like, so an output name may begin with a
      // dash. A second -o no longer reaches this branch and gives the usage line.
      line.request.output = args[++i];
    } else if (const Command* other = CommandOf(a); other && other != &command) {
      // For "--export A.seq --notenliste B.notenbuch" the message names both options, which helps
      // more than the usage line of the first.
      line.kind = CommandLine::Kind::Wrong;
      line.error = "zeva: " + std::string(command.option) + " und " + std::string(other->option) +
                   " gehen nicht in einem Aufruf, bitte nacheinander";
      return line;
    } else if (a == kPrinterOption || a.starts_with(std::string(kPrinterOption) + "=")) {
      // Both spellings, with "=" and with a separate word, are caught here, so the user learns
      // that the option exists but belongs to a start with the screen.
      line.kind = CommandLine::Kind::Wrong;
      line.error = "zeva: " + std::string(kPrinterOption) + " gilt nur beim Start mit dem Bildschirm, nicht mit " +
                   std::string(command.option);
      return line;
    } else {
      return wrong();
    }
  }
  // Empty words, such as an unset shell variable in quotes gives, are refused here before a
  // command could take them for a path.
  for (const std::string& test : line.request.tests)
    if (test.empty()) return wrong();
  if (line.request.output && line.request.output->empty()) return wrong();
  line.kind = CommandLine::Kind::Command;
  return line;
}

// The options of a start with the screen.
CommandLine ParseStart(std::span<const char* const> args, const char* printerVariable) {
  // Starts as Kind::Screen and stays so unless something below changes it.
  CommandLine line;
  auto wrong = [&](std::string message) {
    line.kind = CommandLine::Kind::Wrong;
    line.error = std::move(message);
    return line;
  };
  bool help = false, version = false;
  // Only the text is kept while reading; it is parsed after the loop, so a later --drucker
  // replaces an earlier one and --help works beside a bad target.
  std::optional<std::string> target;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
#ifdef _WIN32
    } else if (a == "--dokumente") {
      line.documents = true;
#endif
    } else if (a.starts_with(std::string(kPrinterOption) + "=")) {
      // The option has 9 characters and the "=" is one more, so "--drucker=system:NAME" leaves
      // "system:NAME".
      target = std::string(a.substr(kPrinterOption.size() + 1));
    } else if (a == kPrinterOption) {
      if (i + 1 == args.size()) return wrong("zeva: --drucker braucht ein Ziel: " + std::string(kTargets));
      // Takes the next word unseen, even one with a dash; ParseTarget judges it later.
      target = args[++i];
    } else if (!a.empty() && a[0] != '-' && line.open.empty()) {
      // Only the first plain word lands here. The test for an empty word comes first because a[0]
      // must not be read on an empty view.
      line.open = a;  // a test to open (Windows passes a double-clicked file so)
    } else if (!a.empty() && a[0] != '-') {
      return wrong("zeva: nur eine Testdatei zum \xC3\x96" "ffnen, nicht auch \xC2\xBB" + std::string(a) + "\xC2\xAB");
    } else {
      // Also reached by an empty word. It returns at once, so an unknown option wins over a --help
      // that stands before it.
      return wrong("zeva: unbekannte Option \xC2\xBB" + std::string(a) + "\xC2\xAB (zeva --help zeigt die Optionen)");
    }
  }
  // Decided after the loop, so the order of the words does not matter. Help wins over the version,
  // and neither looks at the printer target: a bad ZEVA_DRUCKER cannot keep the help from being
  // shown.
  if (help) {
    line.kind = CommandLine::Kind::Help;
    return line;
  }
  if (version) {
    line.kind = CommandLine::Kind::Version;
    return line;
  }
  // The option wins over the variable, which is then not even parsed, so a bad value in it does no
  // harm. With neither, printer stays empty.
  if (target) {
    line.printer = printer::ParseTarget(*target);
    if (!line.printer)
      return wrong("zeva: unbekanntes Druckziel \xC2\xBB" + *target + "\xC2\xAB in --drucker, erlaubt: " + kTargets);
  } else if (printerVariable && *printerVariable) {
    line.printer = printer::ParseTarget(printerVariable);
    if (!line.printer)
      return wrong("zeva: unbekanntes Druckziel \xC2\xBB" + std::string(printerVariable) +
                   "\xC2\xAB in ZEVA_DRUCKER, erlaubt: " + kTargets);
  }
  return line;
}

}  // namespace

// The view refers to the static table and stays valid for the whole run.
std::span<const Command> Commands() { return kCommands; }

std::string UsageLine(const Command& command) { return "zeva: Aufruf: zeva " + CallOf(command); }

// "-o L.csv --notenliste 7b.notenbuch" is therefore read like the usual order. With several
// command options the first one in the line is chosen, and ParseCommand refuses the others.
CommandLine ParseCommandLine(std::span<const char* const> args, const char* printerVariable) {
  // A command option anywhere makes the line that command's.
  for (const char* a : args)
    if (const Command* command = CommandOf(a)) return ParseCommand(args, *command);
  return ParseStart(args, printerVariable);
}

// The table is walked twice: once for the short calls at the top, once for the calls with their
// explanations. "@GUIDE@" is a mark that both platform branches below must replace, or it would be
// shown to the user.
std::string HelpText() {
  std::string text = "ZEVA " ZEVA_VERSION ": Auswertung von Klassenarbeiten und Klausuren\n"
                     "\n"
                     "Aufruf: zeva [--drucker=ZIEL] [DATEI.seq]\n";
  for (const Command& c : kCommands) text.append("       zeva ").append(CallOf(c)).append("\n");
  text.append(
      "ZEVA arbeitet im aktuellen Ordner (Anleitung: man zeva); mit DATEI.seq liest es\n"
      "diese Datei gleich ein und arbeitet in ihrem Ordner.\n"
      "@GUIDE@"
      "\n"
      "  --drucker=ZIEL  wohin die Ausdrucke gehen (sonst aus ZEVA_DRUCKER):\n"
      "                    system       der Standarddrucker des Systems (CUPS)\n"
      "                    system:NAME  die Druckerwarteschlange NAME\n"
      "                    pdf          je Ausdruck eine PDF-Datei im aktuellen Ordner\n"
      "                    datei        an die Datei ZEVA.PRN anh\xC3\xA4ngen\n"
      "                  Ohne Angabe: system, wenn beim ersten Ausdruck ein Standard-\n"
      "                  drucker eingerichtet ist, sonst pdf.\n");
  for (const Command& c : kCommands) text.append("  ").append(CallOf(c)).append("\n").append(c.help);
  text.append(
      "  --version       die Versionsnummer\n"
      "  --help, -h      diese Hilfe\n"
      "\n"
      "F1 f\xC3\xBChrt zum Titelbild, F10 schlie\xC3\x9Ft die Liste des Men\xC3\xBCs. Im xfce4-Terminal\n"
      "und im GNOME-Terminal geh\xC3\xB6ren F1 und F10 zun\xC3\xA4"
      "chst dem Terminal (Hilfe, Men\xC3\xBC):\n"
      "  xfce4-Terminal: Bearbeiten > Einstellungen > Erweitert, die Tastenk\xC3\xBCrzel\n"
      "                  f\xC3\xBCr das Men\xC3\xBC (F10) und das Hilfefenster (F1) deaktivieren;\n"
      "  GNOME-Terminal: Einstellungen > Allgemein, das Men\xC3\xBC-Tastenk\xC3\xBCrzel (F10)\n"
      "                  ausschalten, und unter Tastenk\xC3\xBCrzel Hilfe > Inhalt (F1)\n"
      "                  deaktivieren (ausw\xC3\xA4hlen, R\xC3\xBC"
      "cktaste).\n"
      "Im Fenster von ZEVA (ohne Terminal gestartet) gelten F1 und F10 immer.\n");
#ifdef _WIN32
  // The system's printing service there is the Windows print spooler; the
  // guide is beside the program and in the Start menu, and the window's
  // keys are the window's alone.
  text.replace(text.find("(CUPS)"), 6, "(Windows)");
  // The counts in these replacements are the lengths of the searched texts, here 22 with the
  // leading space. A searched text that is changed above must be changed here too: replace throws
  // std::out_of_range when find comes back with npos.
  text.replace(text.find(" (Anleitung: man zeva)"), 22, "");
  text.replace(text.find("@GUIDE@"), 7,
               "Anleitung: ANLEITUNG.html (mit Bildern) und ANLEITUNG.txt im Programmordner,\n"
               "im Startmen\xC3\xBC \xC2\xBBZEVA-Anleitung\xC2\xAB.\n");
  // A length of 0 inserts the lines before --version and removes nothing.
  text.replace(text.find("  --version"), 0,
               "  --dokumente     arbeitet im Ordner ZEVA unter den Dokumenten des Benutzers\n"
               "                  (legt ihn an); so startet ZEVA aus dem Startmen\xC3\xBC, wenn es\n"
               "                  f\xC3\xBCr alle Benutzer installiert ist\n");
  const size_t keys = text.find("F1 f\xC3\xBChrt zum Titelbild");
  // Replaces everything to the end of the text, so the notes on terminal keys go with it; anything
  // that Windows should show has to stand before them or in this new text.
  text.replace(keys, std::string::npos,
               "F1 f\xC3\xBChrt zum Titelbild, F10 schlie\xC3\x9Ft die Liste des Men\xC3\xBCs, F11 schaltet\n"
               "auf den ganzen Bildschirm und zur\xC3\xBC" "ck. \xC2\xBBzeva\xC2\xAB in cmd oder PowerShell\n"
               "startet ZEVA in der Konsole (zeva.com), zeva.exe im eigenen Fenster.\n");
#else
  text.replace(text.find("@GUIDE@"), 7, "Anleitung f\xC3\xBCr Lehrkr\xC3\xA4" "fte: " ZEVA_GUIDE "\n");
#endif
  return text;
}

std::string VersionText() {
  return "zeva " ZEVA_VERSION "\n"
         "Lizenz: GNU GPL Version 3 oder neuer <https://www.gnu.org/licenses/gpl.html>\n"
         "Dies ist freie Software: Sie d\xC3\xBCrfen sie \xC3\xA4ndern und weitergeben.\n"
         "Es gibt KEINE GARANTIE, soweit gesetzlich zul\xC3\xA4ssig.\n";
}

// Keeps every "\n" of the text, so a caller that puts a foreign name into it passes that name
// through TerminalText first.
void Say(std::FILE* to, std::string_view text) {
  // Line by line, so that the line ends stay and every other control
  // character is shown as its glyph.
  std::string out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    out.append(TerminalText(text.substr(0, end)));
    // The last piece has no line end and gets none added. A text that ends in "\n" leaves the view
    // empty instead, and the loop stops by its condition.
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    text.remove_prefix(end + 1);
  }
  std::fputs(out.c_str(), to);
  // Puts the message out at once, even where the stream is a file or pipe and would hold it back.
  std::fflush(to);
}

std::optional<int> RunWithoutScreen(const CommandLine& line, std::FILE* out, std::FILE* err) {
  switch (line.kind) {
    case CommandLine::Kind::Screen:
      // No value tells the caller to go on with the screen; every other kind is finished here and
      // gives an exit status.
      return std::nullopt;
    case CommandLine::Kind::Help:
      Say(out, HelpText());
      return 0;
    case CommandLine::Kind::Version:
      Say(out, VersionText());
      return 0;
    case CommandLine::Kind::Command:
      // ParseCommand sets command before it can give this kind, so the pointer is not null for a
      // line it has read. The command's own status is passed on, while 2 below stands for a wrong
      // call.
      return line.command->run(line.request, out, err);
    case CommandLine::Kind::Wrong:
    default:
      Say(err, line.error + "\n");
      return 2;
  }
}

}  // namespace zeva::shell
