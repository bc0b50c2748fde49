// SPDX-License-Identifier: GPL-3.0-or-later
#include "every_folder.h"
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace zeva {
namespace {

// Checks the conversions between code page 437 bytes, Unicode code points and UTF-8 in both
// directions. Single characters are compared with known pairs, then the whole byte range is sent
// there and back, then strings with undecodable input are converted. The last tests take the UTF-8
// decoder and encoder on their own, since strings pass through UTF-8 one code point at a time. No
// state is shared, so the tests can run in any order.
TEST(Cp437Test, KnownGlyphs) {
  const struct {
    uint8_t byte;
    char32_t cp;
  } cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x0F, U'☼'}, {0x10, U'►'}, {0x1F, U'▼'},  //
      {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'},                //
      {0x84, U'ä'}, {0x94, U'ö'}, {0x81, U'ü'}, {0x8E, U'Ä'}, {0x99, U'Ö'},  //
      {0x9A, U'Ü'}, {0xE1, U'ß'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'},  //
      {0xB1, U'▒'}, {0xB2, U'▓'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'},  //
      {0xCD, U'═'}, {0xDB, U'█'}, {0xE6, U'µ'}, {0xF8, U'°'}, {0xFD, U'²'},  //
      {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp) << "byte " << int(c.byte);
    // Bytes 0x00 and 0x20 both show as a blank, so the way back from a blank can give only one of
    // them: 0x20.
    EXPECT_EQ(UnicodeToCp437(c.cp), c.byte == 0 ? 0x20 : c.byte) << "byte " << int(c.byte);
  }
}

TEST(Cp437Test, EveryByteRoundTrips) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0 shares the blank with 0x20 and would fail both the uniqueness check
  // and the way back.
  for (int b = 1; b < 256; ++b) {
    const char32_t cp = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(cp >= 0x20 && cp != 0x7F) << "byte " << b << " has no glyph";
    EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " shares its glyph";
    EXPECT_EQ(UnicodeToCp437(cp), b) << "byte " << b;
  }

  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

TEST(Cp437Test, NullShowsAsBlank) {
  // The explicit length keeps the NUL and the b; without it the string would end after the a.
  EXPECT_EQ(Cp437ToUtf8(std::string("a\0b", 3)), "a b");
}

TEST(Cp437Test, CodePointsOutsideTheTable) {
  // Control codes have no byte of their own, although the bytes 0x01 to 0x1F do have glyphs. The
  // Greek β is refused too: 0xE1 stands for ß alone.
  const char32_t cases[] = {0x00, 0x09, 0x0A, 0x1B, 0x1F, 0x7F, U'€', U'β', 0xFFFD, 0x1F600, 0x110000};
  for (char32_t cp : cases) {
    EXPECT_EQ(UnicodeToCp437(cp), std::nullopt) << "U+" << std::hex << unsigned(cp);
  }
}

TEST(Cp437Test, Utf8Conversion) {
  EXPECT_EQ(Cp437ToUtf8("Sch\x81ler \x84\xE1"), "Schüler äß");
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
  const struct {
    const char* utf8;
    const char* cp437;
  } cases[] = {
      {"Schüler", "Sch\x81ler"},
      {"ÄÖÜäöüß", "\x8E\x99\x9A\x84\x94\x81\xE1"},
      {"5 €", "5 ?"},
      {"a\tb", "a?b"},
      {"x\xFFy", "x?y"},      // invalid byte
      {"ab\xC3", "ab?"},      // cut off at the end
      {"\xC3\x41", "?A"},     // lead byte without continuation
      {"😀!", "?!"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // One question mark replaces each undecodable step, not each byte: the four bytes of the emoji
    // give one, and after a lone 0xC3 the A survives.
    EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
  }
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  char32_t cp;
  // Bytes consumed; 0 means that the sequence is valid so far but needs more bytes. E0 80 gives 1
  // although it is short, as no third byte could make it valid.
  size_t length;
};

TEST(Utf8Test, Decode) {
  const DecodeCase cases[] = {
      {"ascii", "Ab", U'A', 1},
      {"two bytes", "\xC3\xA4x", U'ä', 2},
      {"three bytes", "\xE2\x82\xAC", U'€', 3},
      {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
      {"highest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"nul", std::string(1, '\0'), 0, 1},
      // Incomplete: a terminal reader waits for the rest.
      {"empty", "", 0, 0},
      {"2 of 1", "\xC3", 0, 0},
      {"3 of 2", "\xE2\x82", 0, 0},
      {"4 of 1", "\xF0", 0, 0},
      {"4 of 3", "\xF0\x9F\x98", 0, 0},
      // Invalid: one byte is consumed.
      {"lone continuation", "\x80", 0xFFFD, 1},
      {"overlong C0", "\xC0\xAF", 0xFFFD, 1},
      {"overlong E0", "\xE0\x80\x80", 0xFFFD, 1},
      {"overlong E0 cut off", "\xE0\x80", 0xFFFD, 1},
      {"overlong F0", "\xF0\x8F\xBF\xBF", 0xFFFD, 1},
      {"surrogate", "\xED\xA0\x80", 0xFFFD, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1},
      {"F5", "\xF5\x80\x80\x80", 0xFFFD, 1},
      {"FF", "\xFF", 0xFFFD, 1},
      {"missing continuation", "\xC3\x41", 0xFFFD, 1},
      {"bad third byte", "\xE2\x82\x41", 0xFFFD, 1},
      {"bad fourth byte", "\xF0\x9F\x98\xC3", 0xFFFD, 1},
  };
  for (const auto& c : cases) {
    const Utf8Step step = DecodeUtf8(c.bytes);
    EXPECT_EQ(step.length, c.length) << c.name;
    // With length 0 no character has been decoded, so cp is left unchecked.
    if (c.length != 0) {
      EXPECT_EQ(step.cp, c.cp) << c.name;
    }
  }
}

TEST(Utf8Test, EncodeDecodeRoundTrip) {
  const struct {
    char32_t cp;
    size_t length;
  } cases[] = {
      {0x41, 1},    {0x7F, 1},    {0x80, 2},     {0xE4, 2},      {0x7FF, 2},
      {0x800, 3},   {0x2550, 3},  {0xFFFF, 3},   {0x10000, 4},   {0x10FFFF, 4},
  };
  for (const auto& c : cases) {
    // The x in front shows that the encoder appends and does not overwrite; hence 1 + length and
    // substr(1) below.
    std::string out = "x";
    AppendUtf8(out, c.cp);
    ASSERT_EQ(out.size(), 1 + c.length) << std::hex << unsigned(c.cp);
    const Utf8Step step = DecodeUtf8(std::string_view(out).substr(1));
    EXPECT_EQ(step.cp, c.cp);
    EXPECT_EQ(step.length, c.length);
  }
}

TEST(Utf8Test, UnencodableBecomesReplacement) {
  // The first and last surrogate and the first value above the Unicode range; each must come out
  // as U+FFFD, the bytes EF BF BD.
  for (char32_t cp : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    std::string out;
    AppendUtf8(out, cp);
    EXPECT_EQ(out, "\xEF\xBF\xBD") << std::hex << unsigned(cp);
  }
}

}  // namespace
}  // namespace zeva
