// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/approval_sheet.h"

#include <string>

#include "base/age.h"
#include "base/cp437.h"
#include "base/path_text.h"
#include "base/secret.h"
#include "base/vault.h"
#include "core/deletion.h"
#include "ui/kit.h"

namespace zeva::printing {

using ui::Cp;

// Builds a German data protection form line by line in CP437 and prints it. Most of the text is
// literal; the vault state, program version, school name, working folder, scrypt work factor,
// library version, lock time and deletion period are read while the job is built. ApprovalSheetJob
// only reads z and returns the finished job, and PrintApprovalSheet hands that job to the printer.
// The literal sentences are not derived from the behaviour they describe, so a change to what is
// stored, encrypted or deleted must be carried over here by hand.
printer::PrintJob ApprovalSheetJob(const Zeva& z) {
  const bool on = TheVault().On();
  printer::PrintJob job({Cp("Datenschutzblatt"), "", false});
  // For lines that are pure UTF-8 literals. Lines mixed with values call job.Line directly and
  // convert only their literals, because the values are appended as they come.
  const auto line = [&job](std::string_view utf8) { job.Line(Cp(utf8)); };
  job.Line();
  line("        Verarbeitung personenbezogener Daten mit dem Programm ZEVA");
  line("       Angaben für die Genehmigung durch die Schulleitung (privates Gerät)");
  job.Line();
  job.Line(Cp("  Programm       : ZEVA ") + ZEVA_VERSION + Cp(", Auswertung von Klassenarbeiten"));
  line("  Gerät, System  : ______________________________________________________");
  line("  Lehrkraft      : ______________________________________________________");
  // Without a school name the line gets 54 underscores to fill in by hand; after the 19 characters
  // of the label it ends in column 73.
  job.Line(Cp("  Schule         : ") +
           (z.settings.SchoolName.empty() ? std::string(54, '_') : z.settings.SchoolName));
  job.Line();
  line("  1. Welche Daten ZEVA speichert");
  line("     Je Klassenarbeit: Bezeichnung, Datum, Klasse, Aufgaben, Höchstpunkte,");
  line("     Bewertungsmaßstab; je Schülerin und Schüler: Vor- und Nachname, die");
  line("     Punkte je Aufgabe und ob sie oder er fehlte. Je Notenbuch (Klasse, Fach,");
  line("     Schuljahr): die Schülerinnen und Schüler, ihre Noten mit Datum, Gewicht");
  line("     und Notiz und die Zeugnisnoten der Lehrkraft. Notenvorschläge und");
  line("     Statistiken werden daraus berechnet und nicht gespeichert.");
  job.Line();
  line("  2. Wo die Daten gespeichert werden");
  line("     Nur im Arbeitsordner auf diesem Gerät:");
  std::error_code ec;
  // The error_code overload reports failure in ec instead of throwing, so the sheet still prints,
  // with z.dir as it stands. Otherwise lexically_normal tidies the path without touching the disk:
  // "/home/a/." becomes "/home/a/".
  const std::filesystem::path folder = std::filesystem::absolute(z.dir, ec);
  // The cut comes after the conversion, when one byte is one character; cutting UTF-8 could split
  // an umlaut. Five blanks and 70 characters end at column 75, and a longer path loses its end.
  job.Line("     " + Utf8ToCp437(Utf8OfPath(ec ? z.dir : folder.lexically_normal())).substr(0, 70));
  line("     Testdateien NAME.seq, Notenbücher NAME.notenbuch, bei einem Programm-");
  line("     abbruch RETTUNG.seq, RETTUNG.notenbuch und nicht übernommene Eingaben in");
  line("     RETTUNG*.txt; die Einstellungen NUTZER40.DAT enthalten keine Schülerdaten");
  line("     und kein Kennwort. Die Notendatei der Schulverwaltung (NRW) ist für die");
  line("     Schule unverschlüsselt; bei Verschlüsselung behält ZEVA eine verschlüsselte");
  line("     Kopie (NAME.json.gz.age) und löscht die unverschlüsselte nach Rückfrage.");
  line("     Ausdrucke gehen an den Drucker des Systems oder als PDF-Datei bzw.");
  line("     ZEVA.PRN in den Arbeitsordner. Kopien (USB-Stick, Sicherung) macht die");
  line("     Lehrkraft selbst: verschlüsselte Dateien bleiben dabei verschlüsselt.");
  job.Line();
  // Only this heading depends on the vault here; the description of the format below is printed
  // with encryption off as well.
  line(on ? "  3. Verschlüsselung: eingeschaltet" : "  3. Verschlüsselung: AUSGESCHALTET (einzuschalten: Dateiverwaltung)");
  line("     Offenes Standardformat age (age-encryption.org/v1), Kennwort der Lehrkraft:");
  // The constant is the exponent, so a factor of 18 would read 2^18, that is N = 262144. The
  // values for r, p and the salt are plain text and do not follow a change of parameters.
  job.Line(Cp("     Schlüsselableitung scrypt mit N = 2^") + std::to_string(kAgeWorkFactor) +
           Cp(", r = 8, p = 1, Salz 16 Byte;"));
  line("     je Datei ein eigener Zufallsschlüssel (128 Bit); Inhalt: ChaCha20-Poly1305");
  line("     (RFC 7539) in Blöcken zu 64 KiB, Dateikopf mit HMAC-SHA-256 geschützt,");
  line("     Teilschlüssel über HKDF-SHA-256.");
  job.Line(Cp("     Kryptographie der Bibliothek libgcrypt ") + CryptoLibraryVersion() +
           Cp("; jede Datei NAME.seq.age"));
  line("     öffnet auch das freie Programm age: age -d -o NAME.seq NAME.seq.age");
  line("     Das Kennwort wird nirgends gespeichert; im Speicher steht es in gesperrtem,");
  line("     nicht auslagerbarem Speicher und wird beim Beenden gelöscht.");
  // The lock sentence appears only with encryption on and a time above 0; otherwise the paragraph
  // runs straight on to the exports.
  if (on && z.settings.Extras.LockMinutes > 0) {
    job.Line(Cp("     Nach ") + std::to_string(z.settings.Extras.LockMinutes) +
             Cp(" Minuten ohne Eingabe wird der Bildschirm verdeckt und das Kennwort"));
    line("     erneut verlangt.");
  }
  line("     Tabellen (CSV), PDF-Dateien und ZEVA.PRN werden erst nach Rückfrage");
  line("     unverschlüsselt oder verschlüsselt (.age) geschrieben.");
  job.Line();
  line("  4. Löschung");
  // The label takes 12 columns, so the cut at 66 characters keeps the line within 78 of the
  // paper's 80.
  job.Line(Cp("     Frist: ") + PeriodText(z.settings.Extras.Deletion).substr(0, 66));
  line("     Jede Arbeit gehört durch ihr Datum, jedes Notenbuch durch sein Schuljahr");
  line("     zu einem Schuljahr (1.8. bis 31.7.). Beim Start nennt ZEVA die Dateien,");
  line("     deren Frist abgelaufen ist, mit ihren Rettungsdateien, und löscht sie nach");
  line("     Rückfrage; das ganze Schuljahr einer Klasse löscht die Lehrkraft mit");
  line("     Dateiverwaltung / Klassenjahr löschen, einzelne Dateien mit Dateiverwaltung");
  line("     / Löschen einer Datei.");
  job.Line();
  line("  5. Weitergabe");
  line("     ZEVA sendet keine Daten über ein Netzwerk und verbindet sich mit keinem");
  line("     Server. Nur ein Ausdruck geht an den Drucker des Systems.");
  job.Line();
  job.Line();
  line("  Ort, Datum: ______________________  Unterschrift Lehrkraft: _______________");
  job.Line();
  job.Line();
  line("  Genehmigt:  ______________________  Unterschrift Schulleitung: ____________");
  // The form feed ends the page, so whatever is printed next starts on a new sheet.
  job.Append("\f");
  return job;
}

void PrintApprovalSheet(Zeva& z) { z.printer().Print(ApprovalSheetJob(z)); }

}  // namespace zeva::printing
