// SPDX-License-Identifier: GPL-3.0-or-later
// A Wine prefix of a test's own for the Windows installer: made from the
// build's template, its user folders (Dokumente, Desktop) real folders
// inside it rather than links to the home folder, so that nothing the
// installer or ZEVA writes there leaves the test's folder.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace zeva::testing {

class WinePrefix {
 public:
  explicit WinePrefix(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  // Runs a Windows program in the prefix to its end (wine-run.sh), its output
  // into log; the exit status. The prefix is made at the first run.
  int Run(const std::vector<std::string>& args, const std::filesystem::path& log) const {
    std::vector<std::string> argv{ZEVA_WINE_RUN, path_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, Environment(), log);
  }

  // Makes the prefix, with real user folders.
  bool Make(const std::filesystem::path& log) const {
    if (Run({"cmd", "/c", "exit"}, log) != 0) return false;
    std::error_code ec;
    for (const auto& user : std::filesystem::directory_iterator(path_ / "drive_c" / "users", ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(user.path(), ec)) {
        if (!entry.is_symlink()) continue;
        std::filesystem::remove(entry.path(), ec);
        std::filesystem::create_directory(entry.path(), ec);
      }
    }
    return !ec;
  }

  // Waits until every program of the prefix has ended (an uninstaller runs
  // on as a copy of itself).
  int WaitForAll(const std::filesystem::path& log) const {
    return RunProgram({"/bin/sh", "-c", "exec wineserver -w"}, Environment(), log);
  }

  // Ends the prefix's server and its programs: the next program starts a
  // new one, with the display it is given.
  int End(const std::filesystem::path& log) const {
    return RunProgram({"/bin/sh", "-c", "exec wineserver -k"}, Environment(), log);
  }

  // What `reg query KEY` prints, or an empty text when the key is not there.
  std::string Registry(const std::string& key, const std::filesystem::path& log) const {
    const std::filesystem::path out = log.string() + ".reg";
    if (Run({"reg", "query", key}, out) != 0) return {};
    std::string text;
    if (FILE* f = std::fopen(out.c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
      std::fclose(f);
    }
    return text;
  }

  // The folder of Windows's only user in the prefix (C:\users\NAME).
  std::filesystem::path User() const {
    std::error_code ec;
    for (const auto& user : std::filesystem::directory_iterator(path_ / "drive_c" / "users", ec))
      if (user.path().filename() != "Public") return user.path();
    return {};
  }

 private:
  std::vector<std::string> Environment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!entry.starts_with("WINEPREFIX=") && !entry.starts_with("ZEVA_WINE_TEMPLATE=") &&
          !entry.starts_with("DISPLAY="))
        env.push_back(entry);
    }
    env.push_back("ZEVA_WINE_TEMPLATE=" ZEVA_WINE_TEMPLATE);
    env.push_back("WINEPREFIX=" + path_.string());
    return env;
  }

  std::filesystem::path path_;
};

}  // namespace zeva::testing
