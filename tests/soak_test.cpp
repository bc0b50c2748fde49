// SPDX-License-Identifier: GPL-3.0-or-later
// A long run of random keys and clicks through the whole program, with the
// test data checked every time the main menu comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "harness.h"
#include "shell/shell.h"

namespace zeva {
namespace {

using ui::Event;

// The keys the screens react to, with how often each is drawn.
struct WeightedKey {
  uint16_t key;
  int weight;
};

std::vector<WeightedKey> KeyTable() {
  std::vector<WeightedKey> t = {
      {ui::kKeyEnter, 30}, {ui::kKeyEsc, 10},  {ui::kKeyTab, 8},       {ui::kKeyShiftTab, 3},
      {ui::kKeyUp, 8},     {ui::kKeyDown, 10}, {ui::kKeyLeft, 6},      {ui::kKeyRight, 6},
      {ui::kKeyPgUp, 3},   {ui::kKeyPgDn, 3},  {ui::kKeyHome, 2},      {ui::kKeyEnd, 2},
      {ui::kKeyF1, 1},     {ui::kKeyF10, 2},   {ui::kKeyBackspace, 4}, {ui::kKeyDel, 2},
      {ui::kKeyIns, 1},    {ui::kKeyF2, 1},    {0, 1},  // a key with no code at all
  };
  // Digits, the answer and hot letters of the menus and the screens.
  for (char c : std::string("0123456789")) t.push_back({ui::KeyOfChar(static_cast<uint8_t>(c)), 3});
  for (char c : std::string("abejmnvw89gdhuizJNABEMVW ,.-")) {
    t.push_back({ui::KeyOfChar(static_cast<uint8_t>(c)), 2});
  }
  for (char c : Utf8ToCp437("äöüßÄÖÜ")) t.push_back({ui::KeyOfChar(static_cast<uint8_t>(c)), 1});
  return t;
}

// A reproducible script of n events from seed: mostly keys, some clicks
// (a press and a release at a random cell, sometimes with a drag between).
std::vector<Event> Script(uint32_t seed, int n) {
  std::mt19937 rng(seed);
  const std::vector<WeightedKey> table = KeyTable();
  std::vector<int> weights;
  for (const WeightedKey& k : table) weights.push_back(k.weight);
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  std::uniform_int_distribution<int> percent(1, 100), row(1, 25), col(1, 80);
  std::vector<Event> events;
  events.reserve(static_cast<size_t>(n) + 3);
  while (static_cast<int>(events.size()) < n) {
    const int p = percent(rng);
    if (p <= 85) {
      events.push_back(Event::Key(table[pick(rng)].key));
    } else {
      const int r = row(rng), c = col(rng);
      events.push_back(Event::Down(r, c));
      if (p > 97) events.push_back(Event::Drag(row(rng), col(rng)));
      events.push_back(Event::Up(r, c));
    }
  }
  return events;
}

struct SoakResult {
  int menus = 0;
  int restarts = 0;
  int withData = 0;     // menu visits with basic data entered
  int maxStudents = 0;  // the most students seen at once
  std::map<std::string, int> errors;  // error box texts and how often
};

// The state the test data must be in whenever the main menu is shown.
void CheckAtMenu(Zeva& z, SoakResult& r) {
  ++r.menus;
  const Exam& t = z.exam;
  ASSERT_EQ(z.kit.WindowCount(), 0) << "windows left open at the main menu";
  ASSERT_GE(t.StudentCount, 0);
  ASSERT_LE(t.StudentCount, 36);
  r.maxStudents = std::max<int>(r.maxStudents, t.StudentCount);
  if (t.TotalPoints > 0) ++r.withData;
  if (t.TotalPoints > 0) {
    int sum = 0;
    for (int k = 1; k <= t.TaskCount(); ++k) sum += t.MaxPoints(k);
    ASSERT_EQ(t.TotalPoints, sum);
    ASSERT_EQ(t.ColumnCount(), t.TaskCount() + (t.BonusPoints() > 0 ? 1 : 0));
  }
  for (int s = 1; s <= t.StudentCount; ++s) {
    ASSERT_FALSE(t.FirstName[s].empty()) << "student " << s << " has no first name";
  }
}

// The headless device that counts the text of each error box once, when
// the box is first presented.
class ErrorCountingDevice : public ui::HeadlessDevice {
 public:
  explicit ErrorCountingDevice(std::map<std::string, int>& errors) : errors_(errors) {}
  void Present(const ui::Screen& screen) override {
    HeadlessDevice::Present(screen);
    const bool shown = screen.RowText(5, 29, 22) == " ZEVA-Fehlermeldung ! ";
    if (shown && !shown_) {
      std::string text = screen.RowText(7, 11, 58);
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      ++errors_[text];
    }
    shown_ = shown;
  }

 private:
  std::map<std::string, int>& errors_;
  bool shown_ = false;
};

SoakResult Soak(uint32_t seed, int events) {
  SoakResult r;
  testing::TempDir tmp;
  ErrorCountingDevice dev(r.errors);
  ui::Kit kit(dev);
  Zeva z(kit);
  z.dir = tmp.path();
  z.SetPrinter(std::make_unique<printer::MemoryPrinter>());
  const std::filesystem::path source(ZEVA_SOURCE_DIR);
  std::filesystem::copy_file(source / "dist" / "NUTZER40.DAT", tmp.path() / "NUTZER40.DAT");
  std::filesystem::copy_file(source / "tools" / "shots" / "mathe7b.seq", tmp.path() / "mathe7b.seq");
  for (const Event& e : Script(seed, events)) dev.Push(e);
  z.onMainMenu = [&](Zeva& state) {
    CheckAtMenu(state, r);
    // A failed check ends the run where it happened.
    if (::testing::Test::HasFatalFailure()) throw ui::ScriptEnd{};
  };
  for (;;) {
    try {
      RunZeva(z);  // "Beenden": start again with the same state
      ++r.restarts;
    } catch (const ui::ScriptEnd&) {
      break;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "exception escaped: " << e.what() << " with " << dev.remaining() << " events left";
      break;
    } catch (...) {
      ADD_FAILURE() << "unknown exception escaped with " << dev.remaining() << " events left";
      break;
    }
  }
  EXPECT_FALSE(::testing::Test::HasFatalFailure()) << "seed " << seed << ", " << dev.remaining() << " events left";
  return r;
}

void Report(const SoakResult& r, std::chrono::steady_clock::duration took) {
  std::cout << "  main menu shown " << r.menus << " times, program ended and restarted " << r.restarts
            << " times, " << r.withData << " times with basic data, at most " << r.maxStudents << " students, "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
  for (const auto& [text, n] : r.errors) std::cout << "  " << n << " x " << text << "\n";
}

TEST(Soak, RandomKeysAndClicks) {
  const auto start = std::chrono::steady_clock::now();
  const SoakResult r = Soak(20261222, 20000);
  Report(r, std::chrono::steady_clock::now() - start);
  // The run must have come back to the menu often, not hung in one screen.
  EXPECT_GT(r.menus, 100);
}

// The long form; run with ZEVA_SOAK=1.
TEST(Soak, LongRun) {
  if (std::getenv("ZEVA_SOAK") == nullptr) GTEST_SKIP() << "set ZEVA_SOAK=1 for the long soak";
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    const auto start = std::chrono::steady_clock::now();
    const SoakResult r = Soak(seed, 100000);
    Report(r, std::chrono::steady_clock::now() - start);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace zeva
