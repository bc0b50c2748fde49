// SPDX-License-Identifier: GPL-3.0-or-later
// The grade file of NRW's school administration (the "external grade
// module": JSON, usually gzipped, *.json.gz): read into a value that names
// what a teacher needs (school year, half-year, the grade catalogue, the
// teachers, learning groups, students and their grades per group), and
// written back with the teacher's grades. Every member of the file, known
// or not, is kept: a file read and written without changes differs at most
// in its layout. Bytes in, value out, and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/layer.h"

namespace zeva::store {

// The revisions of the file's structure that are read: 1 (the previous,
// the teachers of a learning group in "lehrerID") and 2 (the current, in
// "idsLehrer").
inline constexpr int kGradeFileOldestRevision = 1;
inline constexpr int kGradeFileNewestRevision = 2;

// The largest grade file that is read, on disk and unpacked alike: a larger
// one is refused before anything of it is read (a whole school's file is a
// few MB).
inline constexpr size_t kMaxGradeFileBytes = size_t{64} << 20;

// An entry of the grade catalogue ("noten"): "1+" ... "6", the Notenpunkte
// of the upper school, and marks that are no grade ("AT", "NT", ...), which
// have no points.
struct GradeFileNote {
  int64_t Id = 0;
  std::string Short;               // "kuerzel": what a grade field holds
  std::optional<int> Points;       // "notenpunkte", none for such marks
  std::string Text;                // "text": "befriedigend (minus)"
  bool operator==(const GradeFileNote&) const = default;
};

struct GradeFileTeacher {
  int64_t Id = 0;
  std::string Short;  // "kuerzel"
  std::string LastName, FirstName;
  bool operator==(const GradeFileTeacher&) const = default;
};

struct GradeFileSubject {
  int64_t Id = 0;
  std::string Short;    // "kuerzelAnzeige", else "kuerzel"
  std::string Name;     // "bezeichnung"
  bool operator==(const GradeFileSubject&) const = default;
};

// A year group ("jahrgaenge"): "8", "EF", "Q1".
struct GradeFileYearGroup {
  int64_t Id = 0;
  std::string Short;  // "kuerzelAnzeige", else "kuerzel"
  bool operator==(const GradeFileYearGroup&) const = default;
};

struct GradeFileClass {
  int64_t Id = 0;
  std::string Short;  // "kuerzelAnzeige", else "kuerzel"
  bool operator==(const GradeFileClass&) const = default;
};

// A learning group: a class's lessons in a subject (no course kind) or a
// course.
struct GradeFileGroup {
  int64_t Id = 0;                      // "id": the file's own id of the group
  int64_t SchoolId = 0;                // "kID": the course's or class's id at the school
  int64_t SubjectId = 0;               // "fachID"
  std::optional<int64_t> CourseKindId; // "kursartID": none for a class's lessons
  std::string Name;                    // "bezeichnung": "D-GK4"
  std::string CourseKind;              // "kursartKuerzel": "GK"
  std::vector<int64_t> TeacherIds;     // "idsLehrer" (revision 2), "lehrerID" (1)
  int WeeklyHours = 0;                 // "wochenstunden"
  bool operator==(const GradeFileGroup&) const = default;
};

// A kind of partial grade ("teilleistungsarten"): "Klassenarbeit".
struct GradeFilePartKind {
  int64_t Id = 0;
  std::string Name;  // "bezeichnung"
  bool operator==(const GradeFilePartKind&) const = default;
};

// A partial grade ("teilleistungen") of a student in a group.
struct GradeFilePart {
  int64_t Id = 0;
  int64_t KindId = 0;        // "artID": into "teilleistungsarten"
  std::string Date;          // "datum"
  std::string Remark;        // "bemerkung"
  std::string Note;          // "note": a "kuerzel" of the catalogue, "" for none
  bool operator==(const GradeFilePart&) const = default;
};

// A student's grades in one learning group ("leistungsdaten").
struct GradeFileResult {
  int64_t Id = 0;
  int64_t GroupId = 0;                     // "lerngruppenID"
  std::string Note;                        // "note": "" while none is given
  std::string NoteStamp;                   // "tsNote"
  std::string QuarterNote;                 // "noteQuartal"
  std::string QuarterNoteStamp;            // "tsNoteQuartal"
  std::optional<int> Absences;             // "fehlstundenFach"
  std::optional<int> UnexcusedAbsences;    // "fehlstundenUnentschuldigtFach"
  std::string Remarks;                     // "fachbezogeneBemerkungen"
  std::vector<GradeFilePart> Parts;
  bool operator==(const GradeFileResult&) const = default;
};

struct GradeFileStudent {
  int64_t Id = 0;  // "id": the student's id at the school, her identity
  std::string LastName, FirstName;  // UTF-8, as in the file
  std::string Sex;                  // "geschlecht"
  int64_t ClassId = 0;              // "klasseID"
  int64_t YearGroupId = 0;          // "jahrgangID"
  std::vector<GradeFileResult> Results;
  bool operator==(const GradeFileStudent&) const = default;
};

// The member the writer keeps the whole document in, unchanged.
struct GradeFileDocument;

struct GradeFile {
  int Revision = 0;                  // "enmRevision"
  int64_t SchoolNumber = 0;          // "schulnummer"
  int SchoolYear = 0;                // "schuljahr": 2026 for 2026/27
  int Sections = 0;                  // "anzahlAbschnitte": 2 half-years, 4 quarters
  int CurrentSection = 0;            // "aktuellerAbschnitt"
  std::optional<int64_t> TeacherId;  // "lehrerID": none when the file is the school's whole
  std::string SchoolForm;            // "schulform"
  std::vector<GradeFileNote> Notes;
  std::vector<GradeFileTeacher> Teachers;
  std::vector<GradeFileSubject> Subjects;
  std::vector<GradeFileYearGroup> YearGroups;
  std::vector<GradeFileClass> Classes;
  std::vector<GradeFilePartKind> PartKinds;
  std::vector<GradeFileGroup> Groups;
  std::vector<GradeFileStudent> Students;

  bool Gzipped = false;  // written back gzipped as it came
  std::shared_ptr<const GradeFileDocument> Document;

  // The catalogue's entry of a grade (none for "": an entry without its
  // short form is no grade to give).
  const GradeFileNote* FindNote(std::string_view shortName) const;
  // The catalogue's grade of so many Notenpunkte (0..15), for a course of
  // the upper school; none when the catalogue has none.
  const GradeFileNote* NoteWithPoints(int points) const;
  const GradeFileGroup* FindGroup(int64_t id) const;
  const GradeFileStudent* FindStudent(int64_t id) const;
  const GradeFileSubject* FindSubject(int64_t id) const;
  const GradeFileYearGroup* FindYearGroup(int64_t id) const;
  const GradeFileClass* FindClass(int64_t id) const;
  const GradeFileTeacher* FindTeacher(int64_t id) const;
  const GradeFilePartKind* FindPartKind(int64_t id) const;
  // The groups the file's teacher teaches (all groups when the file names
  // no teacher).
  std::vector<const GradeFileGroup*> TeachersGroups() const;
};

// What a read gives: the file, or why it is none (CP437, one line).
struct GradeFileRead {
  std::optional<GradeFile> File;
  std::string Error;
  // LoadGradeFile: the file's bytes as they were read, with the file.
  std::string Bytes;
};

// Reads a grade file's bytes: plain JSON or gzip. A damaged file, one of
// another revision, or one larger than kMaxGradeFileBytes unpacked, is no
// file, with the reason.
GradeFileRead ReadGradeFile(std::string_view bytes);

// Reads the grade file at path. A file larger than kMaxGradeFileBytes is
// refused before anything of it is read; a file that cannot be read says
// why, as a damaged one does.
GradeFileRead LoadGradeFile(const std::filesystem::path& path);

// A partial grade to set, by its id in the student's group.
struct GradePartChange {
  int64_t Id = 0;
  std::string Note;
};

// What the teacher gives for one student in one group; what is not given
// stays as it is.
struct GradeChange {
  int64_t StudentId = 0;
  int64_t GroupId = 0;
  std::optional<std::string> Note;         // a "kuerzel" of the catalogue
  std::optional<std::string> QuarterNote;  // a "kuerzel" of the catalogue
  std::optional<int> Absences;
  std::optional<int> UnexcusedAbsences;
  std::vector<GradePartChange> Parts;
};

struct GradeFileWrite {
  // The file's bytes (gzipped when it came so); empty when anything was
  // refused: nothing is written then.
  std::string Bytes;
  // Each refused change in words (CP437): a grade not in the catalogue, a
  // student or group the file does not know, a count below zero.
  std::vector<std::string> Refused;
  // How many values changed (each with its time stamp).
  int Changed = 0;
};

// The file with the changes. A value that differs from the file's gets the
// time stamp stamp ("2026-01-29 14:03:07.512", the format's) in its "ts…"
// member; a value given as it already is changes nothing.
GradeFileWrite WriteGradeFile(const GradeFile& file, const std::vector<GradeChange>& changes,
                              std::string_view stamp);

// Writes a grade file's bytes to path as every file of the program is
// written (a temporary file renamed into place; the old file stays when
// that fails): a failure is the run-time error.
void SaveGradeFile(const std::filesystem::path& path, std::string_view bytes);

// What the teacher should see before the file is written, in one list
// (CP437): a file of another school year (schoolYear: 2026 for 2026/27) or
// half-year (1 or 2; a file in quarters counts quarters 1 and 2 as the
// first half), and every student of the teacher's groups who has no report
// grade yet, neither in the file nor among the changes. A group is named by
// groupNames (UTF-8, by the group's id) where it is there, else by the
// file's name of it.
std::vector<std::string> GradeFileChecks(const GradeFile& file, const std::vector<GradeChange>& changes,
                                         int schoolYear, int half,
                                         const std::map<int64_t, std::string>& groupNames = {});

// The format's time stamp of a moment: local time with milliseconds.
std::string GradeFileStamp(int64_t unixMilliseconds);

// Whether two files hold the same document, member for member.
bool SameGradeDocument(const GradeFile& a, const GradeFile& b);

// Whether bytes begin as a gzip stream does.
bool LooksGzipped(std::string_view bytes);

}  // namespace zeva::store
