// SPDX-License-Identifier: GPL-3.0-or-later
// The block of a test file that holds what the described lines cannot.
#include <gtest/gtest.h>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "harness.h"
#include "store/exam_extras.h"

namespace zeva {
namespace {


// The text is handed over as a block starting at index 0. The default 6 columns and 27 students
// are the bounds its numbers are checked against.
ExamExtras Read(std::string_view bytes, int columns = 6, int students = 27) {
  return ParseExamExtras(SplitLines(bytes), 0, columns, students);
}

TEST(ExamExtras, NothingToStoreWritesNoByte) {
  EXPECT_EQ(ExamExtrasBytes(ExamExtras{}), "");
  // Lines after a file's described part that are not the block were always
  // passed over; they still are.
  EXPECT_TRUE(Read("").Empty());
  EXPECT_TRUE(Read("\r\nirgendwas\r\n").Empty());
  // Without the "ZEVA-Zusatzdaten" heading even a well-formed mark line is passed over, so the
  // heading is what makes a block.
  EXPECT_TRUE(Read("fehlt 3\r\n").Empty());
}

TEST(ExamExtras, EveryKindOfValueRoundTrips) {
  ExamExtras extras;
  extras.Marks[3] = StudentMark::Absent;
  extras.Marks[27] = StudentMark::Unmarked;
  extras.Ids[1] = 0x9f3c0a71d2e4b856;
  extras.Ids[27] = 1;
  extras.MaxTenths[2] = 125;
  extras.MaxTenths[6] = 5;
  extras.System = GradingSystem::Points;
  extras.Key[14] = 25;
  const std::string bytes = ExamExtrasBytes(extras);
  EXPECT_EQ(bytes,
            "ZEVA-Zusatzdaten 1\r\n"
            "fehlt 3\r\n"
            "ohne-punkte 27\r\n"
            "kennung 1 9f3c0a71d2e4b856\r\n"
            "kennung 27 0000000000000001\r\n"
            "maximum 2 12.5\r\n"
            "maximum 6 0.5\r\n"
            "notensystem punkte\r\n"
            "notenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 33 27 25\r\n");
  EXPECT_EQ(Read(bytes), extras);
}

TEST(ExamExtras, ATendencyTestKeepsItsRule) {
  ExamExtras extras;
  extras.System = GradingSystem::Tendency;
  // The written line carries the band, the 20 and the 250; the 3 does not appear in it.
  extras.Tendency = {TendencyRule::Band::Points, 3, 20, 250};
  const std::string bytes = ExamExtrasBytes(extras);
  EXPECT_EQ(bytes, "ZEVA-Zusatzdaten 1\r\nnotensystem tendenz\r\ntendenz punkte 20 gewicht 250\r\n");
  EXPECT_EQ(Read(bytes), extras);
}

// A higher number in the heading is accepted, yet the block is written back with 1. The unknown
// line moves behind the known ones.
TEST(ExamExtras, LinesOfALaterVersionAreKeptAndWrittenBack) {
  const ExamExtras extras = Read(
      "ZEVA-Zusatzdaten 3\r\n"
      "fehlt 1\r\n"
      "bemerkung 1 sehr sauber\r\n"
      "notensystem tendenz\r\n");
  EXPECT_EQ(extras.Marks.at(1), StudentMark::Absent);
  EXPECT_EQ(extras.System, GradingSystem::Tendency);
  ASSERT_EQ(extras.Unknown.size(), 1u);
  EXPECT_EQ(ExamExtrasBytes(extras),
            "ZEVA-Zusatzdaten 1\r\nfehlt 1\r\nnotensystem tendenz\r\nbemerkung 1 sehr sauber\r\n");
}

// The subject is the rest of its line, blanks inside kept, at most the 20
// characters the form takes.
TEST(ExamExtras, TheSubjectIsTheRestOfItsLine) {
  const struct {
    const char* line;
    const char* subject;
    const char* written;  // "" for no block
  } cases[] = {
      {"fach Physik", "Physik", "fach Physik"},
      {"fach   Sport und Spiel", "Sport und Spiel", "fach Sport und Spiel"},
      {"\tfach\tKunst", "Kunst", "fach Kunst"},
      {"fach Naturwissenschaften und Technik", "Naturwissenschaften ", "fach Naturwissenschaften "},
      {"fach", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const ExamExtras extras = Read(std::string("ZEVA-Zusatzdaten 1\r\n") + c.line + "\r\n");
    EXPECT_EQ(extras.Subject, c.subject);
    EXPECT_TRUE(extras.Unknown.empty());
    EXPECT_EQ(ExamExtrasBytes(extras), *c.written ? std::string("ZEVA-Zusatzdaten 1\r\n") + c.written + "\r\n" : "");
  }
}

// A line that is not understood is set aside and said with its line; the
// lines after it are read as if it were not there, and a save leaves it out.
TEST(ExamExtras, ADamagedLineIsSetAsideAndSaid) {
  const char* damaged[] = {
      "fehlt",          "fehlt -3",           "fehlt 28",           "ohne-punkte 0",
      "maximum 7 5",    "maximum 1 12,5",     "maximum 1 12.25",    "maximum 1 0",
      "maximum 1 3276.8", "maximum 1 99999999", "notensystem halbe", "notenpunkte 1 2 3",
      "tendenz anteil 11 gewicht 333", "kennung 1", "kennung 28 9f3c0a71d2e4b856", "kennung 1 9f3c0a71d2e4b85",
      "kennung 1 9F3C0A71D2E4B856", "kennung 1 9f3c0a71d2e4b85g", "kennung 1 0000000000000000",
  };
  for (const char* line : damaged) {
    SCOPED_TRACE(line);
    std::vector<FileNote> notes;
    const ExamExtras extras = ParseExamExtras(
        SplitLines(std::string("ZEVA-Zusatzdaten 1\r\n") + line + "\r\nfehlt 2\r\nnotensystem tendenz\r\n"), 0, 6,
        27, &notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].line, 2);
    EXPECT_EQ(notes[0].quote, line);
    EXPECT_TRUE(notes[0].setAside);
    EXPECT_EQ(extras.Marks, (std::map<int, StudentMark>{{2, StudentMark::Absent}}));
    EXPECT_TRUE(extras.MaxTenths.empty());
    EXPECT_EQ(extras.System, GradingSystem::Tendency);
    EXPECT_EQ(ExamExtrasBytes(extras), "ZEVA-Zusatzdaten 1\r\nfehlt 2\r\nnotensystem tendenz\r\n");
  }
  // One child in two places: the second identity is set aside.
  std::vector<FileNote> notes;
  const ExamExtras extras = ParseExamExtras(
      SplitLines("ZEVA-Zusatzdaten 1\r\nkennung 1 9f3c0a71d2e4b856\r\nkennung 2 9f3c0a71d2e4b856\r\n"), 0, 6, 27,
      &notes);
  EXPECT_EQ(extras.Ids.size(), 1u);
  EXPECT_TRUE(extras.Ids.contains(1));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].line, 3);
}

// What is passed over or kept is said too: lines without the marker, a
// marker without a version, a later version, a word this version does not
// know. Only the first two are left out of the test.
TEST(ExamExtras, WhatIsNotReadOrOnlyKeptIsSaid) {
  struct Case {
    const char* bytes;
    std::vector<std::pair<int, bool>> notes;  // line, set aside
    size_t marks;
  } cases[] = {
      {"fehlt 1\r\nfehlt 2\r\n", {{1, true}}, 0},
      {"\r\nirgendwas\r\n", {{2, true}}, 0},
      {"ZEVA-Zusatzdaten\r\nfehlt 1\r\n", {{1, true}}, 0},
      {"ZEVA-Zusatzdaten x\r\nfehlt 1\r\n", {{1, true}}, 0},
      {"ZEVA-Zusatzdaten 2\r\nfehlt 1\r\n", {{1, false}}, 1},
      {"ZEVA-Zusatzdaten 1\r\nfehlt 1\r\nbemerkung 1 gut\r\n", {{3, false}}, 1},
      {"ZEVA-Zusatzdaten 1\r\nfehlt 1\r\n", {}, 1},
      {"\r\n \r\n", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<FileNote> notes;
    const ExamExtras extras = ParseExamExtras(SplitLines(c.bytes), 0, 6, 27, &notes);
    std::vector<std::pair<int, bool>> got;
    for (const FileNote& n : notes) got.emplace_back(n.line, n.setAside);
    EXPECT_EQ(got, c.notes);
    EXPECT_EQ(extras.Marks.size(), c.marks);
  }
}

// Any fraction rounds up, not just a half: 121 tenths give 13 as 125 do. Half a point gives 1,
// which keeps the integer line from holding a 0, an error on opening.
TEST(ExamExtras, AHalfPointMaximumIsStoredRoundedUpInItsIntegerLine) {
  const struct {
    int tenths, whole;
  } cases[] = {{5, 1}, {10, 1}, {125, 13}, {121, 13}, {130, 13}};
  for (const auto& c : cases) EXPECT_EQ(WholeMaximum(c.tenths), c.whole) << c.tenths;
}

}  // namespace
}  // namespace zeva
