// SPDX-License-Identifier: GPL-3.0-or-later
#include "printer/printer_choice.h"

#include <cstdlib>

#include "printer/system_printer.h"

namespace zeva::printer {

namespace {

// Turns the command line and ZEVA_DRUCKER into a printer, or into a help, version or error text
// with an exit status. ReadStartOptions drives it: ParseStartOptions collects the wishes without
// printing or creating anything, ParseTarget reads the target, and MakePrinter builds the printer
// for it. With no target given, a DefaultPrinter takes the place and asks DefaultChoice only when
// its first job arrives, then keeps the printer it made. The texts are UTF-8, unlike the CP437 of
// the printouts.
constexpr std::string_view kOption = "--drucker";
constexpr const char* kTargets = "system, system:NAME, pdf oder datei";

// Forwards jobs to a printer made on demand. The plain and the titled way in both go through
// Chosen, so whichever is used first settles the choice.
class DefaultPrinter : public Printer {
 public:
  explicit DefaultPrinter(std::filesystem::path folder) : folder_(std::move(folder)) {}
  using Printer::Print;
  void Print(std::string_view job, SourceLocation where = SourceLocation::current()) override {
    Chosen().Print(job, where);
  }

 protected:
  std::string Send(std::string_view job, const JobTitle& title, SourceLocation where) override {
    // Send is protected and cannot be called through a Printer reference, so the job is wrapped
    // again and enters by the public Print, which keeps its title.
    PrintJob titled(title);
    titled.Append(job);
    Printer& p = Chosen();
    p.Print(titled, where);
    // The note lies in the inner printer; returning it here lets the outer Print store it for this
    // object's own TakeNote.
    return p.TakeNote();
  }

 private:
  Printer& Chosen() {
    // Assigned only after MakePrinter has returned, so a throw leaves it empty and the next job
    // chooses again. Once set, a later change of the system's default does not switch between
    // system and PDF.
    if (!chosen_) chosen_ = MakePrinter(DefaultChoice(), folder_);
    return *chosen_;
  }

  std::filesystem::path folder_;
  std::unique_ptr<Printer> chosen_;
};

}  // namespace

std::optional<PrinterChoice> ParseTarget(std::string_view target) {
  using Kind = PrinterChoice::Kind;
  if (target == "system") return PrinterChoice{Kind::System, ""};
  // The 7 is the length of "system:", so "system:Labor" gives the queue "Labor", while "system:"
  // without a name ends as no choice.
  if (target.starts_with("system:") && target.size() > 7) return PrinterChoice{Kind::System, std::string(target.substr(7))};
  if (target == "pdf") return PrinterChoice{Kind::Pdf, ""};
  if (target == "datei") return PrinterChoice{Kind::File, ""};
  return std::nullopt;
}

// Reads from left to right and stops at the first unknown option, even after a --help. When
// --drucker is repeated, the last target counts.
StartOptions ParseStartOptions(const std::vector<std::string>& args, const char* env) {
  StartOptions o;
  std::optional<std::string> target;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a.starts_with(std::string(kOption) + "=")) {
      // "--drucker=pdf" is cut after 9 + 1 characters and leaves "pdf"; "--drucker=" leaves an
      // empty target, which ParseTarget turns down below.
      target = a.substr(kOption.size() + 1);
    } else if (a == kOption) {
      if (i + 1 == args.size()) {
        o.error = "zeva: --drucker braucht ein Ziel: " + std::string(kTargets);
        return o;
      }
      // The increment uses up the target, so the loop does not read it again as an option.
      target = args[++i];
    } else {
      o.error = "zeva: unbekannte Option \xC2\xBB" + a + "\xC2\xAB (zeva --help zeigt die Optionen)";
      return o;
    }
  }
  // Leaves before any target is checked, so the help and the version still appear when the option
  // or the variable names an unknown target.
  if (o.help || o.version) return o;
  // With the option present the variable is not even parsed, so a wrong value in it raises no
  // error.
  if (target) {
    o.printer = ParseTarget(*target);
    if (!o.printer) o.error = "zeva: unbekanntes Druckziel \xC2\xBB" + *target + "\xC2\xAB in --drucker, erlaubt: " + kTargets;
  } else if (env && *env) {
    o.printer = ParseTarget(env);
    if (!o.printer)
      o.error = "zeva: unbekanntes Druckziel \xC2\xBB" + std::string(env) + "\xC2\xAB in ZEVA_DRUCKER, erlaubt: " + kTargets;
  }
  return o;
}

std::string HelpText() {
  // Some literals are split after an escape because a hex escape takes in every hex digit that
  // follows: "\xB6" and "ffnet" must stay apart. The Windows replacement further down relies on
  // "(CUPS)" being in this text and 6 characters long.
  std::string text = "ZEVA " ZEVA_VERSION ": Auswertung von Klassenarbeiten und Klausuren\n"
         "\n"
         "Aufruf: zeva [--drucker=ZIEL]\n"
         "       zeva --export DATEI.seq [-o AUS.csv]\n"
         "       zeva --rueckmeldung DATEI.seq [-o AUS.pdf]\n"
         "ZEVA arbeitet im aktuellen Ordner (Anleitung: man zeva).\n"
         "\n"
         "  --drucker=ZIEL  wohin die Ausdrucke gehen (sonst aus ZEVA_DRUCKER):\n"
         "                    system       der Standarddrucker des Systems (CUPS)\n"
         "                    system:NAME  die Druckerwarteschlange NAME\n"
         "                    pdf          je Ausdruck eine PDF-Datei im aktuellen Ordner\n"
         "                    datei        an die Datei ZEVA.PRN anh\xC3\xA4ngen\n"
         "                  Ohne Angabe: system, wenn beim ersten Ausdruck ein Standard-\n"
         "                  drucker eingerichtet ist, sonst pdf.\n"
         "  --export DATEI.seq [-o AUS.csv]\n"
         "                  schreibt die Ergebnisse der Testdatei als Tabelle (CSV) nach\n"
         "                  AUS.csv (ersetzt sie) oder, ohne -o, nach DATEI.csv (nur wenn\n"
         "                  es sie noch nicht gibt); \xC3\xB6" "ffnet keinen Bildschirm\n"
         "  --rueckmeldung DATEI.seq [-o AUS.pdf]\n"
         "                  schreibt die R\xC3\xBC" "ckmeldungen an die Sch\xC3\xBCler als PDF nach\n"
         "                  AUS.pdf oder, ohne -o, nach DATEI.pdf (wie bei --export)\n"
         "  --version       die Versionsnummer\n"
         "  --help          diese Hilfe\n"
         "\n"
         "F1 f\xC3\xBChrt zum Titelbild, F10 schlie\xC3\x9Ft die Liste des Men\xC3\xBCs. Im xfce4-Terminal\n"
         "und im GNOME-Terminal geh\xC3\xB6ren F1 und F10 zun\xC3\xA4" "chst dem Terminal (Hilfe, Men\xC3\xBC):\n"
         "  xfce4-Terminal: Bearbeiten > Einstellungen > Erweitert, die Tastenk\xC3\xBCrzel\n"
         "                  f\xC3\xBCr das Men\xC3\xBC (F10) und das Hilfefenster (F1) deaktivieren;\n"
         "  GNOME-Terminal: Einstellungen > Allgemein, das Men\xC3\xBC-Tastenk\xC3\xBCrzel (F10)\n"
         "                  ausschalten, und unter Tastenk\xC3\xBCrzel Hilfe > Inhalt (F1)\n"
         "                  deaktivieren (ausw\xC3\xA4hlen, R\xC3\xBC" "cktaste).\n"
         "Im Fenster von ZEVA (ohne Terminal gestartet) gelten F1 und F10 immer.\n";
#ifdef _WIN32
  // The system's printing service there is the Windows print spooler.
  text.replace(text.find("(CUPS)"), 6, "(Windows)");
#endif
  return text;
}

std::string VersionText() {
  return "zeva " ZEVA_VERSION "\n"
         "Lizenz: GNU GPL Version 3 oder neuer <https://www.gnu.org/licenses/gpl.html>\n"
         "Dies ist freie Software: Sie d\xC3\xBCrfen sie \xC3\xA4ndern und weitergeben.\n"
         "Es gibt KEINE GARANTIE, soweit gesetzlich zul\xC3\xA4ssig.\n";
}

PrinterChoice DefaultChoice() {
  if (!SystemDefaultDestination().empty()) return {PrinterChoice::Kind::System, ""};
  return {PrinterChoice::Kind::Pdf, ""};
}

std::unique_ptr<Printer> MakePrinter(const PrinterChoice& choice, const std::filesystem::path& folder) {
  switch (choice.kind) {
    case PrinterChoice::Kind::System:
      return MakeSystemPrinter(choice.queue);
    case PrinterChoice::Kind::File:
      return std::make_unique<FilePrinter>(folder);
    case PrinterChoice::Kind::Pdf:
    // Shares the PDF case, so a kind outside the enum still yields a printer and not a null
    // pointer.
    default:
      return MakePdfPrinter(folder);
  }
}

std::unique_ptr<Printer> MakeDefaultPrinter(const std::filesystem::path& folder) {
  return std::make_unique<DefaultPrinter>(folder);
}

int ReadStartOptions(int argc, char** argv, std::unique_ptr<Printer>& printer, std::FILE* out, std::FILE* err) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const StartOptions o = ParseStartOptions(args, std::getenv("ZEVA_DRUCKER"));
  // Errors come before help and version, and printer stays untouched on each path that returns an
  // exit status.
  if (!o.error.empty()) {
    std::fprintf(err, "%s\n", o.error.c_str());
    return 2;
  }
  if (o.help) {
    std::fputs(HelpText().c_str(), out);
    return 0;
  }
  if (o.version) {
    std::fputs(VersionText().c_str(), out);
    return 0;
  }
  // The folder is relative, so it means whatever directory is current when a file is written, not
  // the one at start.
  printer = o.printer ? MakePrinter(*o.printer, ".") : MakeDefaultPrinter(".");
  return -1;
}

}  // namespace zeva::printer
