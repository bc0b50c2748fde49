// SPDX-License-Identifier: GPL-3.0-or-later
#include "installer/installer.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/path_text.h"
#include "ui/screen.h"

namespace zeva::installer {

namespace fs = std::filesystem;
using ui::Cp;

namespace {

// A failure's reason in plain German (CP437).
std::string Reason(int err) {
  switch (err) {
    case ENOENT: return Cp("nicht vorhanden");
    case EACCES:
    case EPERM: return Cp("keine Berechtigung");
    case ENOSPC: return Cp("kein Platz mehr auf dem Datenträger");
    case EDQUOT: return Cp("Speicherkontingent erschöpft");
    case EROFS: return Cp("Datenträger ist schreibgeschützt");
    case ENOTDIR: return Cp("ein Teil des Pfades ist kein Verzeichnis");
    case EEXIST: return Cp("dort liegt eine Datei gleichen Namens");
    case EISDIR: return Cp("dort liegt ein Verzeichnis gleichen Namens");
    case ENAMETOOLONG: return Cp("Name zu lang");
    case ELOOP: return Cp("zu viele symbolische Verknüpfungen");
    case EIO: return Cp("Ein-/Ausgabefehler");
    case EMFILE:
    case ENFILE: return Cp("zu viele offene Dateien");
    default: return Cp("Systemfehler ") + std::to_string(err);
  }
}

std::string Reason(const std::error_code& ec) { return Reason(ec.value()); }

std::string NameOf(const fs::path& p) { return Utf8ToCp437(Utf8OfPath(p.filename())); }

// Copies one file through a temporary file beside the destination; the
// errno of the failure, 0 on success. The copy keeps the permission bits,
// so a program stays executable.
int CopyOne(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::file_status st = fs::status(from, ec);
  if (ec) return ec.value();
  std::string bytes;
  if (int err = ReadWholeFile(from, bytes); err != 0) return err;
  return ReplaceFile(to, bytes, static_cast<unsigned>(st.permissions()) & 0777);
}

// Lines written at the cursor in the current colour, as a copy command
// writes them: a full screen scrolls up by one row.
class Console {
 public:
  explicit Console(ui::Screen& s) : s_(s) {}
  // A line longer than the screen goes on in the next row, broken after
  // the last word that fits (a word longer than a row is cut).
  void Line(std::string_view text) {
    const size_t width = ui::Screen::kCols;
    while (text.size() > width) {
      size_t cut = text.rfind(' ', width);
      size_t next = cut + 1;
      if (cut == std::string_view::npos || cut == 0) cut = next = width;
      Row(text.substr(0, cut));
      text = text.substr(next);
    }
    Row(text);
  }

 private:
  void Row(std::string_view text) {
    for (char c : text) {
      s_.Put(s_.cursorRow, s_.cursorCol, static_cast<uint8_t>(c), s_.color);
      ++s_.cursorCol;
    }
    NewLine();
  }
  void NewLine() {
    s_.cursorCol = 1;
    if (s_.cursorRow < ui::Screen::kRows) {
      ++s_.cursorRow;
      return;
    }
    for (int r = 1; r < ui::Screen::kRows; ++r)
      for (int c = 1; c <= ui::Screen::kCols; ++c) {
        ui::Cell cell = s_.Get(r + 1, c);
        s_.Put(r, c, cell.ch, cell.attr);
      }
    for (int c = 1; c <= ui::Screen::kCols; ++c) s_.Put(ui::Screen::kRows, c, ' ', s_.color);
  }
  ui::Screen& s_;
};

// The kit throws Restart for F1 in every wait; the installer has no title
// screen to go back to, so F1 is a key like any other that means nothing.
template <typename Fn>
auto IgnoringF1(Fn&& fn) {
  for (;;) {
    try {
      return fn();
    } catch (const Restart&) {
    }
  }
}

constexpr const char* kSettingsName = "NUTZER40.DAT";

// The entry of dir whose name is name in any letter case and that is a
// regular file (or a link to one); empty when there is none.
std::string ExistingFile(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = Utf8OfPath(it->path().filename());
    std::error_code kind;
    if (strcasecmp(entry.c_str(), name.c_str()) == 0 && it->is_regular_file(kind)) return entry;
  }
  return {};
}

}  // namespace

std::string ShortPath(const std::string& path, size_t room) {
  if (path.size() <= room) return path;
  if (room < 5) return path.substr(0, room);
  // The end names the folder itself, so it gets the larger part.
  const size_t head = (room - 3) / 3;
  const size_t tail = room - 3 - head;
  return path.substr(0, head) + "..." + path.substr(path.size() - tail);
}

std::string DefaultTargetDir(const std::string& home) {
  if (home.empty()) return "zevaprog";
#ifdef _WIN32
  // C:\Users\NAME\zevaprog; a profile CP437 cannot show is written as %USERPROFILE%.
  std::string h = home;
  while (h.size() > 3 && (h.back() == '\\' || h.back() == '/')) h.pop_back();
  std::string shown = Utf8ToCp437(h);
  if (Cp437ToUtf8(shown) != h) return "%USERPROFILE%\\zevaprog";
  return shown + (shown.back() == '\\' ? "" : "\\") + "zevaprog";
#else
  std::string h = home;
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  std::string shown = Utf8ToCp437(h);
  if (Cp437ToUtf8(shown) != h) return "~/zevaprog";
  return (h == "/" ? std::string() : shown) + "/zevaprog";
#endif
}

fs::path TargetPath(const std::string& typed, const std::string& home) {
  if (typed.find_first_not_of(' ') == std::string::npos) return {};
  std::string path = Cp437ToUtf8(typed);
  if (!home.empty() && (path == "~" || path.starts_with("~/"))) path = home + path.substr(1);
#ifdef _WIN32
  // The profile folder as Windows users write it.
  if (!home.empty() && path.starts_with("~\\")) path = home + path.substr(1);
  constexpr std::string_view kProfile = "%USERPROFILE%";
  if (!home.empty() && path.size() >= kProfile.size() && strncasecmp(path.c_str(), kProfile.data(), kProfile.size()) == 0)
    path = home + path.substr(kProfile.size());
#endif
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return PathOfUtf8(path);
}

fs::path InstalledSettingsFolder(const fs::path& programFolder) {
  return programFolder / ZEVA_SETTINGS_FROM_BIN;
}

CopySources FilesToInstall(const fs::path& folder) {
  CopySources out;
  std::error_code ec;
  const fs::file_status st = fs::status(folder, ec);
  if (!ec && !fs::exists(st)) ec = std::make_error_code(std::errc::no_such_file_or_directory);
  if (!ec && !fs::is_directory(st)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    out.error = Cp("Fehler: Installationsmedium kann nicht gelesen werden: ") + Reason(ec);
    return out;
  }
  if (!ExistingFile(folder, kSettingsName).empty()) {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code kind;
      if (it->is_regular_file(kind)) out.files.push_back(it->path());
    }
    if (ec) {
      out.files.clear();
      out.error = Cp("Fehler: Installationsmedium kann nicht gelesen werden: ") + Reason(ec);
      return out;
    }
  } else {
    // A missing program is named by the copy; missing shipped settings are
    // left out, ZEVA makes them anew at its first start.
    for (const char* program : kInstalledPrograms) out.files.push_back(folder / program);
    const fs::path settings = (InstalledSettingsFolder(folder) / kSettingsName).lexically_normal();
    if (fs::is_regular_file(settings, ec)) out.files.push_back(settings);
  }
  std::sort(out.files.begin(), out.files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return out;
}

CopyOutcome CopyMedium(const fs::path& medium, const fs::path& target) {
  CopyOutcome out;
  CopySources sources = FilesToInstall(medium);
  if (!sources.error.empty()) {
    out.error = sources.error;
    return out;
  }
  const std::vector<fs::path>& files = sources.files;
  std::error_code ec;

  // A file standing where the folder should be is named as such (the
  // library reports it as a path through a non-folder).
  const fs::file_status st = fs::status(target, ec);
  if (!ec && fs::exists(st) && !fs::is_directory(st)) ec = std::make_error_code(std::errc::file_exists);
  else fs::create_directories(target, ec);
  if (!ec && !fs::is_directory(target, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) {
    out.error = Cp("Fehler: Zielverzeichnis kann nicht angelegt werden: ") + Reason(ec);
    return out;
  }
  // A ZEVA that still runs from the target keeps its program file: nothing
  // is copied, rather than a new installer beside the old program.
  for (const fs::path& from : files) {
    if (HeldByAProgram(target / from.filename())) {
      out.error = Cp("Fehler: ") + NameOf(from) + Cp(" im Zielverzeichnis läuft noch: bitte ZEVA beenden");
      out.error2 = Cp("und die Installation wiederholen (es wurde nichts kopiert).");
      return out;
    }
  }
  for (const fs::path& from : files) {
    // The teacher's own settings stay: an existing NUTZER40.DAT, in any
    // letter case, is not replaced by the shipped one.
    if (strcasecmp(from.filename().string().c_str(), kSettingsName) == 0) {
      if (std::string own = ExistingFile(target, kSettingsName); !own.empty()) {
        out.kept.push_back(Utf8ToCp437(own));
        continue;
      }
    }
    if (int err = CopyOne(from, target / from.filename()); err != 0) {
      out.error = Cp("Fehler: ") + NameOf(from) + Cp(" kann nicht kopiert werden: ") + Reason(err);
      return out;
    }
    out.files.push_back(NameOf(from));
  }
  return out;
}

void Welcome(ui::Kit& kit, Installer& in, const std::string& home) {
  ui::Screen& s = kit.screen();
  s.SetColor(4, 3);
  s.Clear();
  s.Locate(3, 10);
  s.Print(Cp("Willkommen im Install-Programm für Notenblick 4.0 !"));
  s.Locate(4, 1);
  in.TargetDir = DefaultTargetDir(home);
}

void AskTargetDir(ui::Kit& kit, Installer& in) {
  if (in.PathRow == 0) {
    in.PathRow = 5;
    in.PathCol = 7;
  }
  kit.FieldViewMax = 30;
  kit.DlgBegin(in.PathRow, in.PathCol, 5, 66, Cp("Geben Sie bitte den gewünschten Pfad ein !"), -1);
  kit.DlgText(2, 2, Cp("Verzeichnis :"), 2, 25, kPathLength, in.TargetDir);
  // F1 leaves the dialog open; running it again goes on where it was.
  IgnoringF1([&] { return kit.RunForm(); });
}

void ShowExplanation(ui::Kit& kit, const std::string& targetDir) {
  ui::Screen& s = kit.screen();
  s.Clear();
  s.SetColor(1, 3);
  kit.Box(2, 2, 10, 76, 0x2F, 2, 2, -1);
  kit.PrintAt(3, 4, Cp("O.K. Eingabe abgeschlossen !"));
  kit.PrintAt(5, 4, Cp("Nach dem Anklicken des linken Mausbuttons wird auf der Festplatte das"));
  // Both boxes end in column 76 inside; a long path is shortened to fit.
  kit.PrintAt(6, 4, Cp("Verzeichnis ") + ShortPath(targetDir, 73 - 12 - 10) + Cp(" angelegt."));
  kit.PrintAt(7, 4, Cp("In dieses Verzeichnis werden danach u.a.folgende Dateien kopiert :"));
  kit.PrintAt(9, 4, Cp("ZEVA.EXE      - ausführendes Programm"));
  kit.PrintAt(10, 4, Cp("NUTZER40.DAT  - Abspeicherung bestimmter Daten."));
  kit.Box(14, 2, 8, 76, 0x2F, 2, 2, -1);
  kit.PrintAt(15, 4, Cp("Nach der Installation kann man das Programm folgendermaßen  starten :"));
  kit.PrintAt(17, 4, Cp("                1  In das Verzeichnis ") + ShortPath(targetDir, 73 - 38 - 11) +
                        Cp(" wechseln !"));
  kit.PrintAt(18, 4, Cp("                2. >zeva< und >ENTER< eintippen !"));
  kit.PrintAt(20, 4, Cp("Viel Spaß wünscht Ihnen der Programmautor !"));
}

uint16_t AwaitGoAhead(ui::Kit& kit) {
  kit.Button(24, 10, "Installieren ", kKeyInstall);
  kit.Button(24, 30, "Abbrechen    ", kKeyCancel);
  for (;;) {
    const uint16_t key = IgnoringF1([&] { return kit.GetKey(-1); });
    if (key == kKeyInstall || key == kKeyCancel) return key;
  }
}

bool Install(ui::Kit& kit, const std::string& targetDir, const fs::path& medium, const std::string& home) {
  ui::Screen& s = kit.screen();
  s.Clear();
  kit.Reset();  // the buttons are gone with the screen
  Console out(s);
  const fs::path target = TargetPath(targetDir, home);
  std::error_code ec;
  bool ok = true;
  if (target.empty()) {
    out.Line(Cp("Kein Zielverzeichnis angegeben: es wurde nichts kopiert."));
  } else if (fs::equivalent(medium, target, ec)) {
    out.Line(Cp("Das Zielverzeichnis ist das Installationsmedium selbst: es wurde nichts kopiert."));
  } else {
    CopyOutcome copy = CopyMedium(medium, target);
    for (const std::string& name : copy.files) out.Line(name);
    for (const std::string& name : copy.kept)
      out.Line(name + Cp(" ist schon vorhanden und bleibt erhalten (eigene Einstellungen)"));
    if (!copy.error.empty()) out.Line(copy.error);
    if (!copy.error2.empty()) out.Line(copy.error2);
    out.Line(std::to_string(copy.files.size()) + Cp(" Datei(en) kopiert"));
    ok = copy.error.empty();
  }
  out.Line("");
  out.Line(Cp("Weiter mit einer beliebigen Taste ..."));
  IgnoringF1([&] { return kit.GetKey(-1); });
  return ok;
}

bool RunInstaller(ui::Kit& kit, const fs::path& medium, const std::string& home) {
  Installer in;
  Welcome(kit, in, home);
  AskTargetDir(kit, in);
  ShowExplanation(kit, in.TargetDir);
  if (AwaitGoAhead(kit) == kKeyCancel) return true;
  return Install(kit, in.TargetDir, medium, home);
}

}  // namespace zeva::installer
