// SPDX-License-Identifier: GPL-3.0-or-later
// The printer: every printout is one job of CP437 bytes, sent whole.
#pragma once

#include <filesystem>
#include "printer/layer.h"
#include "base/source_location.h"
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeva::printer {

inline constexpr const char* kPrinterFileName = "ZEVA.PRN";

// What a job is called: the printout ("Auswertung") and the test it is of,
// both CP437. Printers that file or queue jobs name them after it.
struct JobTitle {
  std::string printout;
  std::string test;
  // A printout that names no pupil (the approval sheet) is written without
  // the question that encryption asks before a file.
  bool pupilsData = true;
};

// A text of the user's data (a name, the school's address) as a printout
// may carry it: every control byte (0x00-0x1F, 0x7F) is a "?", so that what
// a test file or the settings hold never reaches a printer, a print queue or
// a file as a command, and the teacher still sees that something odd was
// there. The CP437 letters above 0x7F stay.
std::string Printable(std::string_view text);

// A printout's bytes as it builds them: lines ended by CR LF, and the odd
// control character (tab, form feed) where the printout has one. Text from
// the user's data goes in through Printable.
class PrintJob {
 public:
  PrintJob() = default;
  explicit PrintJob(JobTitle title) : title_(std::move(title)) {}

  // text and CR LF; an empty line is CR LF alone.
  void Line(std::string_view text = {}) {
    bytes_.append(text);
    bytes_.append("\r\n");
  }
  // Bytes without a line ending (a tab within a line, a form feed).
  void Append(std::string_view text) { bytes_.append(text); }
  const std::string& bytes() const { return bytes_; }
  const JobTitle& title() const { return title_; }

 private:
  JobTitle title_;
  std::string bytes_;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends one job. A printer that fails is run-time error 25, reported at
  // the caller's line; nothing of the job is left half-printed.
  virtual void Print(std::string_view job, SourceLocation where = SourceLocation::current()) = 0;
  // A printout with its title. Afterwards TakeNote says where it went.
  // A printer that writes a file in the folder asks first while the pupils'
  // data are encrypted (base/vault.h): as it is, encrypted, or not at all.
  void Print(const PrintJob& job, SourceLocation where = SourceLocation::current()) {
    note_.clear();
    note_ = SendAsked(job, where);
  }
  // The line that tells the user where the last printout went (CP437), once;
  // empty when nothing was printed since or the printer has nothing to say.
  std::string TakeNote() { return std::exchange(note_, {}); }

 protected:
  // Sends a titled job; returns the line for TakeNote.
  virtual std::string Send(std::string_view job, const JobTitle&, SourceLocation where) {
    Print(job, where);
    return Destination();
  }
  // The line for TakeNote after a job went out.
  virtual std::string Destination() const { return {}; }
  // Whether the printouts become a file in the folder (ZEVA.PRN, a PDF), not
  // paper.
  virtual bool WritesAFile() const { return false; }
  // Sends a titled job as an encrypted file (NAME.age); the line for TakeNote.
  virtual std::string SendEncrypted(std::string_view job, const JobTitle& title, SourceLocation where);

 private:
  std::string SendAsked(const PrintJob& job, SourceLocation where);
  std::string note_;
};

// Appends each job to ZEVA.PRN in a folder, in one write, flushed to the disk.
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::filesystem::path folder) : path_(std::move(folder) / kPrinterFileName) {}
  using Printer::Print;
  void Print(std::string_view job, SourceLocation where = SourceLocation::current()) override;
  const std::filesystem::path& path() const { return path_; }

 protected:
  std::string Destination() const override { return "Angeh\x84ngt an " + path_.filename().string(); }
  bool WritesAFile() const override { return true; }
  // Appended to ZEVA.PRN.age: what it holds is decrypted in memory, the job
  // added, and the whole written anew.
  std::string SendEncrypted(std::string_view job, const JobTitle& title, SourceLocation where) override;

 private:
  std::filesystem::path path_;
};

// Keeps the jobs in memory, for tests.
class MemoryPrinter : public Printer {
 public:
  using Printer::Print;
  void Print(std::string_view job, SourceLocation = SourceLocation::current()) override {
    jobs_.emplace_back(job);
  }
  const std::vector<std::string>& jobs() const { return jobs_; }
  // All jobs one after the other, as they would stand in ZEVA.PRN.
  std::string All() const {
    std::string all;
    for (const std::string& j : jobs_) all += j;
    return all;
  }

 private:
  std::vector<std::string> jobs_;
};

}  // namespace zeva::printer
