// Class lists: the names of a class read from a text or CSV file, and their
// import in the student entry.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/fileio.h"
#include "files/class_list.h"
#include "harness.h"
#include "shell/shell.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Harness;

// "Last|First" per name, as UTF-8.
std::vector<std::string> Names(const ClassList& list) {
  std::vector<std::string> out;
  for (const ClassListName& n : list.names) out.push_back(Cp437ToUtf8(n.last) + "|" + Cp437ToUtf8(n.first));
  return out;
}

std::string Utf16Le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

TEST(ClassListParse, LineFormsEncodingsAndHeaders) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> names;
    TextEncoding encoding;
    bool header;
    int skipped;
  };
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
      {"lines without two names", "Müller;Anna\nKlassenlehrer\n;Jörg\nWeiß;\n", {"Müller|Anna"}, TextEncoding::Utf8,
       false, 3},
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
    SCOPED_TRACE(c.name);
    const ClassList list = ParseClassList(c.bytes);
    EXPECT_EQ(Names(list), c.names);
    EXPECT_EQ(list.encoding, c.encoding);
    EXPECT_EQ(list.header, c.header);
    EXPECT_EQ(list.skipped, c.skipped);
  }
}

// A test with two tasks and no students, saved as a file the user opens.
const char* kEmptyTest =
    "Englisch 2\r\n\r\n01.03.26\r\n8a\r\n 2 \r\n 0 \r\n 2 \r\n 0 \r\n 90 \r\n 80 \r\n 70 \r\n 60 \r\n 50 \r\n"
    "Standard\r\n 10 \r\n 20 \r\n";

// Opens the test file of the folder, then chooses "Klassenliste einlesen"
// and the first list of the folder.
void OpenTestAndImport(Harness& h) {
  h.Keys({ui::kKeyLeft, ui::kKeyLeft, ui::kKeyLeft, ui::kKeyEnter, ui::kKeyEnter});
  h.Type("k");
  h.Keys({ui::kKeyEnter});
}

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
  Write(h.tmp.path() / "englisch.seq", kEmptyTest);
  Write(h.tmp.path() / "8a.csv", ThirtyNames());
  Write(h.tmp.path() / "notiz.doc", "Meier;Anna\n");  // not offered
  OpenTestAndImport(h);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  // The list of the students now stored.
  EXPECT_NE(h.Row(2).find("Liste aller gespeicherten Schüler"), std::string::npos) << h.Row(2);
  EXPECT_NE(h.Row(23).find("30 Namen übernommen !"), std::string::npos) << h.Row(23);
  EXPECT_EQ(h.Row(4, 5, 20), " 1 Schüler1, Vor1   ");
  EXPECT_EQ(h.Row(21, 5, 22), " 18 Schüler18, Vor18  ");
  EXPECT_EQ(h.Row(4, 41, 22), " 19 Schüler19, Vor19  ");
  EXPECT_EQ(h.Row(15, 41, 22), " 30 Schüler30, Vor30  ");

  const Exam& t = h.z.exam;
  ASSERT_EQ(t.StudentCount, 30);
  for (int s = 1; s <= 30; ++s) {
    EXPECT_EQ(Cp437ToUtf8(t.LastName[s]), "Schüler" + std::to_string(s));
    EXPECT_EQ(t.FirstName[s], "Vor" + std::to_string(s));
    EXPECT_EQ(t.PointSum[s], 0);
    EXPECT_EQ(t.Points[s][1], 0);
    EXPECT_EQ(t.Points[s][2], 0);
  }

  // Points are entered as before: the change form of the fifth student.
  h.Type("v");
  for (int i = 1; i < 5; ++i) h.Keys({ui::kKeyDown});
  h.Keys({ui::kKeyEnter});
  h.Type("9");
  h.Keys({ui::kKeyTab, ui::kKeyTab});
  h.Type("7.5");
  h.Keys({ui::kKeyTab});
  h.Type("12");
  h.Keys({ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
  EXPECT_EQ(t.PointSum[5], 19.5);
  // The names in the list by entry.
  h.Keys({ui::kKeyRight, ui::kKeyRight});
  h.Type("4");
  ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
  EXPECT_EQ(h.Row(5, 5, 10), "V.Schüler1");
  EXPECT_EQ(h.Row(9, 5, 10), "V.Schüler5");
  EXPECT_EQ(h.Row(9, 29, 8), ": 19.5 P");
}

TEST(ClassListImport, RefusalsImportNothing) {
  struct Case {
    const char* name;
    std::string list;
    int already;  // students in the test before
    const char* message;
  };
  std::string forty;
  for (int i = 1; i <= 40; ++i) forty += "Name" + std::to_string(i) + ", Anna\n";
  std::string seven;
  for (int i = 1; i <= 7; ++i) seven += "Neu" + std::to_string(i) + ";Ben\n";
  const std::vector<Case> cases = {
      {"too many names", forty, 0, "Die Liste hat 40 Namen - Platz nur für 36 Schüler !"},
      {"too many for the room left", seven, 30, "Die Liste hat 7 Namen - Platz nur für 6 Schüler !"},
      {"empty file", "", 0, "In der Datei steht kein brauchbarer Name !"},
      {"no usable line", "Nachname;Vorname\nKlasse8a\n;;\n", 0, "In der Datei steht kein brauchbarer Name !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    testing::ShipSettings(h);
    Write(h.tmp.path() / "englisch.seq", kEmptyTest);
    Write(h.tmp.path() / "liste.txt", c.list);
    if (c.already > 0) {
      Write(h.tmp.path() / "30.csv", ThirtyNames());
      OpenTestAndImport(h);  // 30.csv comes first in the chooser
      ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
      ASSERT_EQ(h.z.exam.StudentCount, 30);
      h.Type("k");
      h.Keys({ui::kKeyDown, ui::kKeyEnter});
      ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
    } else {
      OpenTestAndImport(h);
      ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
    }
    EXPECT_NE(h.Row(7).find(std::string(c.message)), std::string::npos) << h.Row(7);
    EXPECT_EQ(h.z.exam.StudentCount, c.already);
  }
}

TEST(ClassListImport, AsksBeforeAddingToStudentsThere) {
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
      EXPECT_EQ(t.StudentCount, 2);
    } else {
      ASSERT_EQ(t.StudentCount, 4);
      EXPECT_EQ(Cp437ToUtf8(t.LastName[3]), "Groß");
      EXPECT_EQ(t.FirstName[4], "Ben");
      EXPECT_EQ(Cp437ToUtf8(t.LastName[1]), "Müller") << "the students there stay first";
      EXPECT_EQ(t.PointSum[1], 10.5);
      EXPECT_NE(h.Row(23).find("2 Namen übernommen !"), std::string::npos) << h.Row(23);
    }
  }
}

TEST(ClassListImport, QuestionAndRefusalWithoutBasicData) {
  Harness h;
  testing::ShipSettings(h);
  Write(h.tmp.path() / "neu.txt", "Ida Groß\n");
  h.Type("k");
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  EXPECT_NE(h.Row(7).find("Bitte erst die Grundgrößen eingeben !"), std::string::npos) << h.Row(7);
  EXPECT_EQ(h.z.exam.StudentCount, 0);
}

}  // namespace
}  // namespace zeva
