// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "base/error.h"
#include "base/file_read.h"
#include "base/fileio.h"
#include "base/numtext.h"
#include "base/path_text.h"
#include "store/shipped_settings.h"
#include "base/cp437.h"

namespace zeva::store {

std::string FindCaseInsensitive(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  std::string found;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::string entry = Utf8OfPath(it->path().filename());
    if (entry == name) return entry;
    if (found.empty() && strcasecmp(entry.c_str(), name.c_str()) == 0) found = entry;
  }
  return found;
}

void ReadSettings(Settings& s, const std::filesystem::path& dir) {
  std::string name = FindCaseInsensitive(dir, kSettingsFileName);
  if (name.empty()) Fail(kErrFileNotFound);
  s.FileName = name;
  // Until its bytes are in, the file is one that must not be written over.
  s.FileUnread = true;
  const std::string bytes =
      ReadFileBytes(dir / PathOfUtf8(name), kMaxSettingsFileBytes,
                    Utf8ToCp437(name + " zu groß (über 1 MB), nicht gelesen"));
  s.FileUnread = false;
  s.StoredBytes = bytes;
  try {
    ParseSettings(bytes, s);
  } catch (const RuntimeError& e) {
    // What is wrong with the file, for the error box at the start.
    const std::string words = Utf8ToCp437(e.code() == kErrInputPastEnd ? name + " endet vor dem letzten Wert"
                                          : e.code() == kErrOverflow   ? name + ": eine Notengrenze ist zu groß"
                                                                       : name + " ist beschädigt");
    throw RuntimeError(e.code(), e.location(), e.detail().empty() ? words : e.detail());
  }
}

std::string ReadOrCreateSettings(Settings& s, const std::filesystem::path& dir, std::string* why) {
  if (!FindCaseInsensitive(dir, kSettingsFileName).empty()) {
    ReadSettings(s, dir);
    return {};
  }
  const std::string_view shipped = ShippedSettingsBytes();
  ParseSettings(shipped, s);
  s.FileName.clear();
  try {
    WriteFileAtomic(dir / kSettingsFileName, shipped);
  } catch (const RuntimeError& e) {
    if (why) *why = e.detail();
    return "NUTZER40.DAT fehlt, Anlegen scheitert mit Fehler Nr." + NumText(e.code()) + " !";
  }
  s.FileName = kSettingsFileName;
  s.StoredBytes = std::string(shipped);
  return Utf8ToCp437("NUTZER40.DAT fehlte: mit den Grundwerten neu angelegt !");
}

void ParseSettings(std::string_view bytes, Settings& s) {
  std::vector<std::string> lines = SplitLines(bytes);
  // Kept until every value is read: the lines of a damaged file go back
  // into it as they were.
  s.FileLines = lines;
  s.ValuesRead = 0;
  size_t next = 0;
  auto line = [&]() -> const std::string& {
    if (next >= lines.size()) Fail(kErrInputPastEnd);
    return lines[next++];
  };
  auto text = [&](std::string& value) {
    value = line();
    ++s.ValuesRead;
  };
  text(s.SchoolName);
  text(s.SchoolStreet);
  text(s.SchoolCity);
  for (int m = 1; m <= 3; ++m) text(s.ModelName[m]);
  for (int g = 1; g <= 5; ++g)
    for (int m = 1; m <= 3; ++m) {
      // A limit line that holds anything but a number makes the file
      // damaged: it is neither taken as 0 nor written back as 0.
      const std::string& limit = line();
      if (!IsNumberLine(limit)) Fail(kErrTypeMismatch);
      s.ModelLimit[m][g] = ToInt16(Val(limit));
      ++s.ValuesRead;
    }
  text(s.ExtraLine);
  s.FileLines.clear();
  try {
    s.Extras = ParseSettingsExtras(lines, next);
  } catch (const RuntimeError&) {
    // A damaged block is reported like a damaged value and kept: its lines
    // go back into the file as they were until the block is set anew.
    s.Extras = SettingsExtras{};
    s.FileLines.assign(lines.begin() + static_cast<std::ptrdiff_t>(next), lines.end());
    throw;
  }
}

namespace {

// The 22 lines of the values in memory, in file order.
std::vector<std::string> ValueLines(const Settings& s) {
  std::vector<std::string> out;
  out.push_back(s.SchoolName);
  out.push_back(s.SchoolStreet);
  out.push_back(s.SchoolCity);
  for (int m = 1; m <= 3; ++m) out.push_back(s.ModelName[m]);
  for (int g = 1; g <= 5; ++g)
    for (int m = 1; m <= 3; ++m) out.push_back(PrintText(static_cast<int>(s.ModelLimit[m][g])));
  out.push_back(s.ExtraLine);
  return out;
}

}  // namespace

std::string SettingsBytes(const Settings& s) {
  std::vector<std::string> lines = ValueLines(s);
  if (s.ValuesRead < kSettingsValues) {
    // A value the file did not give is still what it was before reading
    // (empty, 0) unless it was changed since; such a value keeps its line
    // of the file, and lines the file did not have are not made up.
    const std::vector<std::string> unread = ValueLines(Settings{});
    size_t end = static_cast<size_t>(std::max(s.ValuesRead, 0));
    for (size_t i = end; i < lines.size(); ++i) {
      if (lines[i] == unread[i]) {
        if (i >= s.FileLines.size()) break;  // neither read nor changed: not made up
        lines[i] = s.FileLines[i];
      }
      end = i + 1;
    }
    lines.resize(end);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  // The block after the 22 lines, only behind a whole file.
  if (lines.size() == static_cast<size_t>(kSettingsValues)) {
    if (s.ValuesRead == kSettingsValues && !s.FileLines.empty() && s.Extras.Empty())
      for (const std::string& l : s.FileLines) out += l + "\r\n";
    else
      out += SettingsExtrasBytes(s.Extras);
  }
  return out;
}

namespace {

// What a value of the file is called for the user (its index in ValueLines).
std::string ValueTitle(size_t i) {
  if (i == 0) return "Name der Schule";
  if (i == 1) return Utf8ToCp437("Straße");
  if (i == 2) return "PLZ und Ort";
  if (i < 6) return Utf8ToCp437("Maßstab ") + std::to_string(i - 2);
  if (i < 21) return Utf8ToCp437("Maßstab ") + std::to_string((i - 6) % 3 + 1);
  return "letzte Zeile";
}

// Takes into s what another program changed in the file (now) since s was
// read from it (s.StoredBytes); returns the lines that tell the user.
std::vector<std::string> TakeChangesFromFile(Settings& s, const std::string& now) {
  std::vector<std::string> told{Utf8ToCp437(s.FileName + " war inzwischen anderswo geändert:")};
  Settings before, there;
  try {
    ParseSettings(s.StoredBytes, before);
    ParseSettings(now, there);
  } catch (const RuntimeError&) {
    // One of the two is damaged: nothing to compare value by value.
    told.push_back(Utf8ToCp437("diese Fassung hat die Datei ganz ersetzt."));
    return told;
  }
  const std::vector<std::string> mine = ValueLines(s), was = ValueLines(before), theirs = ValueLines(there);
  std::vector<std::string> merged = mine;
  std::string lost;
  for (size_t i = 0; i < merged.size(); ++i) {
    if (theirs[i] == was[i] || theirs[i] == mine[i]) continue;
    if (mine[i] == was[i]) {
      merged[i] = theirs[i];  // changed there only: taken
      continue;
    }
    // Changed in both places: this program's value is written.
    const std::string title = ValueTitle(i);
    if (lost.find(title) == std::string::npos) lost += (lost.empty() ? "" : ", ") + title;
  }
  std::string bytes;
  for (const std::string& l : merged) bytes += l + "\r\n";
  const std::string fileName = s.FileName;
  // The block after the lines: theirs where this program left it as read.
  const SettingsExtras extras = s.Extras == before.Extras ? there.Extras : s.Extras;
  ParseSettings(bytes, s);
  s.FileName = fileName;
  s.Extras = extras;
  if (lost.empty()) {
    told.push_back(Utf8ToCp437("Änderungen von dort sind übernommen."));
  } else {
    told.push_back(Utf8ToCp437("übernommen, außer (hier überschrieben):"));
    // The values named in lines that fit the notice.
    constexpr size_t kWidth = 54;
    std::string line;
    for (size_t from = 0; from < lost.size();) {
      size_t to = lost.find(", ", from);
      const std::string part = lost.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
      if (!line.empty() && line.size() + 1 + part.size() > kWidth) {
        told.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + part;
      from = to == std::string::npos ? lost.size() : to + 2;
    }
    told.push_back(line);
  }
  return told;
}

}  // namespace

std::vector<std::string> WriteSettings(Settings& s, const std::filesystem::path& dir) {
  if (s.FileName.empty()) {
    std::string found = FindCaseInsensitive(dir, kSettingsFileName);
    s.FileName = found.empty() ? kSettingsFileName : found;
  }
  const std::filesystem::path file = dir / s.FileName;
  if (s.FileUnread)
    Fail(kErrPermissionDenied, Utf8ToCp437(s.FileName + " wurde nicht gelesen: nicht überschrieben"));
  std::vector<std::string> told;
  std::string now;
  if (!s.StoredBytes.empty()) {
    // What another program put there meanwhile is read under the same limit
    // as at the start; a file grown beyond it is not written over either.
    const int err = ReadFileUpTo(file, now, kMaxSettingsFileBytes);
    if (err == EFBIG)
      Fail(kErrOutOfMemory, Utf8ToCp437(s.FileName + " zu groß (über 1 MB), nicht überschrieben"));
    if (err == 0 && now != s.StoredBytes) told = TakeChangesFromFile(s, now);
  }
  const std::string out = SettingsBytes(s);
  WriteFileAtomic(file, out);
  s.StoredBytes = out;
  return told;
}

}  // namespace zeva::store
