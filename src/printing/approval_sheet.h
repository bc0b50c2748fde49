// SPDX-License-Identifier: GPL-3.0-or-later
// "Dateiverwaltung / Datenschutzblatt": the sheet a teacher hands her school head
// for the approval to keep grades on her own computer: what ZEVA stores and
// where, how it is encrypted (algorithm, key derivation, parameters), how it
// is deleted, that it sends nothing anywhere, and which version it is. A
// printout like the others (to the printer, a PDF or ZEVA.PRN).
#pragma once

#include "printing/layer.h"
#include "app/zeva.h"
#include "printer/printer.h"

namespace zeva::printing {

printer::PrintJob ApprovalSheetJob(const Zeva& z);
void PrintApprovalSheet(Zeva& z);

}  // namespace zeva::printing
