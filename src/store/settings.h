// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file NUTZER40.DAT: the school's name and address, the three
// grading-scale models and a further line kept as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/layer.h"
#include "base/bounded.h"
#include "store/settings_extras.h"

namespace zeva::store {

struct Settings {
  std::string SchoolName;
  std::string SchoolStreet;
  std::string SchoolCity;
  Bounded<std::string, 1, 3> ModelName;
  Bounded<Bounded<int16_t, 1, 5>, 1, 3> ModelLimit;  // [model][grade]
  std::string ExtraLine;
  // What the file holds after its 22 lines: the Notenpunkte model and the
  // tendency rule.
  SettingsExtras Extras;

  // The name the file was found under in the current directory; the file
  // is written back under it.
  std::string FileName;

  // How many of the 22 values the file gave. A file that broke part-way
  // keeps its lines from there on: they are written back as they were
  // (FileLines holds the file's lines), unless the value was changed since.
  int ValuesRead = 22;
  std::vector<std::string> FileLines;

  // The file's bytes as this program last read or wrote them: a write finds
  // by them whether another program changed the file since.
  std::string StoredBytes;

  // The file is there but was not read (too large, no permission, no
  // regular file): it is never written over, since nothing of it is known.
  bool FileUnread = false;
};

inline constexpr const char* kSettingsFileName = "NUTZER40.DAT";
inline constexpr int kSettingsValues = 22;
// The largest settings file that is read, as for a test file: a larger one
// is refused before it is read.
inline constexpr size_t kMaxSettingsFileBytes = 1 << 20;

// Reads the 22 values from the settings file in dir. Values read before a
// failure stay; a missing file is error 53, a short one error 62.
void ReadSettings(Settings& s, const std::filesystem::path& dir = ".");

// Reads the settings file in dir, or, when there is none, makes it from the
// shipped one and takes its values. Returns the message that tells the user
// so (CP437), empty when the file was there. When it cannot be made, why
// (if given) receives what failed, in words.
std::string ReadOrCreateSettings(Settings& s, const std::filesystem::path& dir = ".", std::string* why = nullptr);

// Reads the 22 values from the bytes of a settings file, as ReadSettings.
void ParseSettings(std::string_view bytes, Settings& s);

// The bytes WriteSettings writes for s: the values in memory, except those
// a damaged file did not give and that were not changed since, which keep
// their lines of the file.
std::string SettingsBytes(const Settings& s);

// Writes the 22 values; the old file stays intact when the write fails. A
// file that was not read (FileUnread) is not written: run-time error 70.
// Where another program changed the file since it was read, its changes are
// taken into s first, value by value, unless s changed the same value too
// (then s's value is written). Returns what the user is told of that (CP437
// lines), empty when the file was as read.
std::vector<std::string> WriteSettings(Settings& s, const std::filesystem::path& dir = ".");

// The name of the entry in dir that matches name without regard to case
// (an exact match preferred), or empty.
std::string FindCaseInsensitive(const std::filesystem::path& dir, const std::string& name);

}  // namespace zeva::store
