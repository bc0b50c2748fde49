// SPDX-License-Identifier: GPL-3.0-or-later
// When a test's data must be deleted: the school year it belongs to (from
// its date; a school year runs from 1 August to 31 July) and the deletion
// period of the teacher's Land.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/layer.h"

namespace zeva::core {

// The periods as presets, and one to set.
enum class DeletionRule {
  kNone,    // nothing is named
  kNrw,     // one year after the end of the calendar year in which the school year ends
  kHessen,  // one year after the end of the school year
  kMonths,  // the months set after the end of the school year
};

struct DeletionPeriod {
  DeletionRule rule = DeletionRule::kNone;
  int months = 0;  // for kMonths, 1..120
  bool operator==(const DeletionPeriod&) const = default;
};

struct Day {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const Day&) const = default;
};

// The year in which the school year of a test dated date ("12.03.26" or
// "12.03.2026") ends; nothing for a date that is none.
std::optional<int> SchoolYearEnd(std::string_view date);

// The last day the data may be kept; nothing under kNone.
std::optional<Day> KeptUntil(const DeletionPeriod& period, int schoolYearEnd);

// "2025/26" for a school year ending in 2026.
std::string SchoolYearText(int schoolYearEnd);

// In words (CP437), for the settings and the approval sheet.
std::string PeriodText(const DeletionPeriod& period);

}  // namespace zeva::core
