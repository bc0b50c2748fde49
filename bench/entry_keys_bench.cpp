// SPDX-License-Identifier: GPL-3.0-or-later
// Keys per entered value: the points of a class of 27 with six tasks and a
// bonus (27 x 7 values), typed from the title screen as key events into the
// headless device, once through the grid of points and once student by
// student through "Verändern eines Schülers", beside a spreadsheet's figure
// (the digits of each value plus one key per cell).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/zeva.h"
#include "shell/shell.h"
#include "ui/device.h"
#include "ui/keys.h"
#include "ui/kit.h"

namespace {

using namespace zeva;  // the folders by name (ui::, core::)
using namespace zeva::shell;

constexpr int kStudents = 27;
constexpr int kTasks = 6;
constexpr int kColumns = kTasks + 1;
constexpr int kMax[] = {0, 10, 8, 12, 6, 9, 5, 3};

// The points of student s in column c, in tenths: whole and half points.
int PointsOf(int s, int c) { return ((s * 7 + c * 3) % (2 * kMax[c] + 1)) * 5; }

std::string Typed(int tenths) {
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text.append(",").append(std::to_string(tenths % 10));
  return text;
}

// A test as after the basic data and a class list: 27 names, no points yet.
void SetUp(Zeva& z) {
  Exam& t = z.exam;
  t = Exam{};
  t.TestName = "Mathearbeit";
  t.ScaleName = "IHK";
  const int limits[] = {92, 81, 67, 50, 30};
  for (int g = 1; g <= 5; ++g) t.GradeLimit(g) = static_cast<int16_t>(limits[g - 1]);
  t.TaskCount() = kTasks;
  t.BonusPoints() = static_cast<int16_t>(kMax[kColumns]);
  t.ColumnCount() = kColumns;
  int total = 0;
  for (int c = 1; c <= kColumns; ++c) {
    t.MaxPoints(c) = static_cast<int16_t>(kMax[c]);
    if (c <= kTasks) total += kMax[c];
  }
  t.TotalPoints = static_cast<int16_t>(total);
  t.StudentCount = kStudents;
  for (int s = 1; s <= kStudents; ++s) {
    t.FirstName[s] = "Vor" + std::to_string(s);
    t.LastName[s] = "Nach" + std::to_string(s);
    t.Mark[s] = StudentMark::Unmarked;
  }
}

class Script {
 public:
  void Key(uint16_t key) { events_.push_back(ui::Event::Key(key)); }
  void Type(const std::string& text) {
    for (char c : text) Key(ui::KeyOfChar(static_cast<uint8_t>(c)));
  }
  // Item `item` of menu title `title`, from the title screen.
  void Choose(int title, int item) {
    for (int i = 1; i < title; ++i) Key(ui::kKeyRight);
    for (int i = 1; i < item; ++i) Key(ui::kKeyDown);
    Key(ui::kKeyEnter);
  }
  size_t size() const { return events_.size(); }
  const std::vector<ui::Event>& events() const { return events_; }

 private:
  std::vector<ui::Event> events_;
};

// "Punktetabelle": each value typed, Enter moves on.
Script GridScript() {
  Script s;
  s.Choose(1, 6);
  for (int st = 1; st <= kStudents; ++st)
    for (int c = 1; c <= kColumns; ++c) {
      s.Type(Typed(PointsOf(st, c)));
      s.Key(ui::kKeyEnter);
    }
  s.Key(ui::kKeyEsc);
  return s;
}

// "Verändern eines Schülers" for each student: the item, the student in the
// chooser, Enter for "Verändern", Enter past both names, each value and
// Enter, and a key to close the check window.
Script FormScript() {
  Script s;
  for (int st = 1; st <= kStudents; ++st) {
    s.Choose(1, 4);
    for (int i = 1; i < st; ++i) s.Key(ui::kKeyDown);
    s.Key(ui::kKeyEnter);
    s.Key(ui::kKeyEnter);
    s.Key(ui::kKeyEnter);
    s.Key(ui::kKeyEnter);
    for (int c = 1; c <= kColumns; ++c) {
      s.Type(Typed(PointsOf(st, c)));
      s.Key(ui::kKeyEnter);
    }
    s.Key(ui::kKeyEsc);
  }
  return s;
}

size_t SpreadsheetKeys() {
  size_t keys = 0;
  for (int st = 1; st <= kStudents; ++st)
    for (int c = 1; c <= kColumns; ++c) keys += Typed(PointsOf(st, c)).size() + 1;
  return keys;
}

// Runs the script from the title screen; false when a value did not arrive.
bool Enter(const Script& script) {
  ui::HeadlessDevice dev(script.events());
  ui::Kit kit(dev);
  Zeva z(kit);
  z.dir = std::filesystem::temp_directory_path();
  SetUp(z);
  try {
    for (;;) ShowTitle(z);
  } catch (const ui::ScriptEnd&) {
  }
  for (int st = 1; st <= kStudents; ++st) {
    if (!z.exam.Wrote(st)) return false;
    for (int c = 1; c <= kColumns; ++c)
      if (z.exam.Points[st][c].count() != PointsOf(st, c)) return false;
  }
  return true;
}

void Report(benchmark::State& state, const Script& script) {
  for (auto _ : state) {
    if (!Enter(script)) {
      state.SkipWithError("the points did not all arrive");
      return;
    }
  }
  const double values = kStudents * kColumns;
  state.counters["keys_per_value"] = static_cast<double>(script.size()) / values;
  state.counters["spreadsheet_keys_per_value"] = static_cast<double>(SpreadsheetKeys()) / values;
}

void BM_KeysPerValueGrid(benchmark::State& state) { Report(state, GridScript()); }
BENCHMARK(BM_KeysPerValueGrid)->Unit(benchmark::kMillisecond);

void BM_KeysPerValueStudentForm(benchmark::State& state) { Report(state, FormScript()); }
BENCHMARK(BM_KeysPerValueStudentForm)->Unit(benchmark::kMillisecond);

}  // namespace
