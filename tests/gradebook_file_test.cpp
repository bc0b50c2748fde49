// SPDX-License-Identifier: GPL-3.0-or-later
// The grade book's file: what it holds reads back the same, members another
// tool wrote are kept where they stood, umlauts stay UTF-8, and a damaged
// file is refused with its reason.
#include <gtest/gtest.h>

#include <string>

#include "every_folder.h"
#include "base/error.h"
#include "core/gradebook.h"
#include "store/gradebook_format.h"

namespace zeva {
namespace {

// A file as another tool might write it: members ZEVA does not know in the
// book, the rule, a category, a student, a mark and an entry.
const char* const kWithUnknown = R"({
  "format": "zeva-notenbuch", "version": 1,
  "klasse": "7b", "fach": "Mathematik", "schuljahr": "2026/27", "lehrkraft": "Frau Jäger",
  "halbjahr": 2,
  "regel": {"skala": "noten", "tendenz": "0,25", "rundung": "schlechter", "jahr": "halbjahre",
            "halbjahresgewichte": [1, 2], "konferenz": "12.06."},
  "notenkatalog": ["1", "2", "3", "4", "5", "6", "AT"],
  "bereiche": [{"name": "Klassenarbeiten", "gewicht": 1, "farbe": "rot"},
               {"name": "Große Leistungsnachweise", "gewicht": 2, "gewichtBeiWenigen": 1, "wenigeBis": 2}],
  "schueler": [{"id": "s1", "externeId": "4711", "nachname": "Özdemir", "vorname": "Ümran",
                "zeugnisnoten": ["2", ""], "geburtsdatum": "01.02.2014"},
               {"id": "s2", "nachname": "Łukasiewicz", "vorname": "Jan", "abgegangen": true,
                "abgangAm": "31.01.2027"}],
  "noten": [{"id": "m1", "titel": "KA 1", "datum": "12.10.2026", "bereich": 0, "halbjahr": 1,
             "gewicht": 2, "quelle": {"datei": "KA1.seq", "test": "Brüche"},
             "eintraege": {"s1": {"note": "2-", "bemerkung": "gut", "geprüft": true},
                           "s2": {"note": "", "fehlt": true}},
             "raum": "A12"}],
  "zuletzt": {"von": "anderes Werkzeug"}
})";

// Three stages: the parsed fields are checked one by one, then the text written from them, then a
// second parse of that text. The field checks come first because a member misread the same way
// twice would still pass the round trip.
TEST(GradeBookFile, WhatIsReadIsWrittenBackWithTheUnknownMembers) {
  const GradeBook b = ParseGradeBook(kWithUnknown);
  EXPECT_EQ(b.Teacher, "Frau Jäger");
  EXPECT_EQ(b.CurrentHalf, 2);
  // The file holds the tendency as text with a decimal comma, "0,25", and the reader maps it to an
  // enumerator. Text it does not know, such as "0,4" in the last test, is refused.
  EXPECT_EQ(b.Rule.Tendency, TendencyCount::Quarter);
  EXPECT_EQ(b.Rule.Rounding, HalfRounding::Worse);
  // Index 1 is the second half-year: from [1, 2] it takes the 2, so that half counts double.
  EXPECT_EQ(b.Rule.HalfWeight[1], 2);
  EXPECT_EQ(b.Allowed.back(), "AT");
  // ASSERT stops the test here if the size is wrong; the next line would otherwise index past the
  // end of the vector.
  ASSERT_EQ(b.Categories.size(), 2u);
  EXPECT_EQ(b.Categories[1].FewUpTo, 2);
  ASSERT_EQ(b.Students.size(), 2u);
  EXPECT_EQ(b.Students[0].ExternalId, "4711");
  EXPECT_EQ(b.Students[0].LastName, "Özdemir");
  EXPECT_EQ(b.Students[1].LastName, "Łukasiewicz");  // beyond CP437, kept
  EXPECT_TRUE(b.Students[1].Left);
  EXPECT_EQ(b.Students[0].ReportGrade[0], "2");
  ASSERT_EQ(b.Marks.size(), 1u);
  EXPECT_EQ(b.Marks[0].Weight, 2);
  EXPECT_EQ(b.Marks[0].Source.TestName, "Brüche");
  // Entries are keyed by the student's id, not by position. The names cross over between file and
  // code: the file's "note" is the grade ("2-"), while the field Note takes the remark from
  // "bemerkung", hence "gut".
  EXPECT_EQ(b.Marks[0].Entries.at("s1").Note, "gut");
  EXPECT_TRUE(b.Marks[0].Entries.at("s2").Absent);

  const std::string written = GradeBookBytes(b);
  // One unknown member from each level: rule, category, student, entry, mark and book. The search
  // includes the single blank after the colon, so a change to the writer's spacing fails here too.
  // It shows only that the text is present, not where it stands.
  for (const char* kept : {"\"konferenz\": \"12.06.\"", "\"farbe\": \"rot\"", "\"geburtsdatum\": \"01.02.2014\"",
                           "\"geprüft\": true", "\"raum\": \"A12\"", "\"von\": \"anderes Werkzeug\""})
    EXPECT_NE(written.find(kept), std::string::npos) << kept;
  const GradeBook again = ParseGradeBook(written);
  EXPECT_EQ(again, b);
  // Comparing the text as well shows a change of order or layout that two equal books would not
  // reveal.
  EXPECT_EQ(GradeBookBytes(again), written);
  // rfind with position 0 can match only at the very start, so this tests a prefix: format and
  // version come first, indented by tabs.
  EXPECT_EQ(written.rfind("{\n\t\"format\": \"zeva-notenbuch\",\n\t\"version\": 1,\n", 0), 0u);
}

TEST(GradeBookFile, TheIdentitiesAndATestsStateAreKept) {
  GradeBook b;
  // The mark added below needs this: the reader refuses a book that has marks but no categories,
  // and the parse would throw.
  b.Categories = CategoryPresets()[0].Categories;
  BookStudent s;
  s.Id = "s1";
  s.LastName = "Müller";
  // Identities are texts, so the leading zeros of the first survive. A number in this list is
  // refused, as the last test shows.
  s.TestIds = {"00000000000000ff", "0123456789abcdef"};
  b.Students.push_back(s);
  Mark m;
  m.Id = "m1";
  // The third part is Taken, one line per student with the grade or absence as it was taken over;
  // it is written as "stand".
  m.Source = {"ka1.seq", "KA 1", {"Müller, Anna: 2-", "Weiß, Jörg: fehlt"}};
  b.Marks.push_back(m);
  const std::string bytes = GradeBookBytes(b);
  EXPECT_NE(bytes.find("\"testKennungen\""), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\"stand\""), std::string::npos) << bytes;
  EXPECT_EQ(ParseGradeBook(bytes), b);
  // A book without them writes neither member.
  b.Students[0].TestIds.clear();
  b.Marks[0].Source.Taken.clear();
  const std::string plain = GradeBookBytes(b);
  EXPECT_EQ(plain.find("testKennungen"), std::string::npos) << plain;
  // Searched without quotes, so the word may not occur anywhere in the text, not even inside a
  // category's name or a title.
  EXPECT_EQ(plain.find("stand"), std::string::npos) << plain;
  EXPECT_EQ(ParseGradeBook(plain), b);
}

// What the school's grade file brought for a student (absences, partial
// grades) and what the teacher gave reads back the same, members of another
// tool in it included; a book without any writes no such member.
TEST(GradeBookFile, WhatTheGradeFileBroughtIsKeptPerHalfYear) {
  // The list "notendatei" goes by position. The empty object holds the place of the first
  // half-year, so the data after it belongs to the second, index 1.
  const std::string bytes = R"({"format": "zeva-notenbuch", "version": 1,
    "schueler": [{"id": "s1", "nachname": "Brühl", "zeugnisnoten": ["", ""],
      "notendatei": [{}, {"fehlstundenDatei": 4, "unentschuldigtDatei": 1, "fehlstunden": 6, "unentschuldigt": 2,
                          "teilleistungen": [{"id": 50011, "art": "Klassenarbeit", "datum": "2027-03-01",
                                              "noteDatei": "2", "note": "2-", "gewichtung": 0.5},
                                             {"id": 50012, "art": "Referat", "datum": "", "noteDatei": ""}],
                          "quelle": "ENM"}]}]})";
  const GradeBook b = ParseGradeBook(bytes);
  ASSERT_EQ(b.Students.size(), 1u);
  EXPECT_TRUE(b.Students[0].FromFile[0].Empty());
  const FileEntries& e = b.Students[0].FromFile[1];
  // The file's count and the teacher's are kept apart: "fehlstundenDatei" 4 stays beside
  // "fehlstunden" 6, and neither overwrites the other.
  EXPECT_EQ(e.FileAbsences, 4);
  EXPECT_EQ(e.FileUnexcused, 1);
  EXPECT_EQ(e.Absences, 6);
  EXPECT_EQ(e.Unexcused, 2);
  ASSERT_EQ(e.Parts.size(), 2u);
  EXPECT_EQ(e.Parts[0].Id, 50011);
  EXPECT_EQ(e.Parts[0].FileGrade, "2");
  EXPECT_EQ(e.Parts[0].Grade, "2-");
  // The second part has no "note" member at all; that reads as an empty grade and is no error.
  EXPECT_EQ(e.Parts[1].Grade, "");
  const std::string written = GradeBookBytes(b);
  EXPECT_NE(written.find("\"gewichtung\": 0.5"), std::string::npos) << written;
  EXPECT_NE(written.find("\"quelle\": \"ENM\""), std::string::npos) << written;
  EXPECT_EQ(ParseGradeBook(written), b);
  GradeBook without = b;
  // Clears both half-years but leaves the student, so only the member itself can vanish from the
  // text.
  without.Students[0].FromFile = {};
  EXPECT_EQ(GradeBookBytes(without).find("notendatei"), std::string::npos);
}

// The cases go from the outside in: no JSON at all, wrong kind of file, newer version, then single
// members of the book, its categories, marks and students.
TEST(GradeBookFile, ADamagedFileIsRefusedWithItsReason) {
  struct Case {
    const char* bytes;
    // A fragment of the expected detail, so the words around it may change without breaking the
    // test.
    const char* reason;
  };
  // Limits are tried just past their edge. "bereich" counts from 0, so with one category 0 is
  // valid and 1 is refused; "halbjahr" 3 and a third entry in "notendatei" go one beyond the two
  // half-years.
  const Case cases[] = {
      {"", "kein JSON"},
      {"{\"format\": \"zeva-notenbuch\",", "kein JSON"},
      {"[1, 2]", "keine Notenbuch-Datei"},
      {"{\"format\": \"anders\", \"version\": 1}", "keine Notenbuch-Datei"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 2}", "neuer als dieses Programm"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"klasse\": 7}", "klasse ist kein Text"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"halbjahr\": 3}", "halbjahr 3"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"regel\": {\"tendenz\": \"0,4\"}}", "tendenz"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"schueler\": [{\"id\": \"a\"}, {\"id\": \"a\"}]}",
       "zweimal"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"bereiche\": [{\"name\": \"A\"}],"
       " \"noten\": [{\"bereich\": 1}]}",
       "bereich 1"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"noten\": [{\"titel\": \"x\"}]}", "ohne Bereiche"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"bereiche\": [{\"gewicht\": -1}]}", "gewicht -1"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"schueler\": [{\"id\": \"a\", \"testKennungen\": [1]}]}",
       "testKennungen"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"bereiche\": [{\"name\": \"A\"}],"
       " \"noten\": [{\"bereich\": 0, \"quelle\": {\"datei\": \"a.seq\", \"stand\": \"x\"}}]}",
       "stand"},
      // What a grade file brought for a student: absences and partial grades.
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"schueler\": [{\"id\": \"a\", \"notendatei\": [{}, {}, {}]}]}",
       "mehr als zwei Halbjahre"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"schueler\": [{\"id\": \"a\", \"notendatei\": [{\"fehlstunden\": -2}]}]}",
       "fehlstunden -2"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"schueler\": [{\"id\": \"a\", \"notendatei\": [3]}]}",
       "etwas anderes als Objekte"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"schueler\": [{\"id\": \"a\", \"notendatei\":"
       " [{\"teilleistungen\": [{\"id\": 5}, {\"id\": 5}]}]}]}",
       "Teilleistung 5 kommt zweimal vor"},
      {"{\"format\": \"zeva-notenbuch\", \"version\": 1, \"schueler\": [{\"id\": \"a\", \"notendatei\":"
       " [{\"teilleistungen\": [{\"id\": \"5\"}]}]}]}",
       "keine ganze Zahl als id"},
  };
  // The checks inside do not stop the loop, so one run reports every case that fails, each with
  // its bytes.
  for (const Case& c : cases) {
    try {
      ParseGradeBook(c.bytes);
      // Reached only when the parse returns without throwing, which means the damaged file was
      // accepted.
      ADD_FAILURE() << c.bytes;
    } catch (const RuntimeError& e) {
      // All cases share this one code, so only the detail tells them apart. An exception of
      // another type is not caught here and fails the test by itself.
      EXPECT_EQ(e.code(), kErrTypeMismatch) << c.bytes;
      EXPECT_NE(e.detail().find(c.reason), std::string::npos) << c.bytes << " -> " << e.detail();
    }
  }
}

}  // namespace
}  // namespace zeva
