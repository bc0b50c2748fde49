// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/grading.h"

#include "base/error.h"
#include "core/point_text.h"

namespace zeva::core {

// Multiplying out avoids a division that would round: 475 of 500 tenths against 95 gives 47500 >=
// 47500, so a share exactly on the limit reaches it. A total of zero or less fails instead of
// giving an answer.
bool ReachesPercent(int64_t sumTenths, int64_t totalTenths, int limit) {
  if (totalTenths <= 0) Fail(kErrDivisionByZero);
  return 100 * sumTenths >= int64_t{limit} * totalTenths;
}

std::string PointsKeyFault(const PointsKey& key) {
  for (size_t i = 1; i < key.size(); ++i) {
    // Equal neighbours count as a fault too, since the lower of the two point levels could never
    // be awarded.
    if (key[i] < key[i - 1]) continue;
    const auto limit = [&](size_t k) {
      return std::to_string(15 - k) + " P. ab " + std::to_string(key[k]) + " %";
    };
    return limit(i) + " nicht unter " + limit(i - 1);
  }
  return {};
}

int NotenpunkteFor(int64_t sumTenths, int64_t totalTenths, const PointsKey& key) {
  // Tries the limits from 15 points downwards and takes the first one reached, so the result
  // relies on a key that falls throughout; that is not checked here.
  for (int i = 0; i < 15; ++i)
    if (ReachesPercent(sumTenths, totalTenths, key[i])) return 15 - i;
  return 0;
}

int GradeOfNotenpunkte(int n) {
  if (n < 0 || n > 15) Fail(kErrSubscript);
  if (n == 0) return 6;
  // Whole-number division groups the points in threes: 13 gives 6 - 15/3 = 1, while 12 gives 6 -
  // 14/3 = 2.
  return 6 - (n + 2) / 3;
}

double GradeForAverageNotenpunkte(double points) {
  const double grade = (17.0 - points) / 3.0;
  // The clamp matters at the top: 15 points would come out as 0.67 and are held at 1.
  return grade < 1.0 ? 1.0 : grade > 6.0 ? 6.0 : grade;
}

TendencyGrade TendencyIn(int grade, int64_t sumTenths, int64_t lowTenths, int64_t highTenths, const TendencyRule& rule) {
  TendencyGrade g{grade, 0};
  if (rule.How == TendencyRule::Band::Off || grade >= 6) return g;
  const int64_t width = highTenths - lowTenths;
  if (width <= 0) return g;
  // The upper and lower parts as a share of the band: sum - low against
  // width x 1/n, compared in whole numbers so that a student exactly on
  // the border of a part belongs to it.
  const int64_t offset = sumTenths - lowTenths;
  if (rule.How == TendencyRule::Band::Part) {
    const int n = rule.PartOf;
    if (n < 2) return g;
    // With a band of 90 tenths and n = 3, offset 29 is a minus (87 < 90), 30 to 59 stay plain, and
    // 60 is already a plus (30 * 3 <= 90).
    if (offset * n < width) g.Tendency = +1;                  // lowest part: a minus
    else if ((width - offset) * n <= width) g.Tendency = -1;  // highest part: a plus
  } else {
    const int64_t part = rule.BandTenths;
    // Both edge parts must leave a middle without a sign, otherwise the whole grade stays.
    if (part <= 0 || 2 * part >= width) return g;
    if (offset < part) g.Tendency = +1;
    else if (width - offset <= part) g.Tendency = -1;
  }
  return g;
}

std::string TendencyText(const TendencyGrade& g) {
  std::string text = std::to_string(g.Grade);
  if (g.Tendency < 0) text += '+';
  if (g.Tendency > 0) text += '-';
  return text;
}

double TendencyValue(const TendencyGrade& g, const TendencyRule& rule) {
  // 333 stands for an exact third, so that a 3+ counts 2.666... and not 2.667.
  const double weight = rule.WeightThousandths == 333 ? 1.0 / 3.0 : rule.WeightThousandths / 1000.0;
  return g.Grade + g.Tendency * weight;
}

std::string TendencyRuleText(const TendencyRule& rule) {
  if (rule.How == TendencyRule::Band::Off) return "Tendenz: aus";
  std::string text = "Tendenz: ";
  if (rule.How == TendencyRule::Band::Part) {
    text += "oberes/unteres ";
    text += rule.PartOf == 3 ? "Drittel" : rule.PartOf == 4 ? "Viertel" : "1/" + std::to_string(rule.PartOf);
    text += " der Notenstufe";
  } else {
    text += "je " + TenthsText(rule.BandTenths, kTendencyRuleStyle);
    text += rule.BandTenths == 10 ? " Punkt" : " Punkte";
    text += " am Rand der Notenstufe";
  }
  text += rule.WeightThousandths == 333 ? ", Gewicht 1/3" : rule.WeightThousandths == 300 ? ", Gewicht 0,3" : ", Gewicht 0,25";
  return text;
}

}  // namespace zeva::core
