// SPDX-License-Identifier: GPL-3.0-or-later
// The file system failing under the screens that write: the right run-time
// error, the old file kept, no temporary file left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "files/exam_file.h"
#include "core/results.h"
#include "harness.h"
#include "printing/scale_printout.h"
#include "printer/printer.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::Harness;

const fs::path kFixture = fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq";

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Files this process writes may not grow past a size while it lives, as on a
// full disk; the signal the kernel sends for it is ignored so write() fails.
class DiskFull {
 public:
  explicit DiskFull(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &oldAction_);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~DiskFull() {
    setrlimit(RLIMIT_FSIZE, &old_);
    sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;

 private:
  rlimit old_{};
  struct sigaction oldAction_ {};
};

const std::string kOld = "alter Inhalt\r\n";

struct Case {
  const char* name;
  const char* oldFile;  // in the folder before, nullptr for none
  bool writeProtected;  // the old file has no write permission
  bool folderGone;      // the program's folder is removed first
  std::optional<rlim_t> sizeLimit;
  bool print;  // the scale printout instead of saving the test as "alt"
  int code;
};

const Case kCases[] = {
    {"save over a write-protected file", "alt.seq", true, false, std::nullopt, false, kErrPermissionDenied},
    {"save a new file on a full disk", nullptr, false, false, 64, false, kErrDiskFull},
    {"print on a full disk", "ZEVA.PRN", false, false, kOld.size() + 10, true, kErrDeviceFault},
    {"print into a vanished folder", nullptr, false, true, std::nullopt, true, kErrDeviceFault},
};

TEST(FileSystemFaults, ScreensReportTheErrorAndKeepTheOldFile) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.z.exam = ParseExamFile(ReadFileBytes(kFixture));
    const fs::path folder = h.tmp.path() / "daten";
    fs::create_directories(folder);
    h.z.dir = folder;
    if (c.oldFile) {
      std::ofstream(folder / c.oldFile, std::ios::binary) << kOld;
      if (c.writeProtected) fs::permissions(folder / c.oldFile, fs::perms::owner_read | fs::perms::group_read);
    }
    if (c.print) h.z.SetPrinter(std::make_unique<printer::FilePrinter>(folder));
    if (c.folderGone) fs::remove_all(folder);
    if (!c.print) {
      h.Type("alt");
      h.Keys({ui::kKeyEnter});  // the name; the fault comes before "weiter"
      if (c.oldFile) h.Keys({testing::kKeyJa});  // replace it
    }
    int code = 0;
    {
      std::optional<DiskFull> full;
      if (c.sizeLimit) full.emplace(*c.sizeLimit);
      code = ErrorOf([&] {
        h.Run([&] {
          if (c.print) {
            PrintScale(h.z, Results(h.z.exam));
          } else {
            SaveTest(h.z);
          }
        });
      });
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(h.dev.remaining(), 0u) << "the name was read";
    if (c.folderGone) {
      EXPECT_FALSE(fs::exists(folder)) << "the folder is not made anew";
    } else if (c.oldFile) {
      EXPECT_EQ(ReadFileBytes(folder / c.oldFile), kOld);
      EXPECT_EQ(Entries(folder), std::vector<std::string>{c.oldFile});
    } else {
      EXPECT_EQ(Entries(folder), std::vector<std::string>{});
    }
    EXPECT_EQ(h.Row(19, 17, 9), "         ") << "no success message";
    // The program goes on: the same screen succeeds once the fault is gone.
    if (c.writeProtected) fs::permissions(folder / c.oldFile, fs::perms::owner_read | fs::perms::owner_write);
    if (c.folderGone) {
      fs::create_directories(folder);
      h.z.SetPrinter(std::make_unique<printer::FilePrinter>(folder));
    }
    if (c.print) {
      EXPECT_EQ(ErrorOf([&] { PrintScale(h.z, Results(h.z.exam)); }), 0);
      EXPECT_NE(ReadFileBytes(folder / "ZEVA.PRN").find("Note 1 ab"), std::string::npos);
    } else {
      h.Type("alt");
      h.Keys({ui::kKeyEnter});
      if (c.oldFile) h.Keys({testing::kKeyJa});
      h.Keys({ui::kKeyEnter});
      EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(h.Run([&] { SaveTest(h.z); })) << "ended by the last key"; }), 0);
      EXPECT_NE(h.Row(19, 17, 45).find("abgespeichert"), std::string::npos);
      EXPECT_EQ(ReadFileBytes(folder / "alt.seq"), ReadFileBytes(kFixture));
    }
  }
}

}  // namespace
}  // namespace zeva
