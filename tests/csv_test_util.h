// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the CSV tests: a CSV file read back with Python's csv module,
// numbers in the texts of a screen, and the built program run with a
// command line.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "every_folder.h"

namespace zeva::testing {

using CsvRows = std::vector<std::vector<std::string>>;

// The rows of a CSV file as Python's csv module reads it (";" between
// fields, UTF-8 with its byte-order mark); a read failure fails the test.
inline CsvRows ReadCsvWithPython(const std::filesystem::path& file) {
  const std::filesystem::path script = file.parent_path() / "read_csv.py";
  std::ofstream(script) << "import csv, sys\n"
                           "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                           "    for row in csv.reader(f, delimiter=';', strict=True):\n"
                           "        sys.stdout.write('\\x1f'.join(row) + '\\x1e')\n";
  const std::string command = "python3 '" + script.string() + "' '" + file.string() + "'";
  FILE* p = popen(command.c_str(), "r");
  EXPECT_NE(p, nullptr);
  std::string out;
  if (p) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << "python3 could not read " << file;
  }
  std::filesystem::remove(script);
  CsvRows rows;
  size_t start = 0;
  for (size_t end; (end = out.find('\x1e', start)) != std::string::npos; start = end + 1) {
    std::vector<std::string> row;
    const std::string line = out.substr(start, end - start);
    if (!line.empty()) {
      size_t a = 0;
      for (size_t b; (b = line.find('\x1f', a)) != std::string::npos; a = b + 1) row.push_back(line.substr(a, b - a));
      row.push_back(line.substr(a));
    }
    rows.push_back(row);
  }
  return rows;
}

// The numbers in a text as the screens write them (" 7.5", " .25").
inline std::vector<double> Numbers(const std::string& text) {
  static const std::regex number(R"(-?\d*\.?\d+)");
  std::vector<double> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    found.push_back(std::stod(it->str()));
  return found;
}

// A number of the CSV file ("7,5").
inline double CsvValue(std::string field) {
  EXPECT_EQ(field.find('.'), std::string::npos) << "a decimal point instead of a comma: " << field;
  for (char& c : field)
    if (c == ',') c = '.';
  size_t used = 0;
  const double v = std::stod(field, &used);
  EXPECT_EQ(used, field.size()) << field;
  return v;
}

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs the built zeva in dir with args, with no terminal and no display, so
// a program that tried to open its screen would fail. before runs in the
// child just before the program starts (limits, another user).
inline ProgramRun RunZevaCommand(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                 const std::function<void()>& before = {},
                                 const std::filesystem::path& binary = ZEVA_BINARY) {
  const std::filesystem::path tmp = std::filesystem::temp_directory_path();
  const std::string stem = "zeva-run-" + std::to_string(getpid());
  const std::filesystem::path outFile = tmp / (stem + ".out"), errFile = tmp / (stem + ".err");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (before) before();
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  run.out = slurp(outFile);
  run.err = slurp(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return run;
}

}  // namespace zeva::testing
