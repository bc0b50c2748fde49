// SPDX-License-Identifier: GPL-3.0-or-later
// Where the installer finds the user's home and its own medium (POSIX).
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "installer/installer.h"

namespace zeva::installer {

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return "";
}

std::filesystem::path MediumFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

bool HeldByAProgram(const std::filesystem::path&) { return false; }

}  // namespace zeva::installer
