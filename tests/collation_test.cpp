// SPDX-License-Identifier: GPL-3.0-or-later
// The German order of names: collation keys and the comparison.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "core/collation.h"

namespace zeva {
namespace {

TEST(Collation, KeysOfLettersAndOtherBytes) {
  // Name and key as UTF-8; bytes that are no letter (here £, ' and -) stay.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Müller", "muller"},     {"ÄÖÜäöü", "aouaou"},  {"Weiß", "weiss"},
      {"Çelik", "celik"},       {"Éluard", "eluard"},  {"Ær£", "aer£"},
      {"Niño Núñez", "nino nunez"}, {"von der Heide", "von der heide"},
      {"O'Neill-2 K.", "o'neill-2 k."}, {"", ""},
  };
  for (const auto& [name, key] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Cp437ToUtf8(CollationKey(Utf8ToCp437(name))), key);
  }
}

TEST(Collation, OrderOfPairs) {
  // Each first name sorts before the second.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Özdemir", "Zander"},   {"Çelik", "Dorn"},       {"Éluard", "Fuchs"},   {"von der Heide", "Weiß"},
      {"Weiß", "Weissmann"},   {"Muller", "Mullerova"}, {"Arg U.", "Ärger T."}, {"Abt", "abt "},
      // Names equal but for umlaut, ß or case: the codes decide.
      {"Weiss", "Weiß"},       {"Muller", "Müller"},    {"Müller", "müller"},  {"Arger", "Ärger"},
  };
  for (const auto& [first, second] : cases) {
    SCOPED_TRACE(first + " < " + second);
    const std::string a = Utf8ToCp437(first), b = Utf8ToCp437(second);
    EXPECT_TRUE(CollatesBefore(a, b));
    EXPECT_FALSE(CollatesBefore(b, a));
  }
  EXPECT_FALSE(CollatesBefore(Utf8ToCp437("Müller"), Utf8ToCp437("Müller")));
}

}  // namespace
}  // namespace zeva
