// SPDX-License-Identifier: GPL-3.0-or-later
// A printout as a PDF of ZEVA's own making, for systems without cairo: the
// same pages as the cairo renderer lays out (A4 portrait, 80 columns between
// margins of 2 cm, 6 lines per inch), in the PDF base font Courier, so no
// font file is needed. Characters Courier's Latin encoding lacks (the line
// drawing of CP437) are drawn as their nearest ASCII: - = | + #.
#pragma once

#include <string>
#include <string_view>

#include "printer/layer.h"
#include "printer/printer.h"

namespace zeva::printer {

std::string TextPdf(std::string_view cp437, const JobTitle& title);

}  // namespace zeva::printer
