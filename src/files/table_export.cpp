// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/table_export.h"

#include <string>
#include <system_error>

#include "base/error.h"
#include "base/fileio.h"
#include "base/vault.h"
#include "base/numtext.h"
#include "core/readiness.h"
#include "store/csv_export.h"
#include "files/file_chooser.h"
#include "app/messages.h"
#include "ui/kit.h"

namespace zeva::files {

using ui::Cp;

namespace {

// The name is typed inside the box, whose interior ends in column 62.
constexpr int kNameInputLastCol = 62;
constexpr int kBoxWidth = 46;  // the box's inner columns from 17 on
// A line of text keeps the two blank columns on the right that it has on
// the left, so the longest name is the one whose whole name, ".csv"
// included, fits that line.
constexpr int kLineWidth = kBoxWidth - 2;
constexpr const char* kWholeName = "Vollständiger Name : ";
constexpr size_t kMaxNameLength = kLineWidth - 21 - 4;  // the label (21 columns) and ".csv"

}  // namespace

void ExportTable(Zeva& z) {
  ui::Kit& kit = z.kit;
  if (WhatIsMissing(z.exam, Need::Table) != Missing::Nothing) Refuse(z, Cp("Bitte erst die Grundgrößen eingeben !"));
  kit.Box(14, 14, 7, 50, 0x4F, 2, 2, -1);
  kit.PrintAt(15, 17, "Name der Tabellendatei (ohne Endung .csv) ?");
  kit.screen().Locate(16, 17);
  // The line takes no more than the box can show, and says so when a
  // character more is typed.
  const std::string full = "Dateiname darf max." + std::to_string(kMaxNameLength) + " Zeichen lang sein !";
  std::string name = kit.LineInput("? ", kNameInputLastCol, static_cast<int>(kMaxNameLength),
                                   [&] { kit.PrintAt(17, 17, full); });
  kit.PrintAt(17, 17, std::string(static_cast<size_t>(kBoxWidth), ' '));  // a refusal said while typing is over
  // A name that would leave the folder, hide the file or hold what no file
  // name holds is refused before anything is written (".csv" alone too).
  const std::string bad = BadFileName(name);
  name += ".csv";
  kit.PrintAt(18, 17, (Cp(kWholeName) + name).substr(0, kLineWidth));
  if (!bad.empty()) Fail(kErrBadFileName, bad);

  const std::filesystem::path path = EntryPath(z.dir, name);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
    if (Ask(z, "Die Datei " + name + " gibt es schon. Ersetzen ? (j/n)") != Answer::Yes) return;
  }
  // Everything is computed before the file is touched; while the pupils'
  // data are encrypted the teacher says how the table is written.
  const std::string bytes = CsvExportBytes(z.exam);
  const ExportForm form = TheVault().AskExportForm();
  if (form == ExportForm::kNone) return;
  WriteExportFile(path, bytes, form);
  std::string done = "Tabelle mit" + NumText(static_cast<int>(z.exam.StudentCount)) +
                     (form == ExportForm::kEncrypted ? Cp(" Schülern verschlüsselt !") : Cp(" Schülern abgespeichert !"));
  done.resize(kBoxWidth, ' ');
  kit.PrintAt(19, 17, done);
  WaitContinue(z);
}

}  // namespace zeva::files
