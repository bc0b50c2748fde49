// SPDX-License-Identifier: GPL-3.0-or-later
// "Dateiverwaltung / Tabelle (CSV) ausgeben": the results of the test in a
// CSV file of the folder, for a spreadsheet.
#pragma once

#include "files/layer.h"
#include "app/zeva.h"

namespace zeva::files {

// Asks for a name, asks before replacing a file of that name, and writes
// the test's CSV file (a failed write leaves an old file as it was).
// Refuses without basic data.
void ExportTable(Zeva& z);

}  // namespace zeva::files
