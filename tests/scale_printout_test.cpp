// SPDX-License-Identifier: GPL-3.0-or-later
// The printout of the active scale from the scale view.
#include <gtest/gtest.h>

#include <memory>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "harness.h"
#include "printing/scale_printout.h"
#include "scales/scale_screens.h"
#include "printer/printer.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Event;

// Reads the expected job as raw bytes from the source tree, which must therefore still be there
// when the tests run.
std::string Fixture(const char* name) {
  return ReadFileBytes(std::filesystem::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / name);
}

// Limits are percentages and go to grades 1, 2, 3 and so on in list order, because GradeLimit
// counts from 1.
void SetTest(Harness& h, int total, std::initializer_list<int> limits) {
  h.z.exam.TotalPoints = static_cast<int16_t>(total);
  h.z.exam.ScaleName = "Nicht gedruckt";
  int g = 1;
  for (int l : limits) h.z.exam.GradeLimit(g++) = static_cast<int16_t>(l);
}

TEST(ScalePrintout, JobFromTheViewByteForByte) {
  struct Case {
    int total;
    std::initializer_list<int> limits;
    const char* fixture;
  };
  // 45 points: half points such as 40.5; 40 points: whole limits without a point.
  const Case cases[] = {
      {45, {90, 80, 65, 50, 30}, "scale_45_points.prn"},
      {40, {90, 80, 70, 60, 50}, "scale_40_points.prn"},
  };
  // A new Harness for each case keeps the job count at one and stops the previous total and limits
  // from carrying over.
  for (const Case& c : cases) {
    Harness h;
    SetTest(h, c.total, c.limits);
    h.Keys({0x326D});  // "m": the button "Maßstab drucken "
    EXPECT_FALSE(h.Run([&] { ScaleView(h.z); })) << c.fixture;
    EXPECT_EQ(h.dev.remaining(), 0u);
    ASSERT_EQ(h.printer->jobs().size(), 1u) << c.fixture;
    EXPECT_EQ(h.printer->jobs()[0], Fixture(c.fixture)) << c.fixture;
  }
}

// The limit is 90 % of 45 points, which is 40.5. Grade g stands at index g + 2, after three lines
// of heading.
TEST(ScalePrintout, LineOfAHalfPointLimit) {
  Harness h;
  SetTest(h, 45, {90, 80, 65, 50, 30});
  h.Keys({0x326D});
  h.Run([&] { ScaleView(h.z); });
  ASSERT_EQ(h.printer->jobs().size(), 1u);
  const std::vector<std::string> lines = SplitLines(h.printer->jobs()[0]);
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[3], "     Note 1 ab  40.5 P.");
  // The heading ends after the colon although SetTest filled in a scale name, so the name must not
  // appear here.
  EXPECT_EQ(lines[1], ui::Cp("     Der verwendete Punktemaßstab : "));
}

TEST(ScalePrintout, OnlyTheFirstButtonPrints) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    size_t jobs;
  };
  // A capital M is ignored, so its case needs the "a" that follows to leave the view, and still
  // expects no job.
  const Case cases[] = {
      {"m", {Event::Key(0x326D)}, 1},
      {"click", {Event::Down(20, 30)}, 1},
      {"a", {Event::Key(0x1E61)}, 0},
      {"click second", {Event::Down(20, 45)}, 0},
      {"M then a", {Event::Key(0x324D), Event::Key(0x1E61)}, 0},
  };
  for (const Case& c : cases) {
    Harness h;
    SetTest(h, 40, {90, 80, 70, 60, 50});
    for (const Event& e : c.events) h.dev.Push(e);
    EXPECT_FALSE(h.Run([&] { ScaleView(h.z); })) << c.name;
    EXPECT_EQ(h.printer->jobs().size(), c.jobs) << c.name;
  }
}

TEST(ScalePrintout, PrinterFailureIsDeviceFault) {
  Harness h;
  SetTest(h, 40, {90, 80, 70, 60, 50});
  // A directory takes the name of the printer's output file, so the file cannot be opened for
  // writing. It has to exist before the key starts the printing.
  std::filesystem::create_directory(h.tmp.path() / "ZEVA.PRN");
  h.z.SetPrinter(std::make_unique<printer::FilePrinter>(h.tmp.path()));
  h.Keys({0x326D});
  EXPECT_EQ(testing::ErrorOf([&] { ScaleView(h.z); }), kErrDeviceFault);
}

}  // namespace
}  // namespace zeva
