// SPDX-License-Identifier: GPL-3.0-or-later
// A printout on paper: the job's CP437 bytes laid out as a typewriter printer
// lays them out, and the pages rendered to a PDF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "printer/layer.h"
#include "base/source_location.h"
#include "printer/printer.h"

namespace zeva::printer {

inline constexpr int kColumns = 80;
inline constexpr int kLinesPerPage = 64;
inline constexpr int kTabWidth = 8;

// The sheet that both PDF writers lay the lines on: A4 portrait in points,
// 80 columns between margins of 2 cm, 6 lines per inch, the 64 lines in the
// middle of its height.
inline constexpr double kPageWidth = 595.2756;
inline constexpr double kPageHeight = 841.8898;
inline constexpr double kLeftMargin = 56.6929;  // 2 cm
inline constexpr double kLineHeight = 12.0;     // 6 lines per inch
inline constexpr double kTopMargin = (kPageHeight - kLinesPerPage * kLineHeight) / 2;
inline constexpr double kColumnWidth = (kPageWidth - 2 * kLeftMargin) / kColumns;

// One sheet: its lines as UTF-8, trailing blanks dropped.
using Page = std::vector<std::string>;

// CR LF (or a lone LF) ends a line, a lone CR goes back to the start of the
// line, a tab moves to the next stop of 8, a line longer than 80 columns goes
// on in the next line, a form feed or the 65th line starts a new sheet. A
// sheet left without any text at the end is not printed; every job has at
// least one sheet.
std::vector<Page> LayOut(std::string_view cp437);

// The title a PDF and a print queue show: "Auswertung - Mathe 1" (UTF-8,
// control bytes as "?").
std::string TitleText(const JobTitle& title);

// The job as a PDF: A4 portrait, DejaVu Sans Mono embedded, 80 columns
// between margins of 2 cm, 6 lines per inch. A missing font or a failure of
// the renderer is run-time error 25 with the reason.
std::string RenderPdf(std::string_view cp437, const JobTitle& title,
                      SourceLocation where = SourceLocation::current());

}  // namespace zeva::printer
