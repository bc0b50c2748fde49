// SPDX-License-Identifier: GPL-3.0-or-later
// Texts laid out in columns and lines of a fixed width (CP437, one byte a
// cell): the screens' rows and boxes and the printouts' 80 columns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/layer.h"

namespace zeva::base {

// text in exactly width cells: cut where it is longer, blanks after it where
// it is shorter.
std::string Fit(std::string text, size_t width);

// text right-aligned in width cells, cut to width where it is longer.
std::string Right(const std::string& text, size_t width);

// label and text as one line where they fit in width; otherwise text goes on
// in further lines, under its first character, each broken at a blank or
// after a ";"; a word longer than the line after a "-" or "_" in it, else at
// the margin. Nothing of text is left out.
std::vector<std::string> WrapAfterLabel(std::string_view label, std::string_view text, size_t width);

}  // namespace zeva::base
