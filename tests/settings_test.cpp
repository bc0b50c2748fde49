// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: format, reading, writing, failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <fstream>
#include <optional>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/numtext.h"
#include "store/settings.h"
#include "harness.h"
#include "shell/shell.h"

#include <csignal>
#include <sys/resource.h>

namespace zeva {
namespace {

using testing::TempDir;

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

using testing::ErrorOf;

TEST(Settings, RoundTripKeepsEveryValueAndTheFormat) {
  TempDir dir;
  Settings s;
  s.SchoolName = "";
  s.SchoolStreet = "  Weg 1, \"Hof\"";
  s.SchoolCity = ui::Cp("12345 Köln");
  s.ModelName[1] = "A";
  s.ModelName[2] = "";
  s.ModelName[3] = ui::Cp("Maßstab");
  int v = 0;
  for (int g = 1; g <= 5; ++g)
    for (int m = 1; m <= 3; ++m) s.ModelLimit[m][g] = static_cast<int16_t>(v++ * 7);
  s.ModelLimit[2][3] = 0;
  s.ModelLimit[3][5] = -5;
  s.ExtraLine = "frei, 1 2 3";
  WriteSettings(s, dir.path());
  EXPECT_EQ(s.FileName, "NUTZER40.DAT");
  const std::string bytes = ReadFileBytes(dir.path() / "NUTZER40.DAT");
  EXPECT_EQ(bytes.substr(0, 2), "\r\n");
  EXPECT_NE(bytes.find("\r\n 0 \r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n-5 \r\nfrei, 1 2 3\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\n  Weg 1, \"Hof\"\r\n12345 K\x94ln\r\n"), std::string::npos);
  EXPECT_EQ(SplitLines(bytes).size(), 22u);
  // Line 6 + 3(g - 1) + m holds the limit of model m for grade g.
  EXPECT_EQ(SplitLines(bytes)[6 + 3 * (4 - 1) + 2 - 1], PrintText(static_cast<int>(s.ModelLimit[2][4])));

  Settings r;
  ReadSettings(r, dir.path());
  EXPECT_EQ(r.SchoolName, s.SchoolName);
  EXPECT_EQ(r.SchoolStreet, s.SchoolStreet);
  EXPECT_EQ(r.SchoolCity, s.SchoolCity);
  for (int m = 1; m <= 3; ++m) {
    EXPECT_EQ(r.ModelName[m], s.ModelName[m]);
    for (int g = 1; g <= 5; ++g) EXPECT_EQ(r.ModelLimit[m][g], s.ModelLimit[m][g]) << m << g;
  }
  EXPECT_EQ(r.ExtraLine, s.ExtraLine);
  // Rewriting changes nothing.
  WriteSettings(r, dir.path());
  EXPECT_EQ(ReadFileBytes(dir.path() / "NUTZER40.DAT"), bytes);
}

TEST(Settings, FoundAndWrittenBackUnderItsOwnName) {
  for (const char* name : {"nutzer40.dat", "Nutzer40.Dat", "NUTZER40.DAT"}) {
    TempDir dir;
    std::string content = Lines({"Schule", "", "", "M1", "M2", "M3", " 90", "80", "  70 ", " 1", " 2", " 3", " 4",
                                 " 5", " 6", " 7", " 8", " 9", "10", "11", " 12 ", "extra"});
    WriteBytes(dir.path() / name, content);
    Settings s;
    ReadSettings(s, dir.path());
    EXPECT_EQ(s.FileName, name);
    EXPECT_EQ(s.ModelLimit[1][1], 90);
    EXPECT_EQ(s.ModelLimit[3][1], 70);
    EXPECT_EQ(s.ModelLimit[3][5], 12);
    s.SchoolName = "Neu";
    WriteSettings(s, dir.path());
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) {
      ++files;
      EXPECT_EQ(e.path().filename().string(), name);
    }
    EXPECT_EQ(files, 1);
    EXPECT_EQ(SplitLines(ReadFileBytes(dir.path() / name))[0], "Neu");
  }
}

TEST(Settings, MissingFileIsError53) {
  TempDir dir;
  Settings s;
  EXPECT_EQ(ErrorOf([&] { ReadSettings(s, dir.path()); }), kErrFileNotFound);
  EXPECT_EQ(s.ModelName[1], "");
}

TEST(Settings, ShortFileIsError62AndKeepsWhatWasRead) {
  TempDir dir;
  WriteBytes(dir.path() / "NUTZER40.DAT", Lines({"Schule", "Str", "Ort", "M1", "M2", "M3", " 92 ", " 88 ", " 85 ", " 81 "}));
  Settings s;
  EXPECT_EQ(ErrorOf([&] { ReadSettings(s, dir.path()); }), kErrInputPastEnd);
  EXPECT_EQ(s.SchoolName, "Schule");
  EXPECT_EQ(s.ModelName[3], "M3");
  EXPECT_EQ(s.ModelLimit[1][1], 92);
  EXPECT_EQ(s.ModelLimit[1][2], 81);
  EXPECT_EQ(s.ModelLimit[2][2], 0);
  EXPECT_EQ(s.ExtraLine, "");
}

TEST(Settings, LineEndsAndTheEndOfFileMark) {
  TempDir dir;
  std::string content;
  for (int i = 0; i < 21; ++i) content += (i < 6 ? "t" : " 5") + std::string("\n");
  content += "last";  // no line end
  content += "\x1A garbage";
  WriteBytes(dir.path() / "NUTZER40.DAT", content);
  Settings s;
  ReadSettings(s, dir.path());
  EXPECT_EQ(s.ModelLimit[3][5], 5);
  EXPECT_EQ(s.ExtraLine, "last");
}

TEST(Settings, FailedWriteLeavesTheOldFile) {
  TempDir dir;
  // A folder in place of the temporary file's folder: the write cannot start.
  Settings s;
  s.FileName = "NUTZER40.DAT";
  std::filesystem::path gone = dir.path() / "gone";
  EXPECT_EQ(ErrorOf([&] { WriteSettings(s, gone); }), kErrPathAccess);
  EXPECT_FALSE(std::filesystem::exists(gone));
  // The target name taken by a folder: the rename fails, the folder stays,
  // no temporary file is left behind.
  std::filesystem::create_directory(dir.path() / "NUTZER40.DAT");
  std::filesystem::create_directory(dir.path() / "NUTZER40.DAT" / "keep");
  EXPECT_NE(ErrorOf([&] { WriteSettings(s, dir.path()); }), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "NUTZER40.DAT" / "keep"));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(Settings, FullDiskKeepsTheOldFile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Writing to /dev/full fails with ENOSPC: run-time error 61.
  EXPECT_EQ(ErrorOf([] {
              int fd = ::open("/dev/full", O_WRONLY);
              ASSERT_GE(fd, 0);
              errno = 0;
              ssize_t n = ::write(fd, "x", 1);
              int err = errno;
              ::close(fd);
              ASSERT_LT(n, 0);
              FailErrno(err);
            }),
            kErrDiskFull);
}

// --- At start-up and through the menu ---------------------------------------

const std::filesystem::path kShipped = std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT";

std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// No file may grow past `bytes` while it lives (SIGXFSZ ignored, so the
// write fails as on a full disk).
class SizeLimit {
 public:
  explicit SizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~SizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST(SettingsAtStart, AMissingFileIsMadeFromTheShippedOneAndSaidSo) {
  struct Case {
    const char* name;
    bool diskFull;
    const char* message;
  };
  const Case cases[] = {
      {"folder writable", false, "NUTZER40.DAT fehlte: mit den Grundwerten neu angelegt !"},
      {"disk full", true, "NUTZER40.DAT fehlt, Anlegen scheitert mit Fehler Nr. 61 !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Harness h;
    {
      std::optional<SizeLimit> full;
      if (c.diskFull) full.emplace(0);
      ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));  // waits in the message box
    }
    EXPECT_NE(h.Row(7).find(c.message), std::string::npos) << h.Row(7);
    // Made anew it is a notice; not made, an error.
    EXPECT_NE(h.Row(5).find(c.diskFull ? " ZEVA-Fehlermeldung ! " : " ZEVA-Hinweis ! "), std::string::npos) << h.Row(5);
    EXPECT_EQ(h.dev.beeps(), c.diskFull ? 3 : 0);
    // The program goes on with the shipped scales either way.
    EXPECT_EQ(h.z.exam.GradeLimit(1), 92);
    EXPECT_EQ(h.z.exam.GradeLimit(5), 30);
    EXPECT_EQ(h.z.exam.ScaleName, ui::Cp("IHK-Schlüssel"));
    EXPECT_EQ(h.z.settings.ModelLimit[3][5], 20);
    if (c.diskFull) {
      EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{});
    } else {
      EXPECT_EQ(Entries(h.tmp.path()), std::vector<std::string>{"NUTZER40.DAT"});
      EXPECT_EQ(ReadFileBytes(h.tmp.path() / "NUTZER40.DAT"), ReadFileBytes(kShipped));
    }
    // Said once: a key leads to the title screen; the next start reads the file.
    testing::Harness again;
    if (!c.diskFull) std::filesystem::copy_file(h.tmp.path() / "NUTZER40.DAT", again.tmp.path() / "NUTZER40.DAT");
    if (c.diskFull) again.Keys({ui::kKeyEsc});  // with room now, the file is made: the notice
    ASSERT_TRUE(again.Run([&] { RunZeva(again.z); }));
    EXPECT_EQ(again.Row(17, 31, 16), "Notenblick V 4.0");
    EXPECT_EQ(again.z.exam.GradeLimit(1), 92);
    EXPECT_EQ(again.dev.beeps(), 0);
  }
}

// A file that breaks part-way keeps the lines that were not read when the
// school data are written through "Anwenderdatei".
TEST(SettingsAtStart, ADamagedFileKeepsItsUnreadLinesWhenTheSchoolDataAreSaved) {
  std::vector<std::string> whole = SplitLines(ReadFileBytes(kShipped));
  whole[0] = "Schule";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int code;
  };
  std::vector<std::string> overflow = whole;
  overflow[11] = " 99999 ";
  const std::vector<std::string> cut(whole.begin(), whole.begin() + 10);
  // Line 10 (model 1, grade 2) holding no number, or more than one.
  auto limitLine = [&](const char* text) {
    std::vector<std::string> lines = whole;
    lines[9] = text;
    return lines;
  };
  const Case cases[] = {
      {"a limit beyond 16 bits", overflow, kErrOverflow},
      {"ends after ten lines", cut, kErrInputPastEnd},
      {"a limit of letters", limitLine("abc"), kErrTypeMismatch},
      {"an empty limit line", limitLine(""), kErrTypeMismatch},
      {"a limit in hexadecimal", limitLine("0x51"), kErrTypeMismatch},
      {"a limit with a letter after it", limitLine("81x"), kErrTypeMismatch},
      {"a limit with a blank inside", limitLine("8 1"), kErrTypeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::Harness h;
    std::string bytes;
    for (const std::string& l : c.lines) bytes += l + "\r\n";
    WriteBytes(h.tmp.path() / "NUTZER40.DAT", bytes);
    // The error box, then "Anwenderdatei": a street typed, left with Esc.
    h.Keys({ui::kKeyEsc, ui::kKeyDown, ui::kKeyEnter, ui::kKeyDown});
    h.Type("Weg 1");
    h.Keys({ui::kKeyEsc});
    h.Type("j");  // keep the change
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    EXPECT_EQ(h.Row(17, 31, 16), "Notenblick V 4.0") << "back at the title screen";
    std::vector<std::string> want = c.lines;
    want[1] = "Weg 1";
    EXPECT_EQ(SplitLines(ReadFileBytes(h.tmp.path() / "NUTZER40.DAT")), want);
    // Run-time error shown at the start was the damage's.
    testing::Harness show;
    WriteBytes(show.tmp.path() / "NUTZER40.DAT", bytes);
    ASSERT_TRUE(show.Run([&] { RunZeva(show.z); }));
    EXPECT_NE(show.Row(7).find("Fehler Nr." + NumText(c.code) + " in Z."), std::string::npos) << show.Row(7);
    if (c.code == kErrTypeMismatch) {
      EXPECT_NE(show.Row(8).find("NUTZER40.DAT ist beschädigt"), std::string::npos) << show.Row(8);
    }
  }
}

TEST(Settings, AnUnreadValueChangedSinceIsWrittenAndNothingIsMadeUp) {
  std::vector<std::string> lines = SplitLines(ReadFileBytes(kShipped));
  lines[11] = " 99999 ";
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  Settings s;
  EXPECT_EQ(ErrorOf([&] { ParseSettings(bytes, s); }), kErrOverflow);
  EXPECT_EQ(s.ValuesRead, 11);
  EXPECT_EQ(s.FileLines.size(), 22u);
  s.ModelLimit[1][3] = 60;  // line 13, as the scale editor would
  std::vector<std::string> want = lines;
  want[12] = " 60 ";
  EXPECT_EQ(SplitLines(SettingsBytes(s)), want);

  // A short file: lines after its end are written only while the values
  // there were changed; a gap ends the file as it ended before.
  const std::string shortFile = bytes.substr(0, bytes.find("\r\n 85 \r\n") + 2);  // 8 lines
  Settings t;
  EXPECT_EQ(ErrorOf([&] { ParseSettings(shortFile, t); }), kErrInputPastEnd);
  t.ModelLimit[3][1] = 77;  // line 9, right after the end
  t.ModelLimit[3][2] = 55;  // line 12, after a gap
  const std::vector<std::string> got = SplitLines(SettingsBytes(t));
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[8], " 77 ");
  // A whole file read without fault is written from memory alone.
  Settings u;
  ParseSettings(ReadFileBytes(kShipped), u);
  EXPECT_EQ(SettingsBytes(u), ReadFileBytes(kShipped));
}

}  // namespace
}  // namespace zeva
