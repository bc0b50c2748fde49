// SPDX-License-Identifier: GPL-3.0-or-later
// What a test file holds beyond the described lines: students marked absent
// or not yet marked, maxima with half points, the grading system.
//
// These are written as a block after the last student's lines, where a
// reader of the described format has stopped reading:
//
//   ZEVA-Zusatzdaten 1        the marker line, with the block's version
//   fehlt 3                   student 3 missed the test
//   ohne-punkte 5             student 5 has no points entered yet
//   kennung 2 9f3c0a71d2e4b856
//                             student 2's identity (16 hex digits), once
//                             something asked the test for its students'
//   maximum 2 12.5            column 2's maximum is 12.5 (its integer line holds 13)
//   notensystem punkte        "tendenz" or "punkte"; whole grades when absent
//   notenpunkte 95 90 ... 20  with "punkte": the key the test is graded by
//   tendenz anteil 3 gewicht 333
//                             with "tendenz": the rule its tendencies follow
//   fach Mathematik           the subject, the rest of the line (20 characters at most)
//
// Lines with other words are kept as they are and written back, so that a
// file of a later version loses nothing when it is saved again. A line that
// is not understood is set aside and said; the test opens from the others. A test that
// uses none of this has no block, and its file stays byte for byte as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/layer.h"
#include "core/exam.h"
#include "core/grading.h"

namespace zeva::store {

struct ExamExtras {
  std::map<int, StudentMark> Marks;  // 1-based students that are not simply marked
  std::map<int, StudentId> Ids;      // 1-based students that have an identity
  std::map<int, int> MaxTenths;      // 1-based columns whose maximum is not whole, in tenths
  GradingSystem System = GradingSystem::Whole;
  PointsKey Key = kStandardPointsKey;  // written with the points system
  TendencyRule Tendency;               // written with the tendency system
  std::string Subject;               // the subject, CP437; empty when not given
  std::vector<std::string> Unknown;  // lines of a later version, kept in their order

  bool Empty() const {
    return Marks.empty() && Ids.empty() && MaxTenths.empty() && System == GradingSystem::Whole && Subject.empty() &&
           Unknown.empty();
  }
  bool operator==(const ExamExtras&) const = default;
};

// The integer line of a maximum that is not whole: rounded up, so that no
// student exceeds 100 % in a reader that knows only whole maxima.
int WholeMaximum(int tenths);

// The block's bytes (CR LF lines), or "" when the extras are empty.
std::string ExamExtrasBytes(const ExamExtras& extras);

// A line of a test file that was not taken as it stands, or a value the
// forms would not take, for the teacher to be told when the file is opened.
struct FileNote {
  int line = 0;         // the file's line, from 1
  std::string quote;    // the line as it stands (CP437)
  std::string words;    // what became of it, in words (CP437; lines split by \n)
  bool setAside = false;  // not in the test, not written back by a save
};

// Words of a note from UTF-8 lines split by \n: each line in CP437.
std::string NoteWords(std::string_view utf8);

// Reads the lines that follow the described part of a file, from index
// `first` on. No line there gives empty extras. A marker of a later version
// is read as far as its words are known; lines with other words are kept.
// A line that is not understood (a known word whose values are no numbers,
// not one of its words or outside the test's students or columns; an
// identity given to two students; a maximum outside 0.1..3276.7) is set aside: the rest of the block is read
// as if it were not there. Lines without the marker, or a marker that holds
// no version, are not read. Each of these is said in `notes`, if given.
ExamExtras ParseExamExtras(const std::vector<std::string>& lines, size_t first, int columns, int students,
                           std::vector<FileNote>* notes = nullptr);

}  // namespace zeva::store
