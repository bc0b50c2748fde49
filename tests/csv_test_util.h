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
#include "run_program.h"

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
  FILE* p = popen(Bounded(command).c_str(), "r");
  EXPECT_NE(p, nullptr);
  std::string out;
  if (p) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    if (!HungAtLimit(status, command)) {
      EXPECT_EQ(status, 0) << "python3 could not read " << file;
    }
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

// One cell of a spreadsheet that opened a CSV file: its kind ("text",
// "number", "date", "formula") and what it shows (a number with a point).
struct SheetCell {
  std::string kind, value;
  bool operator==(const SheetCell&) const = default;
  friend void PrintTo(const SheetCell& c, std::ostream* os) { *os << c.kind << " " << c.value; }
};
using SheetRows = std::vector<std::vector<SheetCell>>;

inline std::string RunForOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(Bounded(command).c_str(), "r");
  EXPECT_NE(p, nullptr);
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  if (!HungAtLimit(status, command)) {
    EXPECT_EQ(status, 0) << command << "\n" << out;
  }
  return out;
}

// "kind\x1fvalue" cells joined by \x1e, rows by \n, as the scripts below print them.
inline SheetRows ParseSheet(const std::string& out) {
  SheetRows rows;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::vector<SheetCell> row;
    const std::string line = out.substr(start, end - start);
    size_t a = 0;
    while (a < line.size()) {
      size_t b = line.find('\x1e', a);
      if (b == std::string::npos) b = line.size();
      const std::string cell = line.substr(a, b - a);
      const size_t sep = cell.find('\x1f');
      row.push_back({cell.substr(0, sep), sep == std::string::npos ? "" : cell.substr(sep + 1)});
      a = b + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

// The CSV file as LibreOffice Calc opens it with the German settings
// (";", UTF-8, German locale), read back from the spreadsheet Calc saves:
// every cell with the type Calc gave it. Calc runs with a profile of its own,
// so that it neither meets a Calc of the user nor one of another test.
inline SheetRows OpenInCalc(const std::filesystem::path& file) {
  const std::filesystem::path dir = file.parent_path();
  const std::string profile = "file://" + (dir / "calc-profile").string();
  RunForOutput("soffice -env:UserInstallation='" + profile +
               "' --headless --infilter='Text - txt - csv (StarCalc):59,34,76,1,,1031' --convert-to fods --outdir '" +
               dir.string() + "' '" + file.string() + "' 2>&1");
  const std::filesystem::path fods = dir / (file.stem().string() + ".fods");
  const std::filesystem::path script = dir / "read_fods.py";
  std::ofstream(script) <<
      "import sys, xml.etree.ElementTree as ET\n"
      "T = '{urn:oasis:names:tc:opendocument:xmlns:table:1.0}'\n"
      "O = '{urn:oasis:names:tc:opendocument:xmlns:office:1.0}'\n"
      "X = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'\n"
      "sheet = ET.parse(sys.argv[1]).getroot().find('.//' + T + 'table')\n"
      "for row in sheet.iter(T + 'table-row'):\n"
      "    cells = []\n"
      "    for c in row.findall(T + 'table-cell'):\n"
      "        kind = c.get(O + 'value-type')\n"
      "        shown = ''.join(''.join(p.itertext()) for p in c.findall(X + 'p'))\n"
      "        if kind == 'float': cell = 'number\\x1f' + c.get(O + 'value')\n"
      "        elif kind == 'date': cell = 'date\\x1f' + c.get(O + 'date-value')\n"
      "        elif kind == 'string': cell = 'text\\x1f' + (c.get(O + 'string-value') or shown)\n"
      "        elif kind is None: cell = 'empty\\x1f'\n"
      "        else: cell = kind + '\\x1f' + shown\n"
      "        cells += [cell] * int(c.get(T + 'number-columns-repeated', '1'))\n"
      "    while cells and cells[-1] == 'empty\\x1f': cells.pop()\n"
      "    sys.stdout.write('\\x1e'.join(cells) + '\\n')\n";
  const SheetRows rows = ParseSheet(RunForOutput("python3 '" + script.string() + "' '" + fods.string() + "'"));
  std::filesystem::remove(script);
  return rows;
}

// The CSV file as a spreadsheet opens it that reads CSV as Excel does in a
// German locale: quotation marks only hold a field together (a quoted "2-"
// is still the number -2), a field that starts with "=" is a formula (here
// only a formula of one text is understood), a leading apostrophe stays a
// character of the text, and whatever reads as a number in German (a comma
// for the decimal, dots between thousands, a sign before or after, a
// percent, an exponent) or as a date is one.
inline SheetRows OpenAsExcelDoes(const std::filesystem::path& file) {
  const std::filesystem::path script = file.parent_path() / "excel_csv.py";
  std::ofstream(script) <<
      "import csv, re, sys\n"
      "number = re.compile(r'^\\s*([+-]?)\\s*((?:\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,\\d*)?|,\\d+)([eE][+-]?\\d+)?\\s*(%?)\\s*([+-]?)\\s*$')\n"
      "date = re.compile(r'^\\s*\\d{1,2}[./-]\\d{1,2}(?:[./-]\\d{2,4})?\\s*$')\n"
      "text_formula = re.compile(r'^=\"((?:[^\"]|\"\")*)\"$')\n"
      "def cell(f):\n"
      "    if f == '': return 'empty\\x1f'\n"
      "    if f.startswith('='):\n"
      "        m = text_formula.match(f)\n"
      "        return 'text\\x1f' + m.group(1).replace('\"\"', '\"') if m else 'formula\\x1f' + f\n"
      "    m = number.match(f)\n"
      "    if m and not (m.group(1) and m.group(5)):\n"
      "        v = float(m.group(2).replace('.', '').replace(',', '.') + (m.group(3) or ''))\n"
      "        if '-' in (m.group(1), m.group(5)): v = -v\n"
      "        if m.group(4): v /= 100\n"
      "        return 'number\\x1f' + repr(v).removesuffix('.0')\n"
      "    if date.match(f): return 'date\\x1f' + f.strip()\n"
      "    return 'text\\x1f' + f\n"
      "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
      "    for row in csv.reader(f, delimiter=';', strict=True):\n"
      "        cells = [cell(x) for x in row]\n"
      "        while cells and cells[-1] == 'empty\\x1f': cells.pop()\n"
      "        sys.stdout.write('\\x1e'.join(cells) + '\\n')\n";
  const SheetRows rows = ParseSheet(RunForOutput("python3 '" + script.string() + "' '" + file.string() + "'"));
  std::filesystem::remove(script);
  return rows;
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
  const int status = WaitForChild(pid, binary.string() + " in " + dir.string());
  run.status = status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
