// SPDX-License-Identifier: GPL-3.0-or-later
// Checked arrays report a bad index at the line that used it.
#include <gtest/gtest.h>

#include "every_folder.h"
#include "base/bounded.h"
#include "base/error.h"

namespace zeva {
namespace {

TEST(Bounded, BadIndexIsError9AtTheFailingLine) {
  Bounded<Bounded<int, 0, 20>, 0, 40> points;
  points[40][20] = 7;
  EXPECT_EQ(points[40][20], 7);
  for (int bad : {-1, 41}) {
    int line = 0;
    try {
      line = __LINE__ + 1;
      points[bad][0] = 1;
      ADD_FAILURE() << "no error for " << bad;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), kErrSubscript);
      EXPECT_EQ(e.location(), line);
    }
  }
  int line = 0;
  try {
    line = __LINE__ + 1;
    points[0][21] = 1;
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.location(), line);
  }
}

}  // namespace
}  // namespace zeva
