// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/temp_name.h"

namespace zeva::base {

namespace {

constexpr std::string_view kMark = ".zeva-";

bool IsLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string TempNamePrefix(std::string_view fileName) {
  std::string prefix = ".";
  prefix.append(fileName).append(kMark);
  return prefix;
}

std::optional<std::string> TempNameTarget(std::string_view name) {
  // The shortest name has 14 characters: the dot, one of NAME, six of the mark and six random
  // ones. Checked first, this also keeps the index and the substr below in range.
  if (name.size() < 1 + 1 + kMark.size() + kTempNameRandom || name[0] != '.') return std::nullopt;
  const std::string_view random = name.substr(name.size() - kTempNameRandom);
  for (char c : random)
    if (!IsLetterOrDigit(c)) return std::nullopt;
  // From ".A.seq.zeva-a1B2c3" (18 characters) this takes 11, "A.seq.zeva-"; without the mark
  // "A.seq" is returned.
  const std::string_view rest = name.substr(1, name.size() - 1 - kTempNameRandom);
  if (!rest.ends_with(kMark)) return std::nullopt;
  return std::string(rest.substr(0, rest.size() - kMark.size()));
}

}  // namespace zeva::base
