// SPDX-License-Identifier: GPL-3.0-or-later
// The school administration's grade file: read plain or gzipped in both
// revisions, written back with the teacher's grades and nothing else
// changed (compared with jq), refusals that write nothing, damaged and too
// large files that say why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "base/fileio.h"
#include "harness.h"
#include "run_program.h"
#include "grade_file_util.h"
#include "store/grade_file_format.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::Shell;
using testing::TempDir;

using testing::Change;
using testing::kStamp;
using testing::ReadOrFail;
using testing::Small;
using testing::Utf8;
const auto& kFixtures = testing::kGradeFixtures;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }


// The JSON of a file, plain or gzipped, in jq's sorted form.
std::string SortedJson(const fs::path& file) {
  return Shell("gzip -dcf " + Quote(file) + " | jq -S .");
}

// The leaves (scalars and nulls) whose values differ between two files,
// plain or gzipped, as "schueler.0.leistungsdaten.0.note", sorted, one blank
// between them.
std::string DifferingLeaves(const fs::path& a, const fs::path& b) {
  TempDir tmp;
  const fs::path pa = tmp.path() / "a.json", pb = tmp.path() / "b.json";
  Shell("gzip -dcf " + Quote(a) + " > " + Quote(pa) + "; gzip -dcf " + Quote(b) + " > " + Quote(pb));
  const std::string program =
      "def leaves: [paths(type != \"object\" and type != \"array\")];"
      " $a[0] as $x | $b[0] as $y"
      " | [(($x | leaves) + ($y | leaves) | unique)[]"
      "    | select(. as $p | ($x | getpath($p)) != ($y | getpath($p)))]"
      " | map(map(tostring) | join(\".\")) | sort | join(\" \")";
  std::string out = Shell("jq -nr --slurpfile a " + Quote(pa) + " --slurpfile b " + Quote(pb) + " '" + program + "' 2>&1");
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// What jq's filter (without single quotes) gives for a file, plain or gzipped.
std::string Jq(const fs::path& file, const std::string& filter) {
  return Shell("gzip -dcf " + Quote(file) + " | jq -r '" + filter + "'");
}



TEST(GradeFile, ReadsBothRevisionsPlainAndGzipped) {
  TempDir tmp;
  const fs::path gz = tmp.path() / "noten.json.gz";
  Shell("gzip -c " + Quote(kFixtures / "enm_rev2.json") + " > " + Quote(gz));
  struct Case {
    fs::path file;
    int revision;
    bool gzipped;
  } cases[] = {
      {kFixtures / "enm_rev2.json", 2, false},
      {kFixtures / "enm_rev1.json", 1, false},
      {gz, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    GradeFileRead read = LoadGradeFile(c.file);
    ASSERT_TRUE(read.File) << Utf8(read.Error);
    const GradeFile& f = *read.File;
    EXPECT_EQ(f.Revision, c.revision);
    EXPECT_EQ(f.Gzipped, c.gzipped);
    EXPECT_EQ(f.SchoolYear, 2026);
    EXPECT_EQ(f.Sections, 2);
    EXPECT_EQ(f.CurrentSection, 1);
    EXPECT_EQ(f.TeacherId, 42);
    // The catalogue: grades with their Notenpunkte and marks without.
    ASSERT_EQ(f.Notes.size(), 19u);
    EXPECT_EQ(f.FindNote("1+")->Points, 15);
    EXPECT_EQ(f.FindNote("6")->Points, 0);
    EXPECT_EQ(f.FindNote("NT")->Points, std::nullopt);
    EXPECT_EQ(f.FindNote("NT")->Text, "nicht teilgenommen");
    EXPECT_EQ(f.FindNote("12"), nullptr);
    // A course in Notenpunkte gives its grades by their points.
    for (auto [points, grade] : {std::pair{15, "1+"}, {11, "2"}, {5, "4"}, {1, "5-"}, {0, "6"}})
      EXPECT_EQ(f.NoteWithPoints(points)->Short, grade) << points;
    EXPECT_EQ(f.NoteWithPoints(16), nullptr);
    // The teachers of each group under the revision's own member name.
    std::vector<int64_t> mine;
    for (const GradeFileGroup* g : f.TeachersGroups()) mine.push_back(g->Id);
    EXPECT_EQ(mine, (std::vector<int64_t>{100, 101}));
    const GradeFileGroup* course = f.FindGroup(101);
    ASSERT_NE(course, nullptr);
    EXPECT_EQ(course->Name, "M-GK1");
    EXPECT_EQ(course->CourseKind, "GK");
    EXPECT_EQ(course->CourseKindId, 7);
    EXPECT_EQ(f.FindGroup(100)->CourseKindId, std::nullopt);
    EXPECT_EQ(f.FindSubject(f.FindGroup(100)->SubjectId)->Name, "Mathematik");
    EXPECT_EQ(f.FindGroup(103)->TeacherIds, (std::vector<int64_t>{43}));
    EXPECT_EQ(f.FindTeacher(42)->LastName, "Müller");
    // Students by the school's ids, names as UTF-8 (ş has no CP437 glyph).
    ASSERT_EQ(f.Students.size(), 5u);
    const GradeFileStudent* ayse = f.FindStudent(1001);
    ASSERT_NE(ayse, nullptr);
    EXPECT_EQ(ayse->LastName, "Özdemir");
    EXPECT_EQ(ayse->FirstName, "Ayşe");
    EXPECT_EQ(f.FindClass(ayse->ClassId)->Short, "7b");
    ASSERT_EQ(ayse->Results.size(), 2u);
    EXPECT_EQ(ayse->Results[0].GroupId, 100);
    EXPECT_EQ(ayse->Results[0].Note, "2-");
    EXPECT_EQ(ayse->Results[0].NoteStamp, "2026-11-02 08:15:00.000");
    EXPECT_EQ(ayse->Results[0].Absences, 2);
    EXPECT_EQ(ayse->Results[0].UnexcusedAbsences, 0);
    ASSERT_EQ(ayse->Results[0].Parts.size(), 1u);
    EXPECT_EQ(ayse->Results[0].Parts[0].Id, 50011);
    EXPECT_EQ(ayse->Results[0].Parts[0].Note, "2");
    EXPECT_EQ(f.FindStudent(1002)->Results[1].Note, "AT");
    EXPECT_EQ(f.FindStudent(1003)->Results[0].Note, "");
    EXPECT_EQ(f.FindStudent(1003)->Results[0].Absences, std::nullopt);
  }
}

TEST(GradeFile, AWriteWithoutChangesKeepsEveryMember) {
  TempDir tmp;
  const fs::path tabs = tmp.path() / "tabs.json";
  Shell("jq --tab . " + Quote(kFixtures / "enm_rev2.json") + " > " + Quote(tabs));
  const fs::path gz = tmp.path() / "noten.json.gz";
  Shell("gzip -c " + Quote(kFixtures / "enm_rev1.json") + " > " + Quote(gz));
  struct Case {
    fs::path in;
    bool sameBytes;  // the layout the writer gives is the file's own
  } cases[] = {
      {kFixtures / "enm_rev2.json", true},  // indented by two, as written by a tool
      {kFixtures / "enm_rev1.json", true},  // one line, as the server writes it
      {tabs, false},
      {gz, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.string());
    GradeFileRead read = LoadGradeFile(c.in);
    ASSERT_TRUE(read.File) << Utf8(read.Error);
    const GradeFileWrite w = WriteGradeFile(*read.File, {}, kStamp);
    ASSERT_TRUE(w.Refused.empty());
    EXPECT_EQ(w.Changed, 0);
    const fs::path out = tmp.path() / ("out-" + c.in.filename().string());
    SaveGradeFile(out, w.Bytes);
    if (c.sameBytes) {
      EXPECT_EQ(base::ReadFileBytes(out), base::ReadFileBytes(c.in));
    }
    EXPECT_EQ(LooksGzipped(base::ReadFileBytes(out)), read.File->Gzipped);
    EXPECT_EQ(DifferingLeaves(c.in, out), "");
    const std::string sorted = SortedJson(out);
    EXPECT_EQ(sorted, SortedJson(c.in));
    // Members this program does not know are there too.
    EXPECT_NE(sorted.find("erweiterungKuenftigerRevision"), std::string::npos);
    EXPECT_NE(sorted.find("\"kuenftig\""), std::string::npos);
    GradeFileRead again = LoadGradeFile(out);
    ASSERT_TRUE(again.File) << Utf8(again.Error);
    EXPECT_TRUE(SameGradeDocument(*again.File, *read.File));
  }
}

TEST(GradeFile, TheTeachersGradesChangeOnlyThemAndTheirStamps) {
  TempDir tmp;
  const fs::path gz = tmp.path() / "noten.json.gz";
  Shell("gzip -c " + Quote(kFixtures / "enm_rev2.json") + " > " + Quote(gz));
  for (const fs::path& in : {kFixtures / "enm_rev2.json", kFixtures / "enm_rev1.json", gz}) {
    SCOPED_TRACE(in.string());
    GradeFileRead read = LoadGradeFile(in);
    ASSERT_TRUE(read.File) << Utf8(read.Error);
    const std::vector<GradeChange> changes = {
        Change(1001, 100).note("2").part(50011, "2"),  // the partial grade as it is: no new stamp
        Change(1002, 100).note("3+").absences(6).unexcused(2),
        Change(1003, 100).note("NT"),
        Change(2001, 101).note("2-").quarter("2"),
        Change(2001, 103).note("1-"),  // as it is
        Change(2002, 101),             // nothing given
    };
    const GradeFileWrite w = WriteGradeFile(*read.File, changes, kStamp);
    ASSERT_TRUE(w.Refused.empty()) << Utf8(w.Refused.front());
    EXPECT_EQ(w.Changed, 7);
    const fs::path out = tmp.path() / ("out-" + in.filename().string());
    SaveGradeFile(out, w.Bytes);
    EXPECT_EQ(DifferingLeaves(in, out),
              "schueler.0.leistungsdaten.0.note schueler.0.leistungsdaten.0.tsNote"
              " schueler.1.leistungsdaten.0.fehlstundenFach schueler.1.leistungsdaten.0.fehlstundenUnentschuldigtFach"
              " schueler.1.leistungsdaten.0.note schueler.1.leistungsdaten.0.tsFehlstundenFach"
              " schueler.1.leistungsdaten.0.tsFehlstundenUnentschuldigtFach schueler.1.leistungsdaten.0.tsNote"
              " schueler.2.leistungsdaten.0.note schueler.2.leistungsdaten.0.tsNote"
              " schueler.3.leistungsdaten.0.note schueler.3.leistungsdaten.0.noteQuartal"
              " schueler.3.leistungsdaten.0.tsNote schueler.3.leistungsdaten.0.tsNoteQuartal");
    EXPECT_EQ(Jq(out, ".schueler[1].leistungsdaten[0] | [.note, .tsNote, .fehlstundenFach,"
                      " .fehlstundenUnentschuldigtFach, .tsFehlstundenFach] | map(tostring) | join(\"|\")"),
              std::string("3+|") + kStamp + "|6|2|" + kStamp + "\n");
    const GradeFile back = *LoadGradeFile(out).File;
    EXPECT_EQ(back.FindStudent(1003)->Results[0].Note, "NT");
    EXPECT_EQ(back.FindStudent(2001)->Results[0].QuarterNote, "2");
    EXPECT_EQ(back.FindStudent(1001)->Results[0].Parts[0].Note, "2");
    EXPECT_EQ(back.FindStudent(2001)->Results[1].NoteStamp, "2026-11-02 08:15:00.000");
  }
}


TEST(GradeFile, GzipMembersOneAfterTheOtherAreOneFile) {
  const GradeFileRead two = ReadGradeFile(Shell("printf '{\"enmRevision\":2,' | gzip -c; printf "
                                                "'\"schuljahr\":2026,\"aktuellerAbschnitt\":2}' | gzip -c"));
  ASSERT_TRUE(two.File) << Utf8(two.Error);
  EXPECT_EQ(two.File->CurrentSection, 2);
}

TEST(GradeFile, AFileTooLargeIsRefusedBeforeItIsRead) {
  TempDir tmp;
  // 100 MB on disk (a sparse file: nothing to read if the size is trusted).
  const fs::path big = tmp.path() / "gross.json";
  std::ofstream(big) << "{";
  fs::resize_file(big, 100u << 20);
  GradeFileRead read = LoadGradeFile(big);
  EXPECT_FALSE(read.File);
  EXPECT_EQ(Utf8(read.Error), "Die Notendatei ist größer als 64 MB und wird nicht gelesen.");
  // 100 MB once unpacked, from a gzip file of 100 kB.
  const fs::path bomb = tmp.path() / "bombe.json.gz";
  Shell("head -c 100000000 /dev/zero | gzip -1 > " + Quote(bomb));
  ASSERT_LT(fs::file_size(bomb), 1u << 20);
  read = LoadGradeFile(bomb);
  EXPECT_FALSE(read.File);
  EXPECT_EQ(Utf8(read.Error), "Die Notendatei ist ausgepackt größer als 64 MB und wird nicht gelesen.");
  // A file that is not there says so.
  read = LoadGradeFile(tmp.path() / "fehlt.json");
  EXPECT_FALSE(read.File);
  EXPECT_NE(Utf8(read.Error).find("Die Notendatei ist nicht zu lesen"), std::string::npos);
}

TEST(GradeFile, TheStampIsTheLocalTimeWithMilliseconds) {
  const char* old = std::getenv("TZ");
  const std::string kept = old ? old : "";
  struct Case {
    const char* tz;
    int64_t ms;
    const char* text;
  } cases[] = {
      {"UTC0", 1769695387512, "2026-01-29 14:03:07.512"},
      {"UTC0", 0, "1970-01-01 00:00:00.000"},
      {"UTC0", 1769695387009, "2026-01-29 14:03:07.009"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1769695387512, "2026-01-29 15:03:07.512"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1782741787000, "2026-06-29 16:03:07.000"},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    tzset();
    EXPECT_EQ(GradeFileStamp(c.ms), c.text) << c.tz;
  }
  if (old)
    setenv("TZ", kept.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace zeva
