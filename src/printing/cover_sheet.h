// SPDX-License-Identifier: GPL-3.0-or-later
// The cover sheet filed with the marked papers (evaluation item 9).
#pragma once

#include "printing/layer.h"
#include "core/results.h"
#include "app/zeva.h"
#include "printer/printer.h"

namespace zeva::printing {

// The form for the sheet's own data and the school's address (edited in
// memory only), over the desktop; ends with Esc or Enter on its last field.
void CoverForm(Zeva& z);

// The sheet's lines, ending with the form feed, from the grade counts and
// point limits of the results and the sheet's own fields in z.
printer::PrintJob CoverJob(const Zeva& z, const Results& results);

// The form, then the sheet to the printer and the progress bar.
void PrintCoverSheet(Zeva& z, const Results& results);

}  // namespace zeva::printing
