// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/point_text.h"

#include "base/cp437.h"

namespace zeva::core {

std::optional<Tenths> ReadPoints(std::string_view typed) {
  int32_t whole = 0;
  int digits = 0, decimals = 0, tenth = 0;
  bool mark = false;
  for (char c : typed) {
    // Blanks are skipped even between digits: "1 2" reads as 12, and the sign place of " 12.5"
    // does no harm.
    if (c == ' ') continue;
    if (IsDecimalMark(c)) {
      if (mark) return std::nullopt;
      mark = true;
    } else if (c >= '0' && c <= '9') {
      if (mark) {
        // A second decimal is refused even when it is 0, as in "12,50".
        if (++decimals > kPointDecimals) return std::nullopt;
        tenth = c - '0';
      } else {
        // Leading zeros count too. Eight digits keep the result at 999999999 tenths at most,
        // within int32_t; a ninth could overflow it.
        if (++digits > kPointWholeDigits) return std::nullopt;
        whole = whole * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 && decimals == 0) return std::nullopt;
  return Tenths(whole * 10 + tenth);
}

std::string NotAPointMessage() {
  return base::Utf8ToCp437(" Punkte: eine Zahl mit höchstens einer Nachkommastelle ! ");
}

std::string AboveMaximumMessage(const Exam& test, int column) {
  const std::string task =
      column > test.TaskCount() ? std::string("Zusatzaufgabe") : "Aufgabe " + std::to_string(column);
  return base::Utf8ToCp437(" " + task + ": höchstens " + TenthsText(test.MaxTenths(column), kMessageStyle) +
                           " Punkte ! ");
}

std::string TenthsText(int64_t tenths, TenthsStyle style) {
  const bool negative = tenths < 0;
  // The sign is split off first: -5 / 10 is 0, which would lose the minus of "-0,5".
  const int64_t magnitude = negative ? -tenths : tenths;
  const int64_t whole = magnitude / 10, tenth = magnitude % 10;
  std::string text(negative ? "-" : style.form == TenthsStyle::Form::NumberText ? " " : "");
  // NumberText drops the 0 only before a decimal: 5 tenths give " .5", but 0 gives " 0".
  if (whole != 0 || tenth == 0 || style.form == TenthsStyle::Form::Plain) text += std::to_string(whole);
  if (tenth != 0) text.append(1, style.mark).append(std::to_string(tenth));
  return text;
}

}  // namespace zeva::core
