// SPDX-License-Identifier: GPL-3.0-or-later
// The block of the settings file that holds the points model and the
// tendency rule.
#include <gtest/gtest.h>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "harness.h"
#include "store/settings.h"
#include "store/settings_extras.h"
#include "store/shipped_settings.h"

namespace zeva {
namespace {

using testing::ErrorOf;

SettingsExtras Read(std::string_view bytes) { return ParseSettingsExtras(SplitLines(bytes), 0); }

TEST(SettingsExtras, TheShippedValuesWriteNoByte) {
  EXPECT_EQ(SettingsExtrasBytes(SettingsExtras{}), "");
  EXPECT_TRUE(Read("").Empty());
  EXPECT_TRUE(Read("eine weitere Zeile\r\n").Empty());
}

TEST(SettingsExtras, AnEditedModelAndARuleRoundTrip) {
  SettingsExtras extras;
  extras.PointsModelName = " Abitur NRW";
  extras.PointsLimits[12] = 34;
  extras.Tendency = TendencyRule{TendencyRule::Band::Points, 3, 20, 250};
  const std::string bytes = SettingsExtrasBytes(extras);
  EXPECT_EQ(bytes,
            "ZEVA-Zusatzdaten 1\r\n"
            "notenpunkte-name  Abitur NRW\r\n"
            "notenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 34 27 20\r\n"
            "tendenz punkte 20 gewicht 250\r\n");
  EXPECT_EQ(Read(bytes), extras);

  const SettingsExtras thirds = Read("ZEVA-Zusatzdaten 1\r\ntendenz anteil 3 gewicht 333\r\nspaeter 1\r\n");
  EXPECT_EQ(thirds.Tendency.How, TendencyRule::Band::Part);
  EXPECT_EQ(thirds.Tendency.PartOf, 3);
  EXPECT_EQ(thirds.Unknown, std::vector<std::string>{"spaeter 1"});
  EXPECT_EQ(Read(SettingsExtrasBytes(thirds)), thirds);
}

TEST(SettingsExtras, DamagedLinesAreRunTimeErrors) {
  const struct {
    const char* line;
    int code;
  } cases[] = {
      {"notenpunkte 95 90", kErrSubscript},
      {"notenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 33 27 x", kErrTypeMismatch},
      {"notenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 33 27 1000", kErrOverflow},
      // A key must fall from 15 to 1 points.
      {"notenpunkte 20 27 33 40 45 50 55 60 65 70 75 80 85 90 95", kErrTypeMismatch},
      {"notenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 33 33 20", kErrTypeMismatch},
      {"notenpunkte 95 90 85 80 75 70 65 60 55 50 45 40 33 20 27", kErrTypeMismatch},
      {"tendenz anteil 3", kErrTypeMismatch},
      {"tendenz anteil 1 gewicht 333", kErrSubscript},
      {"tendenz halb 3 gewicht 333", kErrTypeMismatch},
      {"tendenz punkte 0 gewicht 333", kErrOverflow},
      {"tendenz punkte 20 gewicht 200", kErrOverflow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { Read(std::string("ZEVA-Zusatzdaten 1\r\n") + c.line + "\r\n"); }), c.code) << c.line;
}

}  // namespace
}  // namespace zeva

namespace zeva {
namespace {

// A damaged block after the 22 lines is reported when the file is read, and
// its lines go back into the file as they were when other values change.
TEST(SettingsExtras, ADamagedBlockIsReportedAndKept) {
  const std::string lines(ShippedSettingsBytes());
  const std::string block = "ZEVA-Zusatzdaten 1\r\ntendenz anteil 99 gewicht 333\r\nnotiz bleibt\r\n";
  Settings s;
  try {
    ParseSettings(lines + block, s);
    ADD_FAILURE() << "the damaged block was taken";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), kErrSubscript);
  }
  EXPECT_EQ(s.ValuesRead, kSettingsValues);
  s.SchoolName = "Gesamtschule Nord";
  const std::string written = SettingsBytes(s);
  ASSERT_GE(written.size(), block.size());
  EXPECT_EQ(written.substr(written.size() - block.size()), block);
  // A rule set anew replaces the damaged block.
  s.Extras.Tendency = {TendencyRule::Band::Part, 3, 10, 300};
  EXPECT_EQ(SettingsBytes(s).find("anteil 99"), std::string::npos);
}

}  // namespace
}  // namespace zeva
