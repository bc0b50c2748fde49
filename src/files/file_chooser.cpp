// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/file_chooser.h"

#include <cctype>

#include <strings.h>

#include <algorithm>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "app/pick_list.h"
#include "base/path_text.h"
#include "base/vault.h"

namespace zeva::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExamFileExtensions[] = {".seq"};

// Names ending in one of the extensions in any letter case; entries
// beginning with a point are hidden and not listed.
bool IsListedName(const std::string& name, std::span<const std::string_view> extensions) {
  if (name.empty() || name[0] == '.') return false;
  for (std::string_view ext : extensions)
    if (name.size() >= ext.size() && strcasecmp(name.c_str() + name.size() - ext.size(), std::string(ext).c_str()) == 0)
      return true;
  return false;
}

}  // namespace

bool IsFolderEntry(std::string_view entry) {
  return entry.size() >= 4 && entry.substr(0, 2) == " <" && entry.substr(entry.size() - 2) == "> ";
}

std::string EntryText(const std::string& diskName) {
  std::string text = Utf8ToCp437(diskName);
  if (Cp437ToUtf8(text) == diskName) return text;
  return diskName;
}

fs::path EntryPath(const fs::path& dir, const std::string& entry) {
  fs::path utf8 = dir / PathOfUtf8(Cp437ToUtf8(entry));
  std::error_code ec;
  if (fs::exists(fs::symlink_status(utf8, ec))) return utf8;
  // A name that CP437 could not show was listed with its own bytes.
  if (const std::optional<fs::path> bytes = PathOfNameBytes(entry)) {
    fs::path raw = dir / *bytes;
    if (fs::exists(fs::symlink_status(raw, ec))) return raw;
  }
  return utf8;
}

std::string BadFileName(std::string_view name) {
  if (name.empty()) return "Kein Dateiname eingegeben";
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return Utf8ToCp437("Ungültiger Name: / und \\ führen aus dem Ordner");
    if (c < 0x20 || c == 0x7F) return Utf8ToCp437("Ungültiger Name: Steuerzeichen im Namen");
    if (std::string_view(":*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return Utf8ToCp437("Ungültiger Name: ") + static_cast<char>(c) + Utf8ToCp437(" gehört in keinen Dateinamen");
  }
  if (name[0] == '.') return Utf8ToCp437("Ungültiger Name: ein Punkt vorn versteckt die Datei");
  // Windows takes CON, NUL, COM1 … for its devices, with any extension
  // ("nul.alt.seq") and blanks before it: refused on every system, so that
  // a file made here can go to a Windows computer.
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool device = base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" ||
                      (base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
                       ((base[3] >= '0' && base[3] <= '9') || base[3] == '\xFD'));  // COM², CP437
  if (device) return Utf8ToCp437("Ungültiger Name: ") + base + Utf8ToCp437(" ist unter Windows ein Gerätename");
  return {};
}

std::vector<std::string> GatherFiles(const fs::path& dir) { return GatherFiles(dir, kExamFileExtensions); }

std::vector<std::string> GatherFiles(const fs::path& dir, std::span<const std::string_view> extensions) {
  std::vector<std::string> found;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) FailErrno(ec.value(), "Ordner nicht lesbar");
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) FailErrno(ec.value(), "Ordner nicht lesbar");
    std::string name = Utf8OfPath(it->path().filename());
    // An encrypted test is listed by its plain name, once, beside or without
    // the plain file: opening and deleting find it by that name.
    if (name.size() > kAgeSuffix.size() && strcasecmp(name.c_str() + name.size() - kAgeSuffix.size(), ".age") == 0) {
      const std::string plain = name.substr(0, name.size() - kAgeSuffix.size());
      if (HoldsPupilsData(PathOfUtf8(plain))) name = plain;
    }
    if (!IsListedName(name, extensions)) continue;
    std::error_code sec;
    const fs::file_status st = it->status(sec);
    if (sec) continue;  // a dangling link
    if (fs::is_directory(st)) {
      found.push_back(" <" + EntryText(name) + "> ");
    } else if (fs::is_regular_file(st)) {
      found.push_back(EntryText(name));
    }
    // Pipes, sockets and devices are no test files: opening one could hang.
  }
  if (ec) FailErrno(ec.value(), "Ordner nicht lesbar");
  std::sort(found.begin(), found.end());  // bytes as unsigned values
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (found.size() > kMaxChooserEntries) found.resize(kMaxChooserEntries);
  return found;
}

std::optional<std::string> PickFile(Zeva& z, std::string_view title) {
  return PickFile(z, title, kExamFileExtensions);
}

std::optional<std::string> PickFile(Zeva& z, std::string_view title, std::span<const std::string_view> extensions) {
  const std::vector<std::string> entries = GatherFiles(z.dir, extensions);
  const int chosen = PickFromList(z, 5, 20, title, entries, 0);
  if (chosen < 1) return std::nullopt;
  return entries[static_cast<size_t>(chosen - 1)];
}

}  // namespace zeva::files
