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

using testing::ErrorOf;

ExamExtras Read(std::string_view bytes, int columns = 6, int students = 27) {
  return ParseExamExtras(SplitLines(bytes), 0, columns, students);
}

TEST(ExamExtras, NothingToStoreWritesNoByte) {
  EXPECT_EQ(ExamExtrasBytes(ExamExtras{}), "");
  // Lines after a file's described part that are not the block were always
  // passed over; they still are.
  EXPECT_TRUE(Read("").Empty());
  EXPECT_TRUE(Read("\r\nirgendwas\r\n").Empty());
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
  extras.Tendency = {TendencyRule::Band::Points, 3, 20, 250};
  const std::string bytes = ExamExtrasBytes(extras);
  EXPECT_EQ(bytes, "ZEVA-Zusatzdaten 1\r\nnotensystem tendenz\r\ntendenz punkte 20 gewicht 250\r\n");
  EXPECT_EQ(Read(bytes), extras);
}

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

TEST(ExamExtras, DamagedLinesAreRunTimeErrors) {
  struct Case {
    const char* bytes;
    int code;
  } cases[] = {
      {"ZEVA-Zusatzdaten\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten x\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nfehlt\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nfehlt -3\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nfehlt 28\r\n", kErrSubscript},
      {"ZEVA-Zusatzdaten 1\r\nohne-punkte 0\r\n", kErrSubscript},
      {"ZEVA-Zusatzdaten 1\r\nmaximum 7 5\r\n", kErrSubscript},
      {"ZEVA-Zusatzdaten 1\r\nmaximum 1 12,5\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nmaximum 1 12.25\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nmaximum 1 0\r\n", kErrOverflow},
      {"ZEVA-Zusatzdaten 1\r\nmaximum 1 3276.8\r\n", kErrOverflow},
      {"ZEVA-Zusatzdaten 1\r\nmaximum 1 99999999\r\n", kErrOverflow},
      {"ZEVA-Zusatzdaten 1\r\nnotensystem halbe\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nkennung 1\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nkennung 28 9f3c0a71d2e4b856\r\n", kErrSubscript},
      {"ZEVA-Zusatzdaten 1\r\nkennung 1 9f3c0a71d2e4b85\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nkennung 1 9F3C0A71D2E4B856\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nkennung 1 9f3c0a71d2e4b85g\r\n", kErrTypeMismatch},
      {"ZEVA-Zusatzdaten 1\r\nkennung 1 0000000000000000\r\n", kErrTypeMismatch},
      // one child in two places
      {"ZEVA-Zusatzdaten 1\r\nkennung 1 9f3c0a71d2e4b856\r\nkennung 2 9f3c0a71d2e4b856\r\n", kErrTypeMismatch},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { Read(c.bytes); }), c.code) << c.bytes;
}

TEST(ExamExtras, AHalfPointMaximumIsStoredRoundedUpInItsIntegerLine) {
  const struct {
    int tenths, whole;
  } cases[] = {{5, 1}, {10, 1}, {125, 13}, {121, 13}, {130, 13}};
  for (const auto& c : cases) EXPECT_EQ(WholeMaximum(c.tenths), c.whole) << c.tenths;
}

}  // namespace
}  // namespace zeva
