// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/draft.h"

#include <algorithm>

#include "base/cp437.h"
#include "base/error.h"
#include "base/numtext.h"
#include "store/exam_file_format.h"

namespace zeva::app {

namespace {

// The open drafts, innermost last.
std::vector<std::function<void()>>& Open() {
  static std::vector<std::function<void()>> open;
  return open;
}

std::vector<std::string>& SetAside() {
  static std::vector<std::string> words;
  return words;
}

// Points in tenths as a teacher writes them: "7", "7,5", "-0,5".
std::string PointWords(int64_t tenths) {
  std::string text = tenths < 0 ? "-" : "";
  const int64_t size = tenths < 0 ? -tenths : tenths;
  text += std::to_string(size / 10);
  if (size % 10 != 0) text.append(",").append(std::to_string(size % 10));
  return text;
}

std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(cp437); }

// What a draft of the test holds, in words (UTF-8, LF lines): the basic data
// and, with students, every student with the points of each column.
std::string ExamWords(const Exam& t, bool students) {
  std::string out;
  auto line = [&](const std::string& text) {
    out += text;
    out += '\n';
  };
  line("Name der Arbeit  : " + Utf8(t.TestName));
  line("Thema der Arbeit : " + Utf8(t.TestTopic));
  line("Datum der Arbeit : " + Utf8(t.TestDate));
  line("Name der Klasse  : " + Utf8(t.ClassName));
  line("Anzahl Aufgaben  : " + std::to_string(t.TaskCount()));
  line("Punkte Zusatz    : " + PointWords(t.BonusTenths()));
  const int columns = std::clamp(static_cast<int>(t.ColumnCount()), 0, kMaxColumnsHeld);
  for (int c = 1; c <= columns; ++c) {
    const std::string task = c > t.TaskCount() ? std::string("Zusatzaufgabe") : "Aufgabe " + std::to_string(c);
    line("Höchstpunkte " + task + ": " + PointWords(t.MaxTenths(c)));
  }
  const int count = students ? std::clamp(static_cast<int>(t.StudentCount), 0, 40) : 0;
  for (int s = 1; s <= count; ++s) {
    std::string row = "Schüler " + std::to_string(s) + ": " + Utf8(t.FirstName[s]) + " " + Utf8(t.LastName[s]);
    if (!t.Wrote(s)) {
      row.append(" (").append(MarkWord(t.Mark[s])).append(")");
    } else {
      row += " -";
      for (int c = 1; c <= columns; ++c) row.append(" ").append(PointWords(t.Points[s][c].count()));
    }
    line(row);
  }
  return out;
}

// Whether the file of test t opens again.
bool Opens(const Exam& t) {
  try {
    store::ParseExamFile(store::ExamFileBytes(t));
    return true;
  } catch (const RuntimeError&) {
    return false;
  }
}

}  // namespace

OpenDraft::OpenDraft(std::function<void()> store) { Open().push_back(std::move(store)); }

OpenDraft::~OpenDraft() { Open().pop_back(); }

void StoreOpenDrafts() {
  // An inner draft's value may be an outer one's draft: the inner goes in first.
  const std::vector<std::function<void()>>& open = Open();
  for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)();
}

bool DraftOpen() { return !Open().empty(); }

void StoreOnEnd(Exam& value, Exam& draft) {
  if (Opens(draft)) {
    value = draft;
    return;
  }
  SetAsideExamDraft(draft, true);
}

void SetAsideExamDraft(const Exam& draft, bool students) {
  SetAsideDraft("Die Eingaben des offenen Formulars, noch nicht übernommen:\n" + ExamWords(draft, students));
}

void SetAsideDraft(std::string words) { SetAside().push_back(std::move(words)); }

std::vector<std::string> TakeSetAsideDrafts() {
  std::vector<std::string> words;
  words.swap(SetAside());
  return words;
}

}  // namespace zeva::app
