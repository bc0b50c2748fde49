// SPDX-License-Identifier: GPL-3.0-or-later
// A grade book of 36 students with 8 tests and 60 single marks: opened from
// its file, every proposal computed (both half-years and the year) and
// saved; and the keys per oral mark typed into the grid from the title
// screen, beside a spreadsheet's figure (the mark's characters plus one key
// per cell).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/zeva.h"
#include "base/error.h"
#include "core/gradebook.h"
#include "gradebook/book_file.h"
#include "shell/shell.h"
#include "store/gradebook_format.h"
#include "ui/device.h"
#include "ui/keys.h"
#include "ui/kit.h"

namespace {

using namespace zeva;  // the folders by name (ui::, core::)
using namespace zeva::shell;

namespace fs = std::filesystem;

constexpr int kStudents = 36;
constexpr int kTests = 8;
constexpr int kSingleMarks = 60;

const char* const kMarks[] = {"1", "2-", "3+", "2", "4", "1,5", "3-", "5", "2+", "3"};

// Since 7 and 10 share no factor, ten students in a row get ten different marks. For mark 99 the
// first student gets index 297 % 10 = 7, "5", and the next 304 % 10 = 4, "4".
std::string MarkOf(int student, int mark) { return kMarks[(student * 7 + mark * 3) % 10]; }

// The students must come first, because the entries of a mark are keyed by student Id. The book is
// the same on each call with the same argument, apart from what the Id functions choose.
GradeBook BigBook(int singleMarks) {
  GradeBook b;
  b.ClassName = "9c";
  b.Subject = "Deutsch";
  b.SchoolYear = "2026/27";
  // The marks below use category indexes 0 and 1, so the first preset must have at least two
  // categories.
  b.Categories = CategoryPresets()[0].Categories;
  for (int s = 0; s < kStudents; ++s) {
    BookStudent st;
    st.Id = NewStudentId(b);
    st.LastName = "Nach" + std::to_string(s + 1);
    st.FirstName = "Vor" + std::to_string(s + 1);
    b.Students.push_back(st);
  }
  auto add = [&](const std::string& title, int category, int half, bool filled, bool fromTest) {
    Mark m;
    m.Id = NewMarkId(b);
    m.Title = title;
    m.Date = "01.10.2026";
    m.CategoryIndex = category;
    m.Half = half;
    if (fromTest) m.Source = {title + ".seq", title, {}};
    // Taken before the push, this is the mark's own place in the book and counts on from the tests
    // to the single marks: "mdl 1" has index 8 after eight tests.
    const int index = static_cast<int>(b.Marks.size());
    if (filled)
      for (int s = 0; s < kStudents; ++s) {
        MarkEntry e;
        // About one entry in 17 is an absence without a value; at index 0 these are s = 0, 17 and
        // 34.
        if ((s + index) % 17 == 0) e.Absent = true;
        else e.Value = MarkOf(s, index);
        m.Entries[b.Students[static_cast<size_t>(s)].Id] = e;
      }
    b.Marks.push_back(m);
  };
  // Tests 0 to 3 fall in the first half-year and 4 to 7 in the second; the single marks below are
  // split at their middle in the same way.
  for (int t = 0; t < kTests; ++t) add("KA " + std::to_string(t + 1), 0, t < kTests / 2 ? 1 : 2, true, true);
  for (int m = 0; m < singleMarks; ++m) add("mdl " + std::to_string(m + 1), 1, m < singleMarks / 2 ? 1 : 2, true, false);
  return b;
}

// The random suffix keeps runs at the same time out of each other's files; the caller removes the
// folder.
fs::path Folder(const char* name) {
  const fs::path dir = fs::temp_directory_path() / (std::string("zeva-bench-") + name + "-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  return dir;
}

void BM_GradeBookOpenComputeSave(benchmark::State& state) {
  const fs::path dir = Folder("book");
  const fs::path file = dir / "9c_Deutsch_2026-27.notenbuch";
  // Written once before the timing; from the second iteration on, each one opens what the one
  // before it saved.
  WriteFileAtomic(file, store::GradeBookBytes(BigBook(kSingleMarks)));
  size_t proposals = 0;
  for (auto _ : state) {
    const GradeBook book = gradebook::ReadBook(file);
    const BookResults r(book);
    for (int s = 0; s < r.StudentCount(); ++s)
      for (Period p : {Period::FirstHalf, Period::SecondHalf, Period::Year})
        proposals += r.ProposalOf(s, p).Any ? 1 : 0;
    WriteFileAtomic(file, store::GradeBookBytes(book));
  }
  // Using the sum keeps the compiler from dropping the proposals as unused work.
  benchmark::DoNotOptimize(proposals);
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
  fs::remove_all(dir);
}
BENCHMARK(BM_GradeBookOpenComputeSave)->Unit(benchmark::kMillisecond);

// F2, the book (second in the list), G for the grid; in a new mark's
// column each student's mark and Enter; Esc out of the grid and the book.
void BM_GradeBookKeysPerOralMark(benchmark::State& state) {
  GradeBook book = BigBook(0);
  Mark oral;
  oral.Id = NewMarkId(book);
  oral.Title = "mdl neu";
  oral.CategoryIndex = 1;
  // Last in Marks, though the grid shows it at column 4; the check below finds it with back().
  book.Marks.push_back(oral);
  const int column = kTests / 2;  // after the first half-year's tests
  std::vector<ui::Event> events;
  auto key = [&](uint16_t k) { events.push_back(ui::Event::Key(k)); };
  key(ui::kKeyF2);
  key(ui::kKeyDown);
  key(ui::kKeyEnter);
  key(ui::KeyOfChar('g'));
  for (int c = 0; c < column; ++c) key(ui::kKeyRight);
  size_t spreadsheet = 0;
  for (int s = 0; s < kStudents; ++s) {
    for (char c : MarkOf(s, 99)) key(ui::KeyOfChar(static_cast<uint8_t>(c)));
    key(ui::kKeyEnter);
    spreadsheet += MarkOf(s, 99).size() + 1;
  }
  key(ui::kKeyEsc);
  key(ui::kKeyEsc);
  const fs::path dir = Folder("grid");
  for (auto _ : state) {
    state.PauseTiming();
    // Restores the book with the empty column, so that marks from an earlier iteration cannot
    // satisfy the check.
    WriteFileAtomic(dir / "9c_Deutsch_2026-27.notenbuch", store::GradeBookBytes(book));
    state.ResumeTiming();
    ui::HeadlessDevice dev(events);
    ui::Kit kit(dev);
    Zeva z(kit);
    z.dir = dir;
    try {
      // The loop ends only by an exception: the device throws ScriptEnd when the events run out.
      for (;;) ShowTitle(z);
    } catch (const ui::ScriptEnd&) {
    }
    // Read from the file, not from z, so the check also covers the saving.
    const GradeBook typed = gradebook::ReadBook(dir / "9c_Deutsch_2026-27.notenbuch");
    const Mark& m = typed.Marks.back();
    for (int s = 0; s < kStudents; ++s) {
      const auto it = m.Entries.find(typed.Students[static_cast<size_t>(s)].Id);
      if (it == m.Entries.end() || it->second.Value != MarkOf(s, 99)) {
        state.SkipWithError("the marks did not all arrive");
        fs::remove_all(dir);
        return;
      }
    }
  }
  state.counters["keys_per_mark"] = static_cast<double>(events.size()) / kStudents;
  // Leaves out the four keys that open the grid, the two Esc and the moves to the column. What
  // remains is the 59 characters of the marks and 36 Enter, 95 / 36 or about 2.64, the same as the
  // spreadsheet's figure; with all 105 keys it is about 2.92.
  state.counters["keys_per_mark_in_the_column"] = static_cast<double>(events.size() - 6 - column) / kStudents;
  state.counters["spreadsheet_keys_per_mark"] = static_cast<double>(spreadsheet) / kStudents;
  fs::remove_all(dir);
}
BENCHMARK(BM_GradeBookKeysPerOralMark)->Unit(benchmark::kMillisecond);

}  // namespace
