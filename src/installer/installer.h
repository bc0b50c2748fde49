// SPDX-License-Identifier: GPL-3.0-or-later
// The installer: asks for a target folder, explains what will happen and, on
// the go-ahead, copies the files of the installation medium there. The copy
// is done by the program itself, so nothing typed into the path can turn into
// a command.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/layer.h"
#include "ui/kit.h"

namespace zeva::installer {

inline constexpr uint16_t kKeyInstall = 0x1769;  // "i" or the first button
inline constexpr uint16_t kKeyCancel = 0x1E61;   // "a" or the second button

// Characters the path field takes; it shows FieldViewMax of them and scrolls.
inline constexpr int kPathLength = 250;

struct Installer {
  std::string TargetDir;  // CP437, as typed
  int PathRow = 0;
  int PathCol = 0;
};

// The user's home folder: HOME, else the password database; empty when
// neither knows it.
std::string HomeFolder();

// The folder that holds the running program: the installation medium.
std::filesystem::path MediumFolder();

// True when another program holds file so that it cannot be replaced: on
// Windows a ZEVA that runs from it (or any program holding it open);
// elsewhere a running program's file can be replaced, and this is false.
bool HeldByAProgram(const std::filesystem::path& file);

// The starting target: the folder "zevaprog" in the home folder, written out
// in full (CP437). A home whose name CP437 cannot show is written "~".
std::string DefaultTargetDir(const std::string& home);

// The folder a typed target (CP437) names: "~" alone or "~/" at the start
// is the home folder, trailing separators are dropped. Empty when the text
// holds nothing but blanks.
std::filesystem::path TargetPath(const std::string& typed, const std::string& home);

// What a copy of the medium did: the names of the copied files in the order
// they were copied, and the error that stopped it (CP437, empty when none).
struct CopyOutcome {
  std::vector<std::string> files;
  std::vector<std::string> kept;  // settings files in target that stayed as they were
  std::string error;
  std::string error2;  // a second line of the error, or empty
};

// The files the installer copies from the folder it runs from, sorted by
// name. An installation medium holds the settings file NUTZER40.DAT beside
// the programs: then every regular file of its top folder (no subfolders).
// A folder without it is an installed location (a bin folder such as
// /usr/bin, shared with other programs): then only the two programs of that
// folder and the shipped settings from the data folder beside it
// (../share/zeva), never another file. error (CP437) when the folder cannot
// be read.
struct CopySources {
  std::vector<std::filesystem::path> files;
  std::string error;
};
CopySources FilesToInstall(const std::filesystem::path& folder);

// The programs an installed location gives, and where its shipped settings
// lie relative to the programs' folder.
inline constexpr const char* kInstalledPrograms[] = {"zeva", "zeva-install"};
std::filesystem::path InstalledSettingsFolder(const std::filesystem::path& programFolder);

// Copies the files FilesToInstall names for medium into
// target, which is created with its parents when missing. Each file goes to
// a temporary file in target first and is then renamed over the old one, so
// a failed copy never leaves a half file under the real name. Stops at the
// first failure. An existing NUTZER40.DAT in target (in any letter case)
// is kept, not replaced.
CopyOutcome CopyMedium(const std::filesystem::path& medium, const std::filesystem::path& target);

// path (CP437) shortened to room characters by "..." in its middle.
std::string ShortPath(const std::string& path, size_t room);

// The screens, in the order the program shows them.
void Welcome(ui::Kit& kit, Installer& in, const std::string& home);
void AskTargetDir(ui::Kit& kit, Installer& in);
void ShowExplanation(ui::Kit& kit, const std::string& targetDir);
// Waits for "i" or "a" (or a click on their buttons); every other key is ignored.
uint16_t AwaitGoAhead(ui::Kit& kit);
// Clears the screen, copies the medium into the typed target, shows one line
// per copied file, any error and the count, and waits for a key. False when
// something was not copied.
bool Install(ui::Kit& kit, const std::string& targetDir, const std::filesystem::path& medium,
             const std::string& home);

// The whole installer, from the welcome line to its end; false when the
// copy failed (the program's exit status 1).
bool RunInstaller(ui::Kit& kit, const std::filesystem::path& medium, const std::string& home);

}  // namespace zeva::installer
