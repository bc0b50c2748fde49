// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/deletion.h"

#include "base/cp437.h"

namespace zeva::core {

namespace {

// Places a typed date in its school year and works out the last day the data may be kept.
// SchoolYearEnd trims and splits the date, Number reads its parts and DaysIn bounds the day; the
// year it returns is what KeptUntil and SchoolYearText take. Number accepts one to four digits and
// nothing else, so its int cannot overflow and a blank or sign within a part refuses the date.
std::optional<int> Number(std::string_view t) {
  if (t.empty() || t.size() > 4) return std::nullopt;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

int DaysIn(int year, int month) {
  // The month must be 1..12, since it becomes the index.
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::optional<int> SchoolYearEnd(std::string_view date) {
  // Blanks around it, as a typed date may have them.
  while (!date.empty() && date.front() == ' ') date.remove_prefix(1);
  while (!date.empty() && date.back() == ' ') date.remove_suffix(1);
  // Without a first dot the second search starts at npos and finds nothing, so both end as npos.
  const size_t a = date.find('.'), b = date.find('.', a == std::string_view::npos ? a : a + 1);
  if (a == std::string_view::npos || b == std::string_view::npos) return std::nullopt;
  const std::optional<int> d = Number(date.substr(0, a)), m = Number(date.substr(a + 1, b - a - 1));
  std::string_view yt = date.substr(b + 1);
  std::optional<int> y = Number(yt);
  if (!d || !m || !y || (yt.size() != 2 && yt.size() != 4)) return std::nullopt;
  int year = *y;
  if (yt.size() == 2) year += 2000;
  // The month is tested before DaysIn indexes with it. 29.02.24 passes, because 24 is already 2024
  // here.
  if (*m < 1 || *m > 12 || *d < 1 || *d > DaysIn(year, *m)) return std::nullopt;
  // 31.07.26 gives 2026, 01.08.26 gives 2027.
  return *m >= 8 ? year + 1 : year;
}

std::optional<Day> KeptUntil(const DeletionPeriod& period, int end) {
  switch (period.rule) {
    case DeletionRule::kNone: return std::nullopt;
    case DeletionRule::kNrw: return Day{end + 1, 12, 31};
    case DeletionRule::kHessen: return Day{end + 1, 7, 31};
    case DeletionRule::kMonths: {
      // The school year ends on 31 July; n months later is the last day of
      // the month n months after July.
      const int months = 7 + period.months;
      // Counting months from 0 keeps December in its year: for end 2026, 5 months make 12, so 31
      // December 2026; 6 make 13, so 31 January 2027.
      const int year = end + (months - 1) / 12, month = (months - 1) % 12 + 1;
      return Day{year, month, DaysIn(year, month)};
    }
  }
  return std::nullopt;
}

std::string SchoolYearText(int end) {
  const int start = end - 1;
  std::string two = std::to_string(end % 100);
  // 2005 leaves "5", which must read "2004/05".
  if (two.size() < 2) two = "0" + two;
  return std::to_string(start) + "/" + two;
}

std::string PeriodText(const DeletionPeriod& period) {
  switch (period.rule) {
    case DeletionRule::kNone: return Utf8ToCp437("keine eingestellt");
    case DeletionRule::kNrw: return Utf8ToCp437("NRW: 1 Jahr nach Ende des Kalenderjahres");
    case DeletionRule::kHessen: return Utf8ToCp437("Hessen: 1 Jahr nach Ende des Schuljahres");
    case DeletionRule::kMonths:
      return std::to_string(period.months) + Utf8ToCp437(" Monate nach Ende des Schuljahres");
  }
  return {};
}

}  // namespace zeva::core
