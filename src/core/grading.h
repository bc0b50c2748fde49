// SPDX-License-Identifier: GPL-3.0-or-later
// Grading systems beside the whole grades 1..6: grades with a tendency
// (1+, 1, 1-, 2+ ... 5-, 6) and Notenpunkte 0..15. Points are whole numbers
// of tenths, as they are entered, so every comparison here is exact.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/layer.h"

namespace zeva::core {

// How a test is graded: whole grades 1..6, grades with a tendency, or
// Notenpunkte 0..15.
enum class GradingSystem : uint8_t { Whole, Tendency, Points };

// The upper school's key: the least percentage for 15, 14, ..., 1 points
// (index 0 holds the limit of 15 points); below the last, 0 points.
using PointsKey = std::array<int, 15>;
inline constexpr PointsKey kStandardPointsKey = {95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 33, 27, 20};

// Why a key is no key: it must fall from 15 to 1 points, each limit below
// the one above it. "14 P. ab 95 % nicht unter 15 P. ab 90 %" for the first
// limit that does not; empty for a key that falls throughout.
std::string PointsKeyFault(const PointsKey& key);

// True when sumTenths of totalTenths is at least limit percent, decided on
// the whole, unrounded share: 100 x sum >= limit x total, in whole numbers.
bool ReachesPercent(int64_t sumTenths, int64_t totalTenths, int limit);

// Notenpunkte 0..15 for sumTenths of totalTenths under key.
int NotenpunkteFor(int64_t sumTenths, int64_t totalTenths, const PointsKey& key);

// The whole grade 1..6 that n Notenpunkte belong to: 15-13 is 1, 12-10 is
// 2, ..., 3-1 is 5, 0 is 6.
int GradeOfNotenpunkte(int n);

// The grade an average of Notenpunkte corresponds to: (17 - points) / 3,
// at best 1 and at worst 6.
double GradeForAverageNotenpunkte(double points);

// Where a grade's + and - begin inside its band of points, and what a
// tendency counts in an average. Off gives whole grades.
struct TendencyRule {
  enum class Band : uint8_t { Off, Part, Points };
  Band How = Band::Off;
  // With Part: the upper and the lower 1/PartOf of the band carry + and -.
  int PartOf = 3;
  // With Points: the upper and the lower this many tenths of the band.
  int BandTenths = 10;
  // What a + takes off and a - adds to the grade in an average, in
  // thousandths: 300 (0.3), 250 (0.25) or 333 (a third).
  int WeightThousandths = 333;

  bool operator==(const TendencyRule&) const = default;
};

// -1 for a "+", 0 for none, +1 for a "-".
struct TendencyGrade {
  int Grade = 6;
  int Tendency = 0;
  bool operator==(const TendencyGrade&) const = default;
};

// The grade with its tendency of sumTenths when the grade's band runs from
// lowTenths (reached) up to highTenths (not reached; for grade 1 the total,
// reached). Grade 6 has no tendency; a band too narrow to part keeps the
// whole grade.
TendencyGrade TendencyIn(int grade, int64_t sumTenths, int64_t lowTenths, int64_t highTenths, const TendencyRule& rule);

// "2+", "2", "2-" (the minus as the plain ASCII hyphen).
std::string TendencyText(const TendencyGrade& g);

// The rule in words (CP437-safe ASCII): "Tendenz: oberes/unteres Drittel
// der Notenstufe, Gewicht 1/3"; "Tendenz: aus" when off.
std::string TendencyRuleText(const TendencyRule& rule);

// What the grade counts in an average: 2- under a weight of 300 is 2.3.
double TendencyValue(const TendencyGrade& g, const TendencyRule& rule);

}  // namespace zeva::core
