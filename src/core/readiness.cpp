// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/readiness.h"

namespace zeva::core {

Missing WhatIsMissing(const Exam& exam, Need need) {
  // No maxima yet: the basic data were never accepted.
  if (!exam.HasBasicData()) return Missing::BasicData;
  if (need == Need::Table) return Missing::Nothing;
  if (exam.StudentCount == 0) return Missing::Students;
  for (int s = 1; s <= exam.StudentCount; ++s)
    if (exam.Wrote(s)) return Missing::Nothing;
  return Missing::Points;
}

}  // namespace zeva::core
