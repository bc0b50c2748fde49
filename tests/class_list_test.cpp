// SPDX-License-Identifier: GPL-3.0-or-later
// Class lists: the names of a class read from a text or CSV file, and their
// import in the student entry.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/fileio.h"
#include "core/results.h"
#include "files/class_list.h"
#include "store/class_list_format.h"
#include "harness.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

// "Last|First" per name, as UTF-8.
std::vector<std::string> Names(const ClassList& list) {
  std::vector<std::string> out;
  // Names stay in list order, and the bar marks where the parser split last from first name. A
  // missing half leaves its side of the bar empty, as in "Groß|" or "|Ben". Converting from CP437
  // lets the expected names be written as plain UTF-8 literals.
  for (const ClassListName& n : list.names) out.push_back(Cp437ToUtf8(n.last) + "|" + Cp437ToUtf8(n.first));
  return out;
}

// Builds the bytes of a UTF-16 file: the byte-order mark FF FE, then each code unit with its low
// byte first. "ü" is U+00FC and becomes FC 00. The zero high bytes are appended one at a time, so
// they stay in the string instead of ending it.
std::string Utf16Le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// Each row gives the raw bytes of a file and what the parser must report about it. The names are
// compared after conversion, so the same "Müller|Anna" is expected whichever encoding the bytes
// were in.
TEST(ClassListParse, LineFormsEncodingsAndHeaders) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;
    TextEncoding encoding;
    bool header;
    // Counts lines that hold something but not two names, such as "Klassenlehrer" and ";Jörg",
    // which give 2. Blank lines, lines of separators only and the header do not count.
    int skipped;
  };
  // The encoding rows rest on bytes that mean different letters: E1 is "ß" in CP437 but "á" in
  // Windows-1252, where "ß" is DF. One such byte in the file has to be enough to decide. The limit
  // of 20 counts characters, not UTF-8 bytes: "Müller-Lüdenscheidt-" is 20 characters but 22
  // bytes. In "Abcdefghijklmnopqrs tuv" the 20th character is the blank, so the cut leaves 19
  // letters. A character CP437 does not have becomes "?", and the name is kept.
  const std::vector<Case> cases = {
      {"semicolon", "Müller;Anna\r\nWeiß;Jörg\r\n", {"Müller|Anna", "Weiß|Jörg"}, TextEncoding::Utf8, false, 0},
      {"comma and blank", "Müller, Anna\nGroß, Ida Marie\n", {"Müller|Anna", "Groß|Ida Marie"}, TextEncoding::Utf8,
       false, 0},
      {"first name first", "Anna Müller\nIda Marie Groß\nLudwig van Beethoven\n",
       {"Müller|Anna", "Groß|Ida Marie", "van Beethoven|Ludwig"}, TextEncoding::Utf8, false, 0},
      {"spreadsheet export with BOM, quotes and more columns",
       "\xEF\xBB\xBFNachname;Vorname;Geburtsdatum\r\n\"Müller\";\"Anna\";01.02.2012\r\n\"O\"\"Neill\";Sean;\r\n"
       "\"Schmidt; Dr.\";Eva;\r\n",
       {"Müller|Anna", "O\"Neill|Sean", "Schmidt; Dr.|Eva"}, TextEncoding::Utf8, true, 0},
      {"header tells the order", "Nr.;Vorname;Nachname\n1;Anna;Müller\n2;Jörg;Weiß\n", {"Müller|Anna", "Weiß|Jörg"},
       TextEncoding::Utf8, true, 0},
      {"header in comma form", "Name, Vorname\nMüller, Anna\n", {"Müller|Anna"}, TextEncoding::Utf8, true, 0},
      {"header of the word form", "Vorname Nachname\nAnna Müller\n", {"Müller|Anna"}, TextEncoding::Utf8, true, 0},
      {"running number without header", "1;Müller;Anna\n2;Weiß;Jörg\n", {"Müller|Anna", "Weiß|Jörg"},
       TextEncoding::Utf8, false, 0},
      {"tab separated", "Müller\tAnna\n", {"Müller|Anna"}, TextEncoding::Utf8, false, 0},
      {"blank lines and separator-only lines", "\r\n  \r\nMüller;Anna\r\n;;\r\n\r\nWeiß;Jörg", {"Müller|Anna", "Weiß|Jörg"},
       TextEncoding::Utf8, false, 0},
      {"lines without two names", "Müller;Anna\nKlassenlehrer\n;Jörg\nWeiß;Ida\nOtto;Max\n",
       {"Müller|Anna", "Weiß|Ida", "Otto|Max"}, TextEncoding::Utf8, false, 2},
      {"Windows-1252", "M\xFCller;Anna\r\nWei\xDF;J\xF6rg\r\n\xC4rger;\xC9mile\r\n",
       {"Müller|Anna", "Weiß|Jörg", "Ärger|Émile"}, TextEncoding::Windows1252, false, 0},
      {"CP437", "M\x81ller;Anna\r\nWei\xE1;J\x94rg\r\n\x8Erger;\x90mile\r\n",
       {"Müller|Anna", "Weiß|Jörg", "Ärger|Émile"}, TextEncoding::Cp437, false, 0},
      {"CP437 with only ß", "Strau\xE1;Anna\r\n", {"Strauß|Anna"}, TextEncoding::Cp437, false, 0},
      {"Windows-1252 with only ß", "Strau\xDF;Anna\r\n", {"Strauß|Anna"}, TextEncoding::Windows1252, false, 0},
      {"UTF-16 with BOM", Utf16Le(u"Nachname\tVorname\r\nMüller\tAnna\r\n"), {"Müller|Anna"}, TextEncoding::Utf16,
       true, 0},
      {"cut to 20 like the form", "Müller-Lüdenscheidt-Ostheim;Anna-Katharina Josefine\n",
       {"Müller-Lüdenscheidt-|Anna-Katharina Josef"}, TextEncoding::Utf8, false, 0},
      {"a blank at the cut goes", "Abcdefghijklmnopqrs tuv;Anna\n", {"Abcdefghijklmnopqrs|Anna"}, TextEncoding::Utf8,
       false, 0},
      {"outside CP437", "Šimić;Łucja\n", {"?imi?|?ucja"}, TextEncoding::Utf8, false, 0},
      {"no-break space and doubled blanks", "Müller;Anna\xC2\xA0  Lena\n", {"Müller|Anna Lena"}, TextEncoding::Utf8,
       false, 0},
      {"empty file", "", {}, TextEncoding::Utf8, false, 0},
      {"only a header", "Nachname;Vorname\r\n", {}, TextEncoding::Utf8, true, 0},
  };
  for (const Case& c : cases) {
    // The trace puts the row's name into each failure message, since the checks below are the same
    // lines for every row.
    SCOPED_TRACE(c.name);
    const ClassList list = ParseClassList(c.bytes);
    EXPECT_EQ(Names(list), c.names);
    EXPECT_EQ(list.encoding, c.encoding);
    EXPECT_EQ(list.header, c.header);
    EXPECT_EQ(list.skipped, c.skipped);
  }
}

// Which fields hold the names: the column titles where there are any,
// otherwise the contents of the columns; quotes come off before a name is
// split at its comma.
TEST(ClassListParse, NameColumnsByTitlesOrContents) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;
    bool header;
  };
  // The meaning of "Name" depends on its neighbours: beside "Vorname" it is the last name, alone
  // or beside "Klasse" it is the whole name. Whole names split at a comma if there is one;
  // otherwise the last word is the last name, unless a title such as "Nachname Vorname" gives the
  // other order. Without titles, columns are ruled out by content: in
  // "7b;Müller;Anna;w;01.02.2012" the class, the sex and the date drop out, and the two columns
  // left are last name and first name.
  const std::vector<Case> cases = {
      {"quoted last name, first name", "\"Müller, Anna\"\r\n\"Groß, Ida Marie\"\r\n", {"Müller|Anna", "Groß|Ida Marie"},
       false},
      {"quoted last name, first name under a title", "Name\r\n\"Müller, Anna\"\r\n\"Groß, Ida Marie\"\r\n",
       {"Müller|Anna", "Groß|Ida Marie"}, true},
      {"unquoted under a title", "Name\nMüller, Anna\nGroß, Ida Marie\n", {"Müller|Anna", "Groß|Ida Marie"}, true},
      {"whole names beside the class", "\"Name\";\"Klasse\"\r\n\"Müller, Anna\";\"7b\"\r\n\"Weiß, Jörg\";\"7b\"\r\n",
       {"Müller|Anna", "Weiß|Jörg"}, true},
      {"the class first", "Klasse;Schueler\n7b;Müller, Anna\n7b;Ida Marie Groß\n", {"Müller|Anna", "Groß|Ida Marie"},
       true},
      {"a school office's columns", "Nr.;Klasse;Geschlecht;Familienname;Rufname;Geburtsdatum\n1;7b;w;Müller;Anna;01.02.2012\n",
       {"Müller|Anna"}, true},
      {"first name column first", "Vorname;Name\nAnna;Müller\n", {"Müller|Anna"}, true},
      {"name, first name, class", "Name;Vorname;Klasse\nMüller;Anna;7b\n", {"Müller|Anna"}, true},
      {"numbered with more columns", "Nr.;Nachname;Vorname;Geburtsdatum\n1;Müller;Anna;01.02.2012\n",
       {"Müller|Anna"}, true},
      {"one column title for both, quoted", "\"Nachname, Vorname\"\n\"Müller, Anna\"\n", {"Müller|Anna"}, true},
      {"one column title for both, last name first", "Nachname Vorname\nvan Beethoven Ludwig\nGroß Ida Marie\n",
       {"van Beethoven|Ludwig", "Groß|Ida Marie"}, true},
      {"untitled name column among known ones", "Nr.;Kind;Klasse\n1;Anna Müller;7b\n2;Weiß, Jörg;7b\n",
       {"Müller|Anna", "Weiß|Jörg"}, true},
      {"no titles: class, sex and date are not names", "7b;Müller;Anna;w;01.02.2012\n7b;Weiß;Jörg;m;03.04.2012\n",
       {"Müller|Anna", "Weiß|Jörg"}, false},
      {"no titles: class and a whole name", "7b;Müller, Anna\n7b;Weiß, Jörg\n", {"Müller|Anna", "Weiß|Jörg"}, false},
      {"no titles, commas between the fields", "Müller, Anna, 7b\nWeiß, Jörg, 7b\n", {"Müller|Anna", "Weiß|Jörg"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClassList list = ParseClassList(c.bytes);
    EXPECT_EQ(list.refusal, ClassListRefusal::None);
    EXPECT_EQ(Names(list), c.names);
    EXPECT_EQ(list.header, c.header);
    // None of these rows may lose a line: a name in an unexpected column must be found, not passed
    // over as a line without two names.
    EXPECT_EQ(list.skipped, 0);
  }
}

// Where neither the titles nor the contents tell which column holds the
// names, the list gives none rather than a guess.
TEST(ClassListParse, NoGuessAtTheNameColumn) {
  // The first list differs from the accepted "7b;Müller;Anna;w;01.02.2012" in that "Berlin" looks
  // as much like a name as "Anna" does, so no two columns stand out.
  const char* cases[] = {
      "Müller;Anna;Berlin\nWeiß;Jörg;Köln\n",                       // three columns of words, no titles
      "Nr.;Kind;Erziehungsberechtigte\n1;Anna Müller;Eva Müller\n",  // two untitled columns of names
      "Klasse;Geburtsdatum;Bemerkung\n7b;01.02.2012;Anna Müller\n7b;03.04.2012;Jörg Weiß\n",
      "Name;Schüler\nMüller, Anna;Anna Müller\n",                    // two columns titled as whole names
  };
  for (const char* bytes : cases) {
    SCOPED_TRACE(bytes);
    const ClassList list = ParseClassList(bytes);
    // The refusal is checked as well as the empty list, because a file without usable names also
    // gives no names but is reported with ClassListRefusal::None.
    EXPECT_EQ(list.refusal, ClassListRefusal::NoNameColumn);
    EXPECT_TRUE(list.names.empty());
  }
}

// A test file of two students in two columns, the names as given (UTF-8).
std::string ExamFile(const std::vector<std::pair<std::string, std::string>>& students) {
  // The student count in the head is taken from the vector, so the head always agrees with the
  // students that follow. The last two head lines, 10 and 20, are the points of the two tasks.
  std::string seq = "Englisch 2\r\n\r\n01.03.26\r\n8a\r\n 2 \r\n 0 \r\n 2 \r\n " + std::to_string(students.size()) +
                    " \r\n 90 \r\n 80 \r\n 70 \r\n 60 \r\n 50 \r\nStandard\r\n 10 \r\n 20 \r\n";
  // Each student takes four lines: first name, last name and the points 1 and 2 for the two tasks.
  // The first name comes first here, so the pair {"Anna", "Meier"} is read back by Names() as
  // "Meier|Anna". An empty name still writes its line, which keeps the lines after it in step.
  for (const auto& [first, last] : students) seq += Utf8ToCp437(first) + "\r\n" + Utf8ToCp437(last) + "\r\n 1 \r\n 2 \r\n";
  return seq;
}

// The head of the program's CSV export, up to its table's column titles.
const char* kExportHead =
    "\xEF\xBB\xBFName der Arbeit;Englisch 2\r\nThema der Arbeit;\r\nDatum der Arbeit;01.03.26\r\n"
    "Name der Klasse;8a\r\nMaßstab;Standard\r\nNote 1 ab %;90\r\nNote 2 ab %;80\r\nNote 3 ab %;70\r\n"
    "Note 4 ab %;60\r\nNote 5 ab %;50\r\n\r\n"
    "Nr.;Nachname;Vorname;Aufgabe 1;Aufgabe 2;Punktsumme;Anteil in %;Note\r\n"
    ";erreichbare Punkte;;10;20;30\r\n";
// Begins with a line break, so that after the last student row, which ends its own line, a blank
// line closes the table. The sums and the grade counts that follow must not turn into students,
// even though "1;0" starts with a number as a student row does.
const char* kExportTail =
    "\r\n;Punktsumme;;2;4;6\r\n;Anteil in %;;10;10;10\r\n\r\nNote;Anzahl\r\n1;0\r\n2;0\r\n3;0\r\n4;0\r\n5;0\r\n"
    "6;2\r\nDurchschnitt;6\r\n";

TEST(ClassListParse, OwnFilesAndRefusals) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;
    ClassListKind kind;
    ClassListRefusal refusal;
  };
  // Grows in steps of 12 bytes until it is just past the limit, so the content is a good list and
  // only its size can be the reason for the refusal.
  std::string huge;
  while (huge.size() <= kMaxClassListBytes) huge += "Meier;Anna\r\n";
  // The 12 bytes cut off are the two points lines of Ben Kurz, five bytes each, and the CR LF
  // after "Kurz". The head still announces two students, but the second has no points.
  std::string damaged = ExamFile({{"Anna", "Meier"}, {"Ben", "Kurz"}});
  damaged.resize(damaged.size() - 12);  // ends before its last student
  std::string numbered;
  std::vector<std::string> numberedNames;
  // Half of the lines are bare numbers here, and the list must still be accepted. Compare the row
  // "mostly lines without names", where four of five lines are single words and the file is
  // refused.
  for (int i = 1; i <= 20; ++i) {
    numbered += std::to_string(i) + "\r\nMeier;Anna\r\n";
    numberedNames.push_back("Meier|Anna");
  }
  // In the export an apostrophe comes off only where it guards a formula sign: "'=Meier" gives
  // "=Meier", while "'Apostroph" keeps its own. A cell holding ="10" gives 10. Exports and test
  // files keep a student with only one of the two names, unlike plain lists, where such a line is
  // skipped. The rows with zero bytes pass an explicit length, because the string would otherwise
  // end at the first zero.
  const std::vector<Case> cases = {
      {"the program's export, the formula guard taken off",
       kExportHead + std::string("1;'=Meier;'+Anna;1;2;3;10;6\r\n2;\"O\"\"Neill; Jr.\";'-Ben;1;2;3;10;6\r\n"
                                 "3;Groß;;0;0;0;0;6\r\n4;'Apostroph;Ida;0;0;0;0;6\r\n"
                                 "5;\"=\"\"10\"\"\";\"=\"\"3,5\"\"\";0;0;0;0;6\r\n") + kExportTail,
       {"=Meier|+Anna", "O\"Neill; Jr.|-Ben", "Groß|", "'Apostroph|Ida", "10|3,5"}, ClassListKind::ResultsExport,
       ClassListRefusal::None},
      {"the export saved again by a spreadsheet, with commas and without BOM",
       "Name der Arbeit,Englisch 2\nNote 1 ab %,90\n\nNr.,Nachname,Vorname,Aufgabe 1,Punktsumme\n"
       ",erreichbare Punkte,,10,10\n1,Meier,Anna,1,1\n\nNote,Anzahl\n",
       {"Meier|Anna"}, ClassListKind::ResultsExport, ClassListRefusal::None},
      {"a test file", ExamFile({{"Anna", "Müller"}, {"", "Weiß"}, {"Ben", ""}}), {"Müller|Anna", "Weiß|", "|Ben"},
       ClassListKind::ExamFile, ClassListRefusal::None},
      {"a test file's long name is cut", ExamFile({{"Anna", std::string(300, 'x')}}), {std::string(20, 'x') + "|Anna"},
       ClassListKind::ExamFile, ClassListRefusal::None},
      {"a test file that does not load", damaged, {}, ClassListKind::ExamFile, ClassListRefusal::BrokenExamFile},
      {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20), {}, ClassListKind::List,
       ClassListRefusal::NotAList},
      {"UTF-16 without its byte-order mark", std::string("M\0e\0i\0e\0r\0;\0A\0n\0n\0a\0\r\0\n\0", 24), {},
       ClassListKind::List, ClassListRefusal::NotAList},
      {"mostly lines without names", "Elternbrief\nAnna Meier\nBitte\nbis\nFreitag\n", {}, ClassListKind::List,
       ClassListRefusal::NotAList},
      {"larger than any class list", huge, {}, ClassListKind::List, ClassListRefusal::TooLarge},
      {"a number on a line of its own before each name", numbered, numberedNames, ClassListKind::List, ClassListRefusal::None},
      {"columns without a name", "12;7b;01.02.2012\n13;7b;03.04.2012\n", {}, ClassListKind::List,
       ClassListRefusal::None},
      {"a Ctrl-Z ends the text", "Meier;Anna\r\n\x1A\x1A\x1A", {"Meier|Anna"},
       ClassListKind::List, ClassListRefusal::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClassList list = ParseClassList(c.bytes);
    EXPECT_EQ(Names(list), c.names);
    // The kind is set even when the file is refused: the damaged test file is still reported as an
    // ExamFile, which lets the user be told that the test is unreadable rather than that the file
    // is no list.
    EXPECT_EQ(list.kind, c.kind);
    EXPECT_EQ(list.refusal, c.refusal);
  }
}

// A test with two tasks and no students, saved as a file the user opens.
const char* kEmptyTest =
    "Englisch 2\r\n\r\n01.03.26\r\n8a\r\n 2 \r\n 0 \r\n 2 \r\n 0 \r\n 90 \r\n 80 \r\n 70 \r\n 60 \r\n 50 \r\n"
    "Standard\r\n 10 \r\n 20 \r\n";

// Opens the test file of the folder, then chooses "Klassenliste einlesen"
// and the first list of the folder.
void OpenTestAndImport(Harness& h) {
  // The keys are handed over before h.Run() starts the program, so the files must be in the folder
  // by then or the choices land elsewhere. The chooser for lists offers ".seq" files too. The
  // callers therefore give their list a name that sorts before the test file, as "8a.csv" before
  // "test.seq"; a list that sorts after it would not be the first entry.
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
  h.Type("k");
  h.Keys({ui::kKeyEnter});
}

// Binary mode keeps CR LF and zero bytes as given. The stream is a temporary that closes at the
// end of the statement, so the file is complete when the program opens it.
void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string ThirtyNames() {
  // As a spreadsheet writes them: a header, CR LF, a byte-order mark.
  std::string list = "\xEF\xBB\xBFNachname;Vorname\r\n";
  for (int i = 1; i <= 30; ++i) list += "Schüler" + std::to_string(i) + ";Vor" + std::to_string(i) + "\r\n";
  return list;
}

TEST(ClassListImport, ThirtyNamesBecomeStudentsWithoutPoints) {
  Harness h;
  testing::ShipSettings(h);
  // The open test supplies the two tasks and no students, so the thirty students and their points
  // checked below can come only from the import.
  Write(h.tmp.path() / "test.seq", kEmptyTest);
  Write(h.tmp.path() / "8a.csv", ThirtyNames());
  Write(h.tmp.path() / "notiz.doc", "Meier;Anna\n");  // not offered
  OpenTestAndImport(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // The list of the students now stored.
  EXPECT_NE(h.Row(2).find("Liste aller gespeicherten Schüler"), std::string::npos) << h.Row(2);
  EXPECT_NE(h.Row(23).find("30 Namen übernommen !"), std::string::npos) << h.Row(23);
  // The list shows 18 students in a column, in rows 4 to 21. Number 19 starts the second column at
  // row 4, which puts number 30 in row 4 + 11 = 15.
  EXPECT_EQ(h.Row(4, 5, 20), " 1 Schüler1, Vor1   ");
  EXPECT_EQ(h.Row(21, 5, 22), " 18 Schüler18, Vor18  ");
  EXPECT_EQ(h.Row(4, 41, 22), " 19 Schüler19, Vor19  ");
  EXPECT_EQ(h.Row(15, 41, 22), " 30 Schüler30, Vor30  ");

  // A reference, not a copy: it also shows the points entered in the second run further down.
  const Exam& t = h.z.exam;
  // Stops the test on a wrong count, since the loop reads students 1 to 30. Students and tasks are
  // counted from 1.
  ASSERT_EQ(t.StudentCount, 30);
  for (int s = 1; s <= 30; ++s) {
    EXPECT_EQ(Cp437ToUtf8(t.LastName[s]), "Schüler" + std::to_string(s));
    EXPECT_EQ(t.FirstName[s], "Vor" + std::to_string(s));
    // A default Tenths() is how the exam stores a task without points, so an imported student
    // looks like one whose points were not entered yet.
    EXPECT_EQ(t.Points[s][1], Tenths());
    EXPECT_EQ(t.Points[s][2], Tenths());
  }

  // Points are entered as before: the change form of the fifth student.
  h.Type("v");
  // The choice starts on the first student, so four steps down reach the fifth.
  for (int i = 1; i < 5; ++i) h.Keys({ui::kKeyDown});
  h.Keys({ui::kKeyEnter});
  h.Type("9");
  h.Keys({ui::kKeyTab, ui::kKeyTab});
  // The two tasks get 7.5 and 12, which makes the sum of 19.5 expected below.
  h.Type("7.5");
  h.Keys({ui::kKeyTab});
  h.Type("12");
  h.Keys({ui::kKeyEnter});
  // Goes on with the same h.z, so the imported students are still there. ShowTitle() takes up the
  // keys given since the first run ended.
  ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
  EXPECT_EQ(Results(t).PointSum(5), 19.5);
  // The names in the list by entry.
  h.Keys({ui::kKeyRight, ui::kKeyRight});
  h.Type("4");
  ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
  EXPECT_EQ(h.Row(5, 5, 10), "V.Schüler1");
  EXPECT_EQ(h.Row(9, 5, 10), "V.Schüler5");
  EXPECT_EQ(h.Row(9, 29, 8), ": 19.5 P");
}

// Each row imports one unsuitable file and expects its message in row 7 and an unchanged number of
// students.
TEST(ClassListImport, RefusalsImportNothing) {
  struct Case {
    const char* name;
    std::string list;
    int already;  // students in the test before
    const char* message;
  };
  // 40 names are more than the 36 students a test can hold, even when it is empty.
  std::string forty;
  for (int i = 1; i <= 40; ++i) forty += "Name" + std::to_string(i) + ", Anna\n";
  // With 30 students there already, 36 - 30 = 6 places are left, one too few for these seven.
  std::string seven;
  for (int i = 1; i <= 7; ++i) seven += "Neu" + std::to_string(i) + ";Ben\n";
  // This list also has far more than 36 names, yet the message must be the one about the size:
  // that check comes before the names are counted.
  std::string large;  // a list of real names, but larger than any class list
  for (int i = 0; large.size() <= 2'000'000; ++i) large += "Meier" + std::to_string(i) + ";Anna\r\n";
  std::string damaged = ExamFile({{"Anna", "Meier"}, {"Ben", "Kurz"}});
  damaged.resize(damaged.size() - 12);
  const std::vector<Case> cases = {
      {"too many names", forty, 0, "Die Liste hat 40 Namen - Platz nur für 36 Schüler !"},
      {"larger than a class list", large, 0, "Die Datei ist zu groß für eine Klassenliste !"},
      {"a program's file", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0Meier;Anna\n", 22), 0,
       "Die Datei ist keine Klassenliste !"},
      {"a letter", "Liebe Eltern,\nam Freitag\nfällt\nder\nUnterricht aus.\n", 0, "Die Datei ist keine Klassenliste !"},
      {"a test file that does not load", damaged, 0, "Die Arbeit in der Datei ist nicht lesbar !"},
      {"too many for the room left", seven, 30, "Die Liste hat 7 Namen - Platz nur für 6 Schüler !"},
      {"empty file", "", 0, "In der Datei steht kein brauchbarer Name !"},
      {"no usable line", "Nachname;Vorname\nKlasse8a\n;;\n", 0, "In der Datei steht kein brauchbarer Name !"},
      {"no telling which column holds the names", "Müller;Anna;Berlin\nWeiß;Jörg;Köln\n", 0,
       "Welche Spalte die Namen hält, ist nicht zu erkennen !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness for each row gives it an empty folder and a fresh exam, so no student or file
    // of the row before can affect the result.
    Harness h;
    testing::ShipSettings(h);
    Write(h.tmp.path() / "test.seq", kEmptyTest);
    Write(h.tmp.path() / "liste.txt", c.list);
    // The room left can be tested only with students in the test, so "30.csv" is imported first
    // and the list under test second.
    if (c.already > 0) {
      Write(h.tmp.path() / "30.csv", ThirtyNames());
      OpenTestAndImport(h);  // 30.csv comes first in the chooser
      ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
      ASSERT_EQ(h.z.exam.StudentCount, 30);
      h.Type("k");
      // One step down moves from "30.csv" to "liste.txt". No answer to the question about adding
      // to the students there is typed: the refusal has to come without it.
      h.Keys({ui::kKeyDown, ui::kKeyEnter});
      ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
    } else {
      OpenTestAndImport(h);
      ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    }
    EXPECT_NE(h.Row(7).find(std::string(c.message)), std::string::npos) << h.Row(7);
    // A list that does not fit is refused as a whole. The test with 30 students stays at 30 and is
    // not filled up to 36 with the first six names.
    EXPECT_EQ(h.z.exam.StudentCount, c.already);
  }
}

// A school office's export of whole names in quotes beside the class: the
// names split at their comma, the class left out.
TEST(ClassListImport, QuotedWholeNamesBesideTheClass) {
  Harness h;
  testing::ShipSettings(h);
  Write(h.tmp.path() / "test.seq", kEmptyTest);
  Write(h.tmp.path() / "7b.csv",
        "\"Name\";\"Klasse\"\r\n\"Müller, Anna\";\"7b\"\r\n\"Groß, Ida Marie\";\"7b\"\r\n");
  OpenTestAndImport(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(23).find("2 Namen übernommen !"), std::string::npos) << h.Row(23);
  EXPECT_EQ(h.Row(4, 5, 17), " 1 Müller, Anna  ");
  EXPECT_EQ(h.Row(5, 5, 22), " 2 Groß, Ida Marie    ");
  // The screen shows last and first name joined by a comma, so it would look the same if "Groß,
  // Ida Marie" had gone unsplit into one field. The stored fields show that it was split.
  const Exam& t = h.z.exam;
  ASSERT_EQ(t.StudentCount, 2);
  EXPECT_EQ(Cp437ToUtf8(t.LastName[2]), "Groß");
  EXPECT_EQ(Cp437ToUtf8(t.FirstName[2]), "Ida Marie");
}

// Last test's export handed to the import: its students, without the
// apostrophe the export puts before a name a spreadsheet would calculate.
TEST(ClassListImport, TheProgramsOwnExportGivesItsStudents) {
  // Holds the exported bytes beyond the block below, whose harness and folder are gone before the
  // import starts in a new one.
  std::string exported;
  {
    Harness h;
    testing::ShipSettings(h);
    // The only test file in this folder, so it is the one opened. The pairs are first name, then
    // last name, and signs that start a formula stand in both positions.
    Write(h.tmp.path() / "letzte.seq", ExamFile({{"+Anna", "=Meier"}, {"Ben", "Groß-Kurz"}, {"Ida", "@Home"}}));
    h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});  // open it
    h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft});
    h.Type("t");  // "Tabelle (CSV) ausgeben"
    // Typed without an extension; the program writes "letzte.csv".
    h.Type("letzte");
    h.Keys({ui::kKeyEnter, ui::kKeyEnter});
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    exported = ReadFileBytes(h.tmp.path() / "letzte.csv");
    // Makes sure there is an apostrophe to take off. Without this check the import could pass on
    // an export that guards nothing.
    ASSERT_NE(exported.find("'=Meier"), std::string::npos) << "the export guards the name";
  }
  Harness h;
  testing::ShipSettings(h);
  Write(h.tmp.path() / "test.seq", kEmptyTest);
  Write(h.tmp.path() / "letzte.csv", exported);
  OpenTestAndImport(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(23).find("3 Namen übernommen !"), std::string::npos) << h.Row(23);
  EXPECT_EQ(h.Row(4, 5, 16), " 1 =Meier, +Anna");
  EXPECT_EQ(h.Row(5, 5, 19), " 2 Groß-Kurz, Ben  ");
  EXPECT_EQ(h.Row(6, 5, 15), " 3 @Home, Ida  ");
  ASSERT_EQ(h.z.exam.StudentCount, 3);
  EXPECT_EQ(Cp437ToUtf8(h.z.exam.LastName[2]), "Groß-Kurz");
}

// The students of another test file: the chooser offers ".seq" files too.
TEST(ClassListImport, ATestFileGivesItsStudents) {
  Harness h;
  testing::ShipSettings(h);
  // "a.seq" sorts before "klasse.seq", so it is the test that gets opened, and one step down in
  // the list chooser reaches the other file.
  Write(h.tmp.path() / "a.seq", kEmptyTest);
  fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "class_24.seq", h.tmp.path() / "klasse.seq");
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});  // open a.seq
  h.Type("k");
  h.Keys({ui::kKeyDown, ui::kKeyEnter});  // klasse.seq
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(23).find("24 Namen übernommen !"), std::string::npos) << h.Row(23);
  EXPECT_EQ(h.Row(4, 5, 15), " 1 Müller, Anna");
  EXPECT_EQ(h.Row(5, 5, 13), " 2 Weiß, Jörg");
  const Exam& t = h.z.exam;
  ASSERT_EQ(t.StudentCount, 24);
  // 30 is 10 + 20 from the two tasks of a.seq. Only the names come over from the other file; its
  // tasks and points do not, so the first student has no points.
  EXPECT_EQ(t.TotalPoints, 30) << "the open test keeps its own tasks";
  EXPECT_EQ(t.Points[1][1], Tenths());
}

// A file of hundreds of megabytes is refused from its size, not read.
TEST(ClassListImport, AFileFarLargerThanAClassListIsNotRead) {
  Harness h;
  testing::ShipSettings(h);
  Write(h.tmp.path() / "test.seq", kEmptyTest);
  const fs::path big = h.tmp.path() / "gross.csv";
  // Starts with a good line, so the content at the start of the file gives no reason to refuse it.
  Write(big, "Meier;Anna\r\n");
  // 200 << 20 is 209,715,200 bytes. The size is given in the type resize_file() takes, and the
  // added part reads as zeros.
  fs::resize_file(big, std::uintmax_t{200} << 20);  // sparse: no disk taken
  OpenTestAndImport(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(7).find("Die Datei ist zu groß für eine Klassenliste !"), std::string::npos) << h.Row(7);
  EXPECT_EQ(h.z.exam.StudentCount, 0);
}

TEST(ClassListImport, AsksBeforeAddingToStudentsThere) {
  // Both answers run from the same start: two students with points in the test and two new names
  // in first-name-first form.
  for (const char* answer : {"n", "j"}) {
    SCOPED_TRACE(answer);
    Harness h;
    testing::ShipSettings(h);
    fs::copy_file(fs::path(ZEVA_SOURCE_DIR) / "tests" / "fixtures" / "three_columns.seq", h.tmp.path() / "t.seq");
    Write(h.tmp.path() / "neu.txt", "Ida Groß\nBen Kurz\n");
    OpenTestAndImport(h);
    h.Type("x");  // other keys leave the question standing
    h.Type(answer);
    ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    const Exam& t = h.z.exam;
    if (std::string(answer) == "n") {
      EXPECT_EQ(h.Row(1, 1, 4), "Zeva") << "back at the menu";
      // After "n" nothing of the list may be taken over, so the two students from the file are all
      // there are.
      EXPECT_EQ(t.StudentCount, 2);
    } else {
      // New students go behind the old ones, at 3 and 4. The points of the first student still add
      // up to 10.5, which shows that names and points were not shifted against each other.
      ASSERT_EQ(t.StudentCount, 4);
      EXPECT_EQ(Cp437ToUtf8(t.LastName[3]), "Groß");
      EXPECT_EQ(t.FirstName[4], "Ben");
      EXPECT_EQ(Cp437ToUtf8(t.LastName[1]), "Müller") << "the students there stay first";
      EXPECT_EQ(Results(t).PointSum(1), 10.5);
      EXPECT_NE(h.Row(23).find("2 Namen übernommen !"), std::string::npos) << h.Row(23);
    }
  }
}

TEST(ClassListImport, QuestionAndRefusalWithoutBasicData) {
  Harness h;
  testing::ShipSettings(h);
  // A usable list is in the folder, so the refusal can come only from the missing basic data. No
  // test is opened first, and "k" is the only key: the message must appear before any file is
  // chosen.
  Write(h.tmp.path() / "neu.txt", "Ida Groß\n");
  h.Type("k");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(7).find("Bitte erst die Grundgrößen eingeben !"), std::string::npos) << h.Row(7);
  EXPECT_EQ(h.z.exam.StudentCount, 0);
}

}  // namespace
}  // namespace zeva
