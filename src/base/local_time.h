// SPDX-License-Identifier: GPL-3.0-or-later
// The local calendar time of a moment, on both systems.
#pragma once

#include <ctime>

namespace zeva::base {

inline std::tm LocalTime(std::time_t t) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  return local;
}

}  // namespace zeva::base
