// SPDX-License-Identifier: GPL-3.0-or-later
// The school administration's grade file without outside tools (so on
// Windows too): its values, the refusals that write nothing, the checks
// before writing, damaged files that say why, gzip both ways.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "grade_file_util.h"
#include "store/grade_file_format.h"

namespace zeva {
namespace {

using testing::Change;
using testing::kStamp;
using testing::ReadOrFail;
using testing::Small;
using testing::Utf8;
const auto& kFixtures = testing::kGradeFixtures;

// With lehrerID set to null the file belongs to no single teacher, so TeacherId is empty and
// TeachersGroups returns all four groups instead of a selection.
TEST(GradeFile, AFileOfTheWholeSchoolGivesEveryGroup) {
  std::string bytes = base::ReadFileBytes(kFixtures / "enm_rev2.json");
  const std::string mine = "\"lehrerID\": 42,";
  const size_t at = bytes.find(mine);
  // The check must come before the replace: with npos as its position, replace would throw
  // std::out_of_range instead of reporting a failed test.
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, mine.size(), "\"lehrerID\": null,");
  const GradeFile f = ReadOrFail(bytes);
  EXPECT_EQ(f.TeacherId, std::nullopt);
  EXPECT_EQ(f.TeachersGroups().size(), 4u);
}


// A write is all or nothing. Each case pairs a valid change with one that must be refused, and the
// valid one must not reach the output either.
TEST(GradeFile, ARefusedChangeIsNamedAndNothingIsWritten) {
  const GradeFile f = ReadOrFail(base::ReadFileBytes(kFixtures / "enm_rev2.json"));
  const GradeChange good = Change(1001, 100).note("1");
  // The words are only the telling part of each message. The case with unexcused(5) sets no
  // absences, yet the message compares with 4, so a change is checked together with the values the
  // file already holds.
  struct Case {
    GradeChange change;
    const char* words;
  } cases[] = {
      {Change(1001, 100).note("1-+"),
       // The screen's character set has no ş.
       "Özdemir, Ay?e: die Note \"1-+\" steht nicht im Notenkatalog der Datei"},
      {Change(2001, 101).note("12"), "die Note \"12\" steht nicht im Notenkatalog"},
      {Change(2001, 101).quarter("3,5"), "die Quartalsnote \"3,5\" steht nicht"},
      {Change(9999, 100).note("2"),
       "mit der ID 9999 steht nicht in der Notendatei: nichts von ihr / ihm wird geschrieben"},
      {Change(2002, 103).note("2"), "Nguyen, Linh: hat in E-LK1 keine Leistungsdaten"},
      {Change(1001, 999).note("2"), "die Lerngruppe mit der ID 999 steht nicht"},
      {Change(1001, 100).absences(-1), "Fehlstunden unter 0"},
      {Change(1002, 100).unexcused(5),
       "Brühl, Jonas: mehr unentschuldigte Fehlstunden (5) als Fehlstunden (4)"},
      {Change(1001, 100).part(77777, "2"), "die Teilleistung mit der ID 77777"},
      {Change(1001, 100).part(50011, "7"), "die Teilnote \"7\" steht nicht"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    // The good change comes first, so the refusal of a later change must still undo it.
    const GradeFileWrite w = WriteGradeFile(f, {good, c.change}, kStamp);
    EXPECT_TRUE(w.Bytes.empty());
    EXPECT_EQ(w.Changed, 0);
    // Exactly one refusal shows that the good change is not blamed too. ASSERT stops here on an
    // empty list, because the next line reads its first element.
    ASSERT_EQ(w.Refused.size(), 1u);
    EXPECT_NE(Utf8(w.Refused[0]).find(c.words), std::string::npos) << Utf8(w.Refused[0]);
  }
  // Every refusal is named, not only the first.
  const GradeFileWrite both = WriteGradeFile(
      f, {Change(9998, 100).note("2"), Change(1003, 100).note("0")}, kStamp);
  // Refusals keep the order of the changes: the unknown student 9998 first, then the grade "0" for
  // Weiß, Lena.
  ASSERT_EQ(both.Refused.size(), 2u);
  EXPECT_NE(Utf8(both.Refused[0]).find("9998"), std::string::npos);
  EXPECT_NE(Utf8(both.Refused[1]).find("Weiß, Lena"), std::string::npos);
}


// GradeFileChecks looks at the file as it would be after the changes, without writing it. Lines
// about the wrong year or half-year come before those about missing grades.
TEST(GradeFile, TheChecksBeforeWritingAreOneList) {
  const GradeFile f = ReadOrFail(base::ReadFileBytes(kFixtures / "enm_rev2.json"));
  // The teacher's groups are M (7b) and M-GK1 (Q1): Ayşe has a grade in M.
  const std::vector<std::string> open = {
      "Brühl, Jonas (M): noch keine Zeugnisnote",
      "Weiß, Lena (M): noch keine Zeugnisnote",
      "Krüger, Tim (M-GK1): noch keine Zeugnisnote",
      "Nguyen, Linh (M-GK1): noch keine Zeugnisnote",
  };
  // In the second case the grades for 1002 and 2002 close two of the four open lines, and "NT"
  // counts as a grade. Absences alone do not, so Krüger stays open beside Weiß. In the third case
  // all four have grades and only the period is wrong; the year is the one in which the school
  // year starts, so 2025 means 2025/26.
  struct Case {
    std::vector<GradeChange> changes;
    int year, half;
    std::vector<std::string> said;
  } cases[] = {
      {{}, 2026, 1, open},
      {{Change(1002, 100).note("3"), Change(2002, 101).note("NT"), Change(2001, 101).absences(3)},
       2026,
       1,
       {open[1], open[2]}},
      {{Change(1002, 100).note("3"), Change(1003, 100).note("4"), Change(2001, 101).note("1"),
        Change(2002, 101).note("2")},
       2025,
       2,
       {"Die Notendatei ist für das Schuljahr 2026/27, nicht für 2025/26.",
        "Die Notendatei ist für das 1. Halbjahr, nicht für das 2."}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> said;
    for (const std::string& line : GradeFileChecks(f, c.changes, c.year, c.half)) said.push_back(Utf8(line));
    // Comparing the whole lists also catches a wrong order or an extra line.
    EXPECT_EQ(said, c.said);
  }
  // A file in quarters: the third quarter is in the second half-year.
  std::string bytes = base::ReadFileBytes(kFixtures / "enm_rev1.json");
  // The patterns have no space after the colon and must match the fixture's text exactly. Only the
  // first occurrence of each is replaced.
  for (auto [from, to] : {std::pair{"\"anzahlAbschnitte\":2", "\"anzahlAbschnitte\":4"},
                          std::pair{"\"aktuellerAbschnitt\":1", "\"aktuellerAbschnitt\":3"},
                          std::pair{"\"schuljahr\":2026", "\"schuljahr\":2099"}}) {
    ASSERT_NE(bytes.find(from), std::string::npos);
    bytes.replace(bytes.find(from), std::string(from).size(), to);
  }
  const std::vector<std::string> quarters = GradeFileChecks(ReadOrFail(bytes), {}, 2099, 2);
  // Four lines are just the open grades, so quarter 3 of 4 was accepted as the second half-year.
  // Asked about the first half-year below, the same file puts the period line in front.
  ASSERT_EQ(quarters.size(), 4u);
  EXPECT_EQ(Utf8(quarters[0]), "Brühl, Jonas (M): noch keine Zeugnisnote");
  EXPECT_EQ(Utf8(GradeFileChecks(ReadOrFail(bytes), {}, 2099, 1)[0]),
            "Die Notendatei ist für das 2. Halbjahr, nicht für das 1.");
}


TEST(GradeFile, ADamagedFileSaysWhy) {
  // A good small file, gzipped by the writer.
  GradeFile good = ReadOrFail(Small(""));
  // The writer packs according to this flag, so even a write without changes yields gzip data.
  good.Gzipped = true;
  const std::string gz = WriteGradeFile(good, {}, kStamp).Bytes;
  ASSERT_TRUE(LooksGzipped(gz));
  std::string flipped = gz;
  // XOR with a value other than zero is sure to change the byte, and the middle lies well behind
  // the gzip header.
  flipped[gz.size() / 2] = static_cast<char>(flipped[gz.size() / 2] ^ 0x55);
  // The brackets balance, so this is well-formed JSON and only its depth can be the reason for
  // refusing it.
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "[";
  for (int i = 0; i < 100; ++i) deep += "]";
  // Positions in the messages count from 1: of two students with ID 7, the second is named as
  // schueler[2]. The long ID does not fit into 64 bits, and 1e999 is beyond the range of a double.
  // Cutting 6 bytes leaves 2 of the 8 bytes of the gzip trailer, so the missing checksum and
  // length must be noticed.
  struct Case {
    std::string bytes;
    const char* words;
  } cases[] = {
      {"", "kein gültiges JSON"},
      {"{\"enmRevision\":2,", "kein gültiges JSON"},
      {"[1,2]", "sie ist kein JSON-Objekt"},
      {"{\"schuljahr\":2026,\"aktuellerAbschnitt\":1}", "enmRevision fehlt"},
      {"{\"enmRevision\":\"2\",\"schuljahr\":2026,\"aktuellerAbschnitt\":1}", "enmRevision ist keine ganze Zahl"},
      {"{\"enmRevision\":2,\"schuljahr\":2026.5,\"aktuellerAbschnitt\":1}", "schuljahr ist keine ganze Zahl"},
      {"{\"enmRevision\":2,\"schuljahr\":2026}", "aktuellerAbschnitt fehlt"},
      {Small(",\"schueler\":{}"), "schueler ist keine Liste"},
      {Small(",\"schueler\":[7]"), "schueler[1] ist kein Objekt"},
      {Small(",\"schueler\":[{\"id\":\"7\"}]"), "schueler[1].id ist keine ganze Zahl"},
      {Small(",\"schueler\":[{\"id\":99999999999999999999}]"), "schueler[1].id ist keine ganze Zahl"},
      {Small(",\"schueler\":[{\"id\":7},{\"id\":7}]"), "schueler[2]: die ID 7 steht doppelt"},
      {Small(",\"schueler\":[{\"id\":7,\"leistungsdaten\":[{\"id\":1}]}]"),
       "schueler[1].leistungsdaten[1].lerngruppenID fehlt"},
      {Small(",\"schueler\":[{\"id\":7,\"leistungsdaten\":[{\"lerngruppenID\":1},{\"lerngruppenID\":1}]}]"),
       "schueler[1].leistungsdaten[2]: die Lerngruppe 1 steht doppelt"},
      {Small(",\"lerngruppen\":[{\"id\":1,\"idsLehrer\":[\"x\"]}]"), "lerngruppen[1].idsLehrer[1] ist keine ID"},
      {Small(",\"noten\":[{\"kuerzel\":1}]"), "noten[1].kuerzel ist kein Text"},
      {Small(",\"enmRevision\":2"), "das Feld \"enmRevision\" steht in einem Objekt doppelt"},
      {Small(",\"x\":" + deep), "zu tief verschachtelt"},
      {Small(",\"x\":\"\xff\""), "kein gültiges JSON"},
      {Small(",\"x\":[1e999]"), "eine Zahl ist zu groß"},
      {gz.substr(0, gz.size() - 6), "die gzip-Daten brechen ab"},
      {gz + "xyz", "nach den gzip-Daten folgt noch etwas"},
      {flipped, "die gzip-Daten sind fehlerhaft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const GradeFileRead read = ReadGradeFile(c.bytes);
    EXPECT_FALSE(read.File);
    // rfind from position 0 matches only at the start, so the message has to begin with the common
    // prefix and the reason, while more text may follow.
    EXPECT_EQ(Utf8(read.Error).rfind(std::string("Die Notendatei ist beschädigt: ") + c.words, 0), 0u)
        << Utf8(read.Error);
  }
  // A revision this program does not know is no damage: it is named.
  const GradeFileRead three = ReadGradeFile("{\"enmRevision\":3,\"schuljahr\":2026,\"aktuellerAbschnitt\":1}");
  // The full message is compared here, so the prefix for damaged files must not appear.
  EXPECT_FALSE(three.File);
  EXPECT_EQ(Utf8(three.Error), "Die Notendatei hat die Revision 3 des Formats; ZEVA liest die Revisionen 1 und 2.");
}

TEST(GradeFile, AGzippedFileIsWrittenGzippedAndReadsBack) {
  for (const char* name : {"enm_rev2.json", "enm_rev1.json"}) {
    SCOPED_TRACE(name);
    GradeFile plain = ReadOrFail(base::ReadFileBytes(kFixtures / name));
    // The copy differs only in the flag, so the packed and the plain write start from the same
    // data and their documents can be compared at the end.
    GradeFile packed = plain;
    packed.Gzipped = true;
    const GradeFileWrite w = WriteGradeFile(packed, {Change(1002, 100).note("4-")}, kStamp);
    ASSERT_TRUE(w.Refused.empty());
    ASSERT_TRUE(LooksGzipped(w.Bytes));
    // Staying under a third of the fixture's size shows that the data is really compressed, not
    // merely wrapped in gzip.
    EXPECT_LT(w.Bytes.size(), base::ReadFileBytes(kFixtures / name).size() / 3);
    const GradeFile back = ReadOrFail(w.Bytes);
    // The reader sets the flag from the bytes, so a file that came packed is packed again at the
    // next write.
    EXPECT_TRUE(back.Gzipped);
    EXPECT_EQ(back.FindStudent(1002)->Results[0].Note, "4-");
    // The stamp handed to the writer is stored with the changed grade and survives the way back.
    EXPECT_EQ(back.FindStudent(1002)->Results[0].NoteStamp, kStamp);
    // The same change without gzip gives the same document.
    EXPECT_TRUE(SameGradeDocument(back, ReadOrFail(WriteGradeFile(plain, {Change(1002, 100).note("4-")}, kStamp).Bytes)));
  }
}

}  // namespace
}  // namespace zeva
