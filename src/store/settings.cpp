#include "store/settings.h"

#include <strings.h>

#include <algorithm>
#include <system_error>

#include "base/error.h"
#include "base/fileio.h"
#include "base/numtext.h"
#include "base/path_text.h"
#include "store/shipped_settings.h"
#include "base/cp437.h"

namespace zeva {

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
  ParseSettings(ReadFileBytes(dir / PathOfUtf8(name)), s);
}

std::string ReadOrCreateSettings(Settings& s, const std::filesystem::path& dir) {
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
    return "NUTZER40.DAT fehlt, Anlegen scheitert mit Fehler Nr." + NumText(e.code()) + " !";
  }
  s.FileName = kSettingsFileName;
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
      s.ModelLimit[m][g] = ToInt16(Val(line()));
      ++s.ValuesRead;
    }
  text(s.ExtraLine);
  s.FileLines.clear();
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
  return out;
}

void WriteSettings(Settings& s, const std::filesystem::path& dir) {
  const std::string out = SettingsBytes(s);
  if (s.FileName.empty()) {
    std::string found = FindCaseInsensitive(dir, kSettingsFileName);
    s.FileName = found.empty() ? kSettingsFileName : found;
  }
  WriteFileAtomic(dir / s.FileName, out);
}

}  // namespace zeva
