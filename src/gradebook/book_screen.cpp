// SPDX-License-Identifier: GPL-3.0-or-later
#include "gradebook/book_screen.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <functional>
#include <optional>
#include <vector>

#include "app/draft.h"
#include "app/messages.h"
#include "app/pick_list.h"
#include "base/cp437.h"
#include "base/local_time.h"
#include "base/text_fit.h"
#include "base/error.h"
#include "base/path_text.h"
#include "core/deletion.h"
#include "core/results.h"
#include "files/file_chooser.h"
#include "gradebook/book_file.h"
#include "gradebook/conference_list.h"
#include "gradebook/grade_file_screen.h"
#include "store/gradebook_format.h"
#include "ui/graphics.h"
#include "ui/keys.h"
#include "ui/kit.h"
#include "base/fileio.h"
#include "base/vault.h"
#include "files/exam_file.h"
#include "store/exam_file_format.h"
#include "store/settings.h"

namespace zeva::gradebook {

using ui::Cp;

namespace {

constexpr int kFirstRow = 4;   // the first student's row
constexpr int kRows = 16;      // students shown at once
constexpr int kMessageRow = 22;
constexpr int kKeysRow = 24;
constexpr int kColour = 0x1F;
constexpr int kHighlight = 0x71;
constexpr int kRefused = 0x1E;
constexpr const char* kDeletePlainGradeFile = "Unverschlüsselte Notendatei löschen";

void Row(Zeva& z, int row, const std::string& text, int attr) {
  ui::Screen& s = z.kit.screen();
  const std::string line = Fit(text, 80);
  for (int c = 0; c < 80; ++c) s.Put(row, c + 1, static_cast<uint8_t>(line[static_cast<size_t>(c)]), static_cast<uint8_t>(attr));
}

// A line typed at row after prompt (CP437 in and out).
std::string Input(Zeva& z, int row, const std::string& prompt) {
  Row(z, row, "", kColour);
  z.kit.screen().SetColor(15, 1);
  z.kit.screen().Locate(row, 2);
  return z.kit.LineInput(prompt, 78);
}

void Say(Zeva& z, const std::string& text, int attr = kRefused) { Row(z, kMessageRow, " " + text, attr); }

// A whole number typed at row; fallback for an empty line, nothing for
// what is no number in lo..hi (said on the message row).
std::optional<int> NumberInput(Zeva& z, int row, const std::string& prompt, int fallback, int lo, int hi) {
  const std::string text = Input(z, row, prompt);
  if (text.empty()) return fallback;
  if (text.size() > 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      std::stoi(text) < lo || std::stoi(text) > hi) {
    z.kit.Beep();
    Say(z, "\"" + text + "\" ist keine Zahl von " + std::to_string(lo) + " bis " + std::to_string(hi) + Cp(" - nichts übernommen !"));
    return std::nullopt;
  }
  return std::stoi(text);
}

// Whether text is a day of the calendar as TT.MM.JJJJ or TT.MM.JJ (one digit
// for the day or month will do).
bool IsCalendarDay(const std::string& text) {
  int d = 0, m = 0, y = 0, dn = 0, mn = 0, yn = 0;
  size_t i = 0;
  auto digits = [&](int& value, int& count) {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && count < 4) value = value * 10 + (text[i++] - '0'), ++count;
  };
  digits(d, dn);
  if (i >= text.size() || text[i++] != '.') return false;
  digits(m, mn);
  if (i >= text.size() || text[i++] != '.') return false;
  digits(y, yn);
  if (i != text.size() || dn < 1 || dn > 2 || mn < 1 || mn > 2 || (yn != 2 && yn != 4)) return false;
  if (yn == 2) y += 2000;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1];
}

// Today as a mark's date: "04.01.2027".
std::string TodayText(const Zeva& z) {
  const std::tm local = base::LocalTime(z.now());
  auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return two(local.tm_mday) + "." + two(local.tm_mon + 1) + "." + std::to_string(local.tm_year + 1900);
}

std::string HalfWords(const GradeBook& b) { return std::to_string(b.CurrentHalf) + ". Halbjahr"; }

// One column of the students to type into: what a cell shows, how a typed
// text is taken ("" when taken, else the refusal, CP437), and the absence.
struct Column {
  std::string title;
  std::function<std::string(int)> shown;
  std::function<std::string(int, const std::string&)> take;
  std::function<void(int)> absent;  // empty: the column has none
  std::function<std::string(int)> info;  // empty: nothing beside the cell
  std::function<void(int)> more;         // F3 on a student; empty: none
  std::string moreKey;                   // its words on the key row
};

void DrawColumn(Zeva& z, const Column& col, int current, int top, const std::string& typed) {
  const GradeBook& b = z.book;
  Row(z, 1, " Notenbuch " + Utf8ToCp437(BookTitle(b)) + " - " + HalfWords(b) + " - " + col.title, 0x70);
  // Nothing of the overview stays below the students.
  for (const int r : {kFirstRow + kRows, kFirstRow + kRows + 1, kKeysRow - 1}) Row(z, r, "", kColour);
  Row(z, 3, "Nr  " + Fit("Name", 30) + "Eintrag", kColour);
  for (int i = 0; i < kRows; ++i) {
    const int s = top + i;
    if (s >= static_cast<int>(b.Students.size())) {
      Row(z, kFirstRow + i, "", kColour);
      continue;
    }
    const BookStudent& st = b.Students[static_cast<size_t>(s)];
    std::string cell = s == current && !typed.empty() ? typed : col.shown(s);
    if (col.info) cell = Fit(cell, 11) + col.info(s);
    Row(z, kFirstRow + i,
        Right(std::to_string(s + 1), 2) + "  " + Fit(Utf8ToCp437(StudentName(st)) + (st.Left ? " (abgegangen)" : ""), 30) +
            cell,
        s == current ? kHighlight : kColour);
  }
  Row(z, kKeysRow,
      (col.absent ? std::string(" Wert + Enter  f fehlt/entschuldigt  Entf leert  ") : std::string(" Wert + Enter  Entf leert  ")) +
          "\x18\x19" + Cp(" Schüler  ") + (col.more ? col.moreKey + "  " : std::string()) + "Esc fertig",
      0x70);
  z.kit.Present();
}

// Runs the column: each value taken goes into the book at once and the book
// is written, so Esc, F1 and the end of the program keep every taken cell.
void EnterColumn(Zeva& z, const Column& col) {
  ui::Kit& kit = z.kit;
  const int n = static_cast<int>(z.book.Students.size());
  if (n == 0) Refuse(z, Cp("Das Notenbuch hat noch keine Schüler !"));
  int current = 0, top = 0;
  std::string typed;
  bool refused = false;  // the typed value was refused: the next key starts anew
  Row(z, kMessageRow, "", kColour);
  // Where the program ends, what the cell holds is taken as Enter takes it,
  // a refused value set aside in words beside the book's rescue.
  const BookEntry entry(typed);
  const auto fill = [&] {
    if (typed.empty()) return;
    const std::string why = col.take(current, typed);
    if (!why.empty())
      SetAsideBookWords(BookTitle(z.book) + ", " + StudentName(z.book.Students[static_cast<size_t>(current)]) + ", " +
                        Cp437ToUtf8(col.title) + ": " + Cp437ToUtf8(why));
    typed.clear();
  };
  FillOnEnd(fill, [&] {
  for (;;) {
    if (current < top) top = current;
    if (current >= top + kRows) top = current - kRows + 1;
    DrawColumn(z, col, current, top, typed);
    const uint16_t key = kit.ReadKey();
    const uint8_t ch = ui::KeyChar(key);
    if (key == ui::kKeyEsc) {
      if (typed.empty()) return;
      typed.clear();
      refused = false;
      Row(z, kMessageRow, "", kColour);
      continue;
    }
    if (key == ui::kKeyUp || key == ui::kKeyDown) {
      if (!typed.empty()) {
        kit.Beep();
        Say(z, Cp("Erst den Wert mit Enter übernehmen oder mit Esc verwerfen !"));
        continue;
      }
      current = std::clamp(current + (key == ui::kKeyUp ? -1 : 1), 0, n - 1);
      continue;
    }
    if (key == ui::kKeyDel || (key == ui::kKeyBackspace && typed.empty())) {
      typed.clear();
      refused = false;
      col.take(current, "");
      WriteBook(z);
      continue;
    }
    if (key == ui::kKeyBackspace) {
      typed.pop_back();
      refused = false;
      continue;
    }
    if (key == ui::kKeyEnter) {
      if (typed.empty()) {
        current = std::min(current + 1, n - 1);
        continue;
      }
      const std::string why = col.take(current, typed);
      if (!why.empty()) {
        kit.Beep();
        Say(z, why + Cp(" - nichts übernommen"));
        refused = true;
        continue;
      }
      typed.clear();
      refused = false;
      Row(z, kMessageRow, "", kColour);
      WriteBook(z);
      current = std::min(current + 1, n - 1);
      continue;
    }
    if (key == ui::kKeyF3 && typed.empty() && col.more) {
      col.more(current);
      Row(z, kMessageRow, "", kColour);
      continue;
    }
    if ((ch == 'f' || ch == 'F') && typed.empty() && col.absent) {
      col.absent(current);
      WriteBook(z);
      current = std::min(current + 1, n - 1);
      continue;
    }
    if (ch >= 0x20 && ch != 0x7F) {
      // A value typed after a refusal replaces the refused one.
      if (refused) typed.clear(), refused = false;
      if (typed.size() >= 10) {
        kit.Beep();
        continue;
      }
      typed += static_cast<char>(ch);
    }
  }
  });
}

// Takes what was typed into the cell of mark m and student s ("" empties
// it): "" when taken, else why not (CP437).
std::string TakeMark(Zeva& z, int m, int s, const std::string& typed) {
  Mark& mk = z.book.Marks[static_cast<size_t>(m)];
  const std::string id = z.book.Students[static_cast<size_t>(s)].Id;
  if (typed.empty()) {
    // The note stays with an emptied cell.
    const auto it = mk.Entries.find(id);
    if (it == mk.Entries.end()) return {};
    if (it->second.Note.empty() && it->second.Extra.empty()) mk.Entries.erase(it);
    else it->second.Value.clear(), it->second.Absent = false;
    return {};
  }
  std::string why;
  const std::string text = Cp437ToUtf8(typed);
  if (!ReadMark(text, z.book.Rule, &why)) return why;
  MarkEntry& e = mk.Entries[id];
  e.Value = MarkText(text);
  e.Absent = false;
  return {};
}

// The grid of students x marks of the current half-year: a cell per mark
// and student, typed as in a spreadsheet (the value, then Enter or an
// arrow), f for absent, Entf to empty, F3 a note. Every cell taken is in
// the file at once.
constexpr int kGridHead = 3;       // the marks' titles; their dates below
constexpr int kGridFirst = 5;      // the first student's row
constexpr int kGridRows = 15;      // students shown at once
constexpr int kGridInfo = 20;      // the current cell's mark: title, date, category, weight
constexpr int kGridNote = 21;      // the current cell's note, in a row of its own
constexpr int kGridName = 20;      // "Nr" and the name
constexpr int kCell = 6;
constexpr int kGridCols = (80 - kGridName) / kCell;

std::vector<int> MarksOfHalf(const GradeBook& b) {
  std::vector<int> list;
  for (size_t m = 0; m < b.Marks.size(); ++m)
    if (b.Marks[m].Half == b.CurrentHalf) list.push_back(static_cast<int>(m));
  return list;
}

const MarkEntry* EntryOf(const GradeBook& b, int m, int s) {
  const Mark& mk = b.Marks[static_cast<size_t>(m)];
  const auto it = mk.Entries.find(b.Students[static_cast<size_t>(s)].Id);
  return it == mk.Entries.end() ? nullptr : &it->second;
}

void DrawGrid(Zeva& z, const std::vector<int>& marks, int row, int col, int top, int left, const std::string& typed) {
  const GradeBook& b = z.book;
  Row(z, 1, " Notenbuch " + Utf8ToCp437(BookTitle(b)) + " - " + HalfWords(b) + " - Notentabelle", 0x70);
  std::string titles = Fit("Nr Name", kGridName), dates = Fit("", kGridName);
  for (int c = left; c < std::min<int>(left + kGridCols, static_cast<int>(marks.size())); ++c) {
    const Mark& mk = b.Marks[static_cast<size_t>(marks[static_cast<size_t>(c)])];
    titles += Fit(Utf8ToCp437(mk.Title), kCell - 1) + " ";
    dates += Fit(Utf8ToCp437(mk.Date.substr(0, 6)), kCell - 1) + " ";
  }
  if (left > 0) titles[kGridName - 2] = '\x11';
  if (left + kGridCols < static_cast<int>(marks.size())) titles += '\x10';
  Row(z, kGridHead, titles, kColour);
  Row(z, kGridHead + 1, dates, kColour);
  for (int i = 0; i < kGridRows; ++i) {
    const int s = top + i;
    const int screenRow = kGridFirst + i;
    if (s >= static_cast<int>(b.Students.size())) {
      Row(z, screenRow, "", kColour);
      continue;
    }
    const BookStudent& st = b.Students[static_cast<size_t>(s)];
    Row(z, screenRow,
        Right(std::to_string(s + 1), 2) + " " + Fit(Utf8ToCp437(StudentName(st)), st.Left ? 10 : kGridName - 3) +
            (st.Left ? Fit(" (abg.)", 7) : ""),
        kColour);
    for (int c = left; c < std::min<int>(left + kGridCols, static_cast<int>(marks.size())); ++c) {
      const MarkEntry* e = EntryOf(b, marks[static_cast<size_t>(c)], s);
      const bool here = s == row && c == col;
      std::string cell = here && !typed.empty() ? typed
                         : e == nullptr         ? std::string()
                         : e->Absent            ? std::string("fehlt")
                                                : Utf8ToCp437(e->Value);
      cell = Right(cell, kCell - 1) + (e != nullptr && !e->Note.empty() ? "*" : " ");
      const int x = kGridName + (c - left) * kCell;
      for (int k = 0; k < kCell; ++k)
        z.kit.screen().Put(screenRow, x + k + 1, static_cast<uint8_t>(cell[static_cast<size_t>(k)]),
                           static_cast<uint8_t>(here ? kHighlight : kColour));
    }
  }
  // The note has a row of its own, so that no long title or category
  // pushes it out of sight.
  std::string info, note;
  if (!marks.empty() && !b.Students.empty()) {
    const Mark& mk = b.Marks[static_cast<size_t>(marks[static_cast<size_t>(col)])];
    info = " " + Utf8ToCp437(mk.Title) + ", " + Utf8ToCp437(mk.Date) + ", " +
           Utf8ToCp437(b.Categories[static_cast<size_t>(mk.CategoryIndex)].Name) + ", Gewicht " + std::to_string(mk.Weight);
    if (const MarkEntry* e = EntryOf(b, marks[static_cast<size_t>(col)], row); e != nullptr && !e->Note.empty())
      note = " Notiz: " + Utf8ToCp437(e->Note);
  } else if (marks.empty()) {
    info = Cp(" Noch keine Note in diesem Halbjahr: Einfg legt eine an.");
  }
  Row(z, kGridInfo, info, kColour);
  Row(z, kGridNote, note, kColour);
  Row(z, 23, Cp(" Wert + Enter/Pfeil  f fehlt/entschuldigt  Entf leert  F3 Notiz  Einfg neue Note"), 0x70);
  Row(z, kKeysRow, " \x18\x19\x1B\x1A Zelle  Bild\x18\x19 Seite  Esc fertig", 0x70);
  z.kit.Present();
}

void NewMarkColumn(Zeva& z);

// Runs the grid, starting at mark m (an index into the book's marks; -1:
// the first of the half-year).
void MarkGrid(Zeva& z, int m) {
  ui::Kit& kit = z.kit;
  if (z.book.Students.empty()) Refuse(z, Cp("Das Notenbuch hat noch keine Schüler !"));
  std::vector<int> marks = MarksOfHalf(z.book);
  int row = 0, col = 0, top = 0, left = 0;
  if (const auto it = std::ranges::find(marks, m); it != marks.end()) col = static_cast<int>(it - marks.begin());
  std::string typed;
  bool refused = false;  // the typed value was refused: the next key starts anew
  ui::TextMode(kit.screen());
  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  Row(z, kMessageRow, "", kColour);
  // Where the program ends, what the cell holds is taken as Enter takes it,
  // a refused value set aside in words beside the book's rescue.
  const BookEntry entry(typed);
  const auto fill = [&] {
    if (typed.empty() || marks.empty()) return;
    const int mark = marks[static_cast<size_t>(std::clamp(col, 0, static_cast<int>(marks.size()) - 1))];
    const int s = std::clamp(row, 0, static_cast<int>(z.book.Students.size()) - 1);
    const std::string why = TakeMark(z, mark, s, typed);
    if (!why.empty()) {
      const Mark& mk = z.book.Marks[static_cast<size_t>(mark)];
      SetAsideBookWords(BookTitle(z.book) + ", " + StudentName(z.book.Students[static_cast<size_t>(s)]) + ", " +
                        mk.Title + (mk.Date.empty() ? "" : " vom " + mk.Date) + ": " + Cp437ToUtf8(why));
    }
    typed.clear();
  };
  FillOnEnd(fill, [&] {
  for (;;) {
    const int n = static_cast<int>(z.book.Students.size());
    const int cols = static_cast<int>(marks.size());
    row = std::clamp(row, 0, n - 1);
    col = std::clamp(col, 0, std::max(0, cols - 1));
    if (row < top) top = row;
    if (row >= top + kGridRows) top = row - kGridRows + 1;
    if (col < left) left = col;
    if (col >= left + kGridCols) left = col - kGridCols + 1;
    DrawGrid(z, marks, row, col, top, left, typed);
    const uint16_t key = kit.ReadKey();
    const uint8_t ch = ui::KeyChar(key);
    const bool move = key == ui::kKeyEnter || key == ui::kKeyUp || key == ui::kKeyDown || key == ui::kKeyLeft ||
                      key == ui::kKeyRight || key == ui::kKeyTab || key == ui::kKeyPgUp || key == ui::kKeyPgDn;
    if (key == ui::kKeyEsc) {
      if (typed.empty()) return;
      typed.clear();
      refused = false;
      Row(z, kMessageRow, "", kColour);
      continue;
    }
    if (key == ui::kKeyIns) {
      if (!typed.empty()) {
        kit.Beep();
        Say(z, Cp("Erst den Wert mit Enter übernehmen oder mit Esc verwerfen !"));
        continue;
      }
      NewMarkColumn(z);
      ui::TextMode(kit.screen());
      kit.screen().SetColor(15, 1);
      kit.screen().Clear();
      const std::vector<int> now = MarksOfHalf(z.book);
      if (now.size() > marks.size()) col = static_cast<int>(now.size()) - 1, row = 0;
      marks = now;
      continue;
    }
    if (cols == 0) {
      if (key != ui::kKeyUp && key != ui::kKeyDown) kit.Beep();
      continue;
    }
    const int mark = marks[static_cast<size_t>(col)];
    if (move) {
      if (!typed.empty()) {
        const std::string why = TakeMark(z, mark, row, typed);
        if (!why.empty()) {
          kit.Beep();
          Say(z, why + Cp(" - nichts übernommen"));
          refused = true;
          continue;
        }
        typed.clear();
        refused = false;
        // The cursor moves on; that the note stays with the value is said.
        const MarkEntry* e = EntryOf(z.book, mark, row);
        Row(z, kMessageRow,
            e != nullptr && !e->Note.empty()
                ? " Notiz zu " + Utf8ToCp437(StudentName(z.book.Students[static_cast<size_t>(row)])) +
                      " bleibt: " + Utf8ToCp437(e->Note)
                : std::string(),
            kColour);
        WriteBook(z);
      }
      if (key == ui::kKeyEnter || key == ui::kKeyDown) ++row;
      else if (key == ui::kKeyUp) --row;
      else if (key == ui::kKeyLeft) --col;
      else if (key == ui::kKeyRight || key == ui::kKeyTab) ++col;
      else if (key == ui::kKeyPgUp) row -= kGridRows;
      else row += kGridRows;
      continue;
    }
    if (key == ui::kKeyDel || (key == ui::kKeyBackspace && typed.empty())) {
      typed.clear();
      refused = false;
      TakeMark(z, mark, row, "");
      Row(z, kMessageRow, "", kColour);
      WriteBook(z);
      continue;
    }
    if (key == ui::kKeyBackspace) {
      typed.pop_back();
      refused = false;
      continue;
    }
    if (key == ui::kKeyF3) {
      if (!typed.empty()) {
        kit.Beep();
        Say(z, Cp("Erst den Wert mit Enter übernehmen oder mit Esc verwerfen !"));
        continue;
      }
      const std::string name = Utf8ToCp437(StudentName(z.book.Students[static_cast<size_t>(row)]));
      const std::string note = Input(z, kGridNote, "Notiz zu " + name + " (Enter ohne Text: keine) ? ");
      Mark& mk = z.book.Marks[static_cast<size_t>(mark)];
      const std::string id = z.book.Students[static_cast<size_t>(row)].Id;
      if (!note.empty()) {
        mk.Entries[id].Note = Cp437ToUtf8(note);
      } else if (const auto it = mk.Entries.find(id); it != mk.Entries.end()) {
        it->second.Note.clear();
        if (it->second.Value.empty() && !it->second.Absent && it->second.Extra.empty()) mk.Entries.erase(it);
      }
      WriteBook(z);
      continue;
    }
    if ((ch == 'f' || ch == 'F') && typed.empty()) {
      MarkEntry& e = z.book.Marks[static_cast<size_t>(mark)].Entries[z.book.Students[static_cast<size_t>(row)].Id];
      e.Absent = !e.Absent;
      if (e.Absent) e.Value.clear();
      Row(z, kMessageRow, "", kColour);
      WriteBook(z);
      ++row;
      continue;
    }
    if (ch >= 0x20 && ch != 0x7F) {
      // A value typed after a refusal replaces the refused one.
      if (refused) typed.clear(), refused = false;
      if (typed.size() >= static_cast<size_t>(kCell - 1)) {
        kit.Beep();
        continue;
      }
      typed += static_cast<char>(ch);
    }
  }
  });
}

std::string HoursText(const std::optional<int>& all, const std::optional<int>& unexcused) {
  if (!all && !unexcused) return "-";
  return (all ? std::to_string(*all) : std::string("-")) + " (" + (unexcused ? std::to_string(*unexcused) : "-") + ")";
}

// "Fehlst. 6 (2)  Teilnoten 1/2": the absences that go back (the teacher's,
// else the file's) and how many partial grades she has given.
std::string FileEntriesInWords(const FileEntries& e) {
  if (e.Empty()) return {};
  const bool own = e.Absences || e.Unexcused;
  std::string words = "Fehlst. " + HoursText(own ? e.Absences : e.FileAbsences, own ? e.Unexcused : e.FileUnexcused);
  if (!e.Parts.empty()) {
    const auto given = std::ranges::count_if(e.Parts, [](const BookPart& p) { return !p.Grade.empty(); });
    words += "  Teilnoten " + std::to_string(given) + "/" + std::to_string(e.Parts.size());
  }
  return words;
}

// A student's absences of the subject and the partial grades of the grade
// file, for one half-year: the file's values beside the teacher's; Enter
// gives one, Entf takes the teacher's back (the file's stands again). Each
// change is in the book's file at once.
void FileEntriesScreen(Zeva& z, int s, size_t slot) {
  ui::Kit& kit = z.kit;
  constexpr int kPartsFirst = 9, kPartsRows = 10;
  int current = 0, top = 0;
  Row(z, kMessageRow, "", kColour);
  for (;;) {
    BookStudent& st = z.book.Students[static_cast<size_t>(s)];
    FileEntries& e = st.FromFile[slot];
    const int n = 1 + static_cast<int>(e.Parts.size());
    current = std::clamp(current, 0, n - 1);
    if (current >= 1 && current - 1 < top) top = current - 1;
    if (current >= 1 && current - 1 >= top + kPartsRows) top = current - kPartsRows;
    Row(z, 1, " Notenbuch " + Utf8ToCp437(BookTitle(z.book)) + " - " + std::to_string(slot + 1) +
                  ". Halbjahr - Fehlstunden und Teilleistungen", 0x70);
    Row(z, 2, "", kColour);
    Row(z, 3, " " + Utf8ToCp437(StudentName(st)), kColour);
    Row(z, 4, "", kColour);
    Row(z, 5, "   " + Fit("", 40) + Fit("Notendatei", 13) + "eingegeben", kColour);
    Row(z, 6, "   " + Fit("Fehlstunden im Fach (unentschuldigt)", 40) + Fit(HoursText(e.FileAbsences, e.FileUnexcused), 13) +
                  (e.Absences || e.Unexcused ? HoursText(e.Absences, e.Unexcused) : ""),
        current == 0 ? kHighlight : kColour);
    Row(z, 7, "", kColour);
    Row(z, 8, e.Parts.empty() ? Cp("   Keine Teilleistungen in der Notendatei.") : Cp("   Teilleistungen der Notendatei:"),
        kColour);
    for (int i = 0; i < kPartsRows; ++i) {
      const int p = top + i;
      if (p >= static_cast<int>(e.Parts.size())) {
        Row(z, kPartsFirst + i, "", kColour);
        continue;
      }
      const BookPart& part = e.Parts[static_cast<size_t>(p)];
      Row(z, kPartsFirst + i,
          "   " + Fit(Utf8ToCp437(part.Kind), 26) + Fit(Utf8ToCp437(part.Date), 14) +
              Fit(part.FileGrade.empty() ? "-" : Utf8ToCp437(part.FileGrade), 13) + Utf8ToCp437(part.Grade),
          current == p + 1 ? kHighlight : kColour);
    }
    for (int r = kPartsFirst + kPartsRows; r < kMessageRow; ++r) Row(z, r, "", kColour);
    Row(z, 23, "", kColour);
    Row(z, kKeysRow, " \x18\x19" + Cp(" wählen  Enter eingeben  Entf wie in der Notendatei  Esc fertig"), 0x70);
    kit.Present();
    const uint16_t key = kit.ReadKey();
    if (key == ui::kKeyEsc) {
      Row(z, kMessageRow, "", kColour);
      return;
    }
    if (key == ui::kKeyUp) current = std::max(0, current - 1);
    else if (key == ui::kKeyDown) current = std::min(n - 1, current + 1);
    else if (key == ui::kKeyDel) {
      if (current == 0) e.Absences.reset(), e.Unexcused.reset();
      else e.Parts[static_cast<size_t>(current - 1)].Grade.clear();
      Row(z, kMessageRow, "", kColour);
      WriteBook(z);
    } else if (key == ui::kKeyEnter && current == 0) {
      const std::optional<int> all = NumberInput(z, 20, "Fehlstunden im Fach ? ", -1, 0, 9999);
      if (!all) continue;
      if (*all < 0) continue;  // nothing typed: as before
      const std::optional<int> unexcused = NumberInput(z, 21, "davon unentschuldigt (Enter: 0) ? ", 0, 0, 9999);
      Row(z, 20, "", kColour);
      Row(z, 21, "", kColour);
      if (!unexcused) continue;
      if (*unexcused > *all) {
        kit.Beep();
        Say(z, Cp("Mehr unentschuldigte Stunden als Fehlstunden - nichts übernommen !"));
        continue;
      }
      e.Absences = *all;
      e.Unexcused = *unexcused;
      Row(z, kMessageRow, "", kColour);
      WriteBook(z);
    } else if (key == ui::kKeyEnter) {
      const std::string typed = Input(z, 20, Cp("Note der Teilleistung ? "));
      Row(z, 20, "", kColour);
      if (typed.empty()) continue;
      const std::string text = Cp437ToUtf8(typed);
      // Only a grade of the file's catalogue can go back into it.
      if (z.book.Allowed.empty() || !AllowedGrade(z.book, text)) {
        kit.Beep();
        Say(z, "\"" + typed.substr(0, 10) + Cp("\" steht nicht im Notenkatalog der Notendatei - nichts übernommen !"));
        continue;
      }
      e.Parts[static_cast<size_t>(current - 1)].Grade = text;
      Row(z, kMessageRow, "", kColour);
      WriteBook(z);
    }
  }
}

// The teacher's report grades of the current period.
void EnterReportGrades(Zeva& z) {
  Column col;
  const size_t slot = z.book.CurrentHalf == 2 ? 1 : 0;
  col.title = slot == 0 ? "Zeugnisnote 1. Halbjahr" : "Zeugnisnote Schuljahr";
  col.shown = [&z, slot](int s) { return Utf8ToCp437(z.book.Students[static_cast<size_t>(s)].ReportGrade[slot]); };
  col.take = [&z, slot](int s, const std::string& typed) {
    const std::string text = Cp437ToUtf8(typed);
    if (!text.empty() && !AllowedGrade(z.book, text))
      return "\"" + typed + Cp("\" ist keine Zeugnisnote dieses Notenbuchs !");
    z.book.Students[static_cast<size_t>(s)].ReportGrade[slot] = text;
    return std::string();
  };
  // What the school's grade file brought besides the grade, where it did.
  const bool fromFile = std::ranges::any_of(z.book.Students, [slot](const BookStudent& st) { return !st.FromFile[slot].Empty(); });
  if (fromFile) {
    col.info = [&z, slot](int s) { return FileEntriesInWords(z.book.Students[static_cast<size_t>(s)].FromFile[slot]); };
    col.more = [&z, slot](int s) { FileEntriesScreen(z, s, slot); };
    col.moreKey = Cp("F3 Fehlstunden/Teilleistungen");
  }
  EnterColumn(z, col);
}

// Which category: the list of the book's; nothing on Esc.
std::optional<int> ChooseCategory(Zeva& z, const std::string& title) {
  std::vector<std::string> list;
  for (const Category& c : z.book.Categories) list.push_back(Utf8ToCp437(c.Name));
  if (list.empty()) Refuse(z, Cp("Das Notenbuch hat keine Bereiche: erst eine Regel wählen (R) !"));
  const int chosen = PickFromList(z, 6, 20, title, list, 40);
  if (chosen <= 0) return std::nullopt;
  return chosen - 1;
}

// Asks for a new mark's category, title, date and weight and adds it to
// the current half-year; nothing on Esc or a refused weight.
void NewMarkColumn(Zeva& z) {
  const std::optional<int> cat = ChooseCategory(z, " Bereich der neuen Note ");
  if (!cat) return;
  Row(z, kMessageRow, "", kColour);
  std::string title = Input(z, 20, Cp("Bezeichnung (z.B. mündlich, Test, Referat) ? "));
  if (title.empty()) title = Utf8ToCp437("mündlich");
  const std::string today = TodayText(z);
  std::string date;
  for (;;) {
    date = Input(z, 21, "Datum (Enter: " + today + ") ? ");
    if (date.empty()) date = today;
    if (IsCalendarDay(date)) break;
    z.kit.Beep();
    Say(z, "\"" + date + "\" ist kein Datum (TT.MM.JJJJ) !");
  }
  const std::optional<int> weight = NumberInput(z, 22, "Gewicht im Bereich (Enter: 1) ? ", 1, 0, 100);
  if (!weight) {
    WaitKey(z);
    return;
  }
  Row(z, 20, "", kColour);
  Row(z, 21, "", kColour);
  Row(z, 22, "", kColour);
  Mark m;
  m.Id = NewMarkId(z.book);
  m.Title = Cp437ToUtf8(title);
  m.Date = Cp437ToUtf8(date);
  m.CategoryIndex = *cat;
  m.Half = z.book.CurrentHalf;
  m.Weight = *weight;
  z.book.Marks.push_back(m);
  WriteBook(z);
}

void NewMark(Zeva& z) {
  const size_t before = z.book.Marks.size();
  NewMarkColumn(z);
  if (z.book.Marks.size() > before) MarkGrid(z, static_cast<int>(z.book.Marks.size()) - 1);
}

// A mark chosen from the current half-year's, to type into again.
void ChangeMark(Zeva& z) {
  std::vector<std::string> list;
  std::vector<int> index;
  for (size_t m = 0; m < z.book.Marks.size(); ++m) {
    const Mark& mk = z.book.Marks[m];
    if (mk.Half != z.book.CurrentHalf) continue;
    list.push_back(Fit(Utf8ToCp437(mk.Title), 16) + " " + Fit(Utf8ToCp437(mk.Date), 10) + " " +
                   Utf8ToCp437(z.book.Categories[static_cast<size_t>(mk.CategoryIndex)].Name));
    index.push_back(static_cast<int>(m));
  }
  if (list.empty()) Refuse(z, Cp("In diesem Halbjahr gibt es noch keine Noten !"));
  const int chosen = PickFromList(z, 5, 6, Cp(" Welche Note ändern ? "), list, 60);
  if (chosen > 0) MarkGrid(z, index[static_cast<size_t>(chosen - 1)]);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A test's identity of a student as the book keeps it: 16 hex digits.
std::string IdText(StudentId id) {
  static const char* kHex = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, id >>= 4) text[static_cast<size_t>(i)] = kHex[id & 15];
  return text;
}

// The book's student of the test's student s, by identity first, then by
// name among those not yet taken; -1 when none.
int MatchStudent(const GradeBook& b, const Exam& t, int s, const std::vector<bool>& taken) {
  if (t.Id[s] != 0) {
    const std::string id = IdText(t.Id[s]);
    for (size_t i = 0; i < b.Students.size(); ++i)
      if (!taken[i] && std::ranges::find(b.Students[i].TestIds, id) != b.Students[i].TestIds.end())
        return static_cast<int>(i);
  }
  const std::string last = Lower(Cp437ToUtf8(t.LastName[s])), first = Lower(Cp437ToUtf8(t.FirstName[s]));
  for (size_t i = 0; i < b.Students.size(); ++i)
    if (!taken[i] && Lower(b.Students[i].LastName) == last && Lower(b.Students[i].FirstName) == first)
      return static_cast<int>(i);
  return -1;
}

// Asks who the test's student named is in the book: a new student, one of
// those not yet matched, or nobody (not taken). The book's index, -1 for a
// new one, -2 for none.
int AskWhoItIs(Zeva& z, const std::string& name, const std::vector<bool>& taken) {
  std::vector<std::string> list{Cp("Neu ins Notenbuch aufnehmen"), Cp("Nicht übernehmen")};
  std::vector<int> index{-1, -2};
  for (size_t i = 0; i < z.book.Students.size(); ++i) {
    if (taken[i]) continue;
    list.push_back(Cp("ist ") + Utf8ToCp437(StudentName(z.book.Students[i])));
    index.push_back(static_cast<int>(i));
  }
  const int chosen = PickFromList(z, 3, 14, " " + name + Cp(" - nicht im Notenbuch "), list, 50);
  return chosen <= 0 ? -2 : index[static_cast<size_t>(chosen - 1)];
}

void TakeOverScreen(Zeva& z) {
  if (z.exam.StudentCount <= 0 || z.exam.TotalPoints <= 0)
    Refuse(z, Cp("Im Speicher ist kein ausgewerteter Test: erst eine Arbeit einlesen !"));
  // A test of another school year than the book's is said and asked for.
  // The book's year as deletion reads it: "2026/27" starts in 2026.
  const std::string& y = z.book.SchoolYear;
  const bool bookYear = y.size() >= 4 && y.find_first_not_of("0123456789") >= 4;
  if (const std::optional<int> end = SchoolYearEnd(z.exam.TestDate);
      end && bookYear && std::stoi(y.substr(0, 4)) + 1 != *end &&
      Ask(z, "Die Arbeit vom " + z.exam.TestDate + " ist aus dem Schuljahr " + SchoolYearText(*end) +
                 ", das Notenbuch aus " + Utf8ToCp437(z.book.SchoolYear) + Cp(". Trotzdem übernehmen ? (j/n)")) !=
          Answer::Yes)
    return;
  const std::optional<int> cat = ChooseCategory(z, Cp(" Bereich der Arbeit ") + z.exam.TestName + " ");
  if (!cat) return;
  Row(z, kMessageRow, "", kColour);
  const std::optional<int> weight = NumberInput(z, 21, "Gewicht der Arbeit im Bereich (Enter: 1, doppelt: 2) ? ", 1, 0, 100);
  if (!weight) {
    WaitKey(z);
    return;
  }
  TakeOverTest(z, *cat, *weight);
}

// Cycles through the values of a rule setting.
template <typename E>
E Next(E value, int count) {
  return static_cast<E>((static_cast<int>(value) + 1) % count);
}

void RuleScreen(Zeva& z) {
  for (;;) {
    GradeBook& b = z.book;
    std::vector<std::string> list;
    for (const CategoryPreset& p : CategoryPresets()) list.push_back("Vorlage: " + p.Name);
    list.push_back("Gewichte der Bereiche eingeben");
    list.push_back(Cp("Neuer Bereich"));
    list.push_back("Skala: " + std::string(b.Rule.Scale == BookScale::Grades ? "Noten 1 bis 6" : "Notenpunkte 0 bis 15"));
    list.push_back(TendencyWords(b.Rule.Tendency));
    list.push_back(Utf8ToCp437("Mittel ") + RoundingWords(b.Rule.Rounding));
    list.push_back(YearWords(b.Rule));
    Row(z, 20, "", kColour);
    int line = 20;
    for (const std::string& w : RuleInWords(b, 78)) Row(z, line++, " " + w, kColour);
    const int chosen = PickFromList(z, 3, 4, " Regel des Notenbuchs ", list, 64);
    if (chosen <= 0) return;
    const int presets = static_cast<int>(CategoryPresets().size());
    if (chosen <= presets) {
      const CategoryPreset& p = CategoryPresets()[static_cast<size_t>(chosen - 1)];
      int used = 0;
      for (const Mark& m : b.Marks) used = std::max(used, m.CategoryIndex + 1);
      if (used > static_cast<int>(p.Categories.size())) {
        z.kit.Beep();
        Notice(z, Cp("Die Vorlage hat weniger Bereiche, als Noten schon nutzen:"), Cp("nichts geändert."));
        continue;
      }
      b.Categories = p.Categories;
      b.Rule.Scale = p.Scale;
    } else if (chosen == presets + 1) {
      for (Category& c : b.Categories) {
        const std::optional<int> w = NumberInput(z, 22, "Gewicht von " + Utf8ToCp437(c.Name) + " (Enter: " + std::to_string(c.Weight) + ") ? ", c.Weight, 0, 100);
        if (!w) {
          WaitKey(z);
          break;
        }
        c.Weight = *w;
        c.FewUpTo = 0;
        c.FewWeight = 0;
      }
    } else if (chosen == presets + 2) {
      const std::string name = Input(z, 22, "Name des neuen Bereichs ? ");
      if (!name.empty()) {
        Category c;
        c.Name = Cp437ToUtf8(name);
        b.Categories.push_back(c);
      }
    } else if (chosen == presets + 3) {
      b.Rule.Scale = Next(b.Rule.Scale, 2);
    } else if (chosen == presets + 4) {
      b.Rule.Tendency = Next(b.Rule.Tendency, 4);
    } else if (chosen == presets + 5) {
      b.Rule.Rounding = Next(b.Rule.Rounding, 3);
    } else {
      // 1:1, 1:2, then every mark of the year.
      if (b.Rule.Year == YearRule::AllMarks) {
        b.Rule.Year = YearRule::Halves;
        b.Rule.HalfWeight = {1, 1};
      } else if (b.Rule.HalfWeight == std::array<int, 2>{1, 1}) {
        b.Rule.HalfWeight = {1, 2};
      } else {
        b.Rule.Year = YearRule::AllMarks;
      }
    }
    WriteBook(z);
  }
}

void NewStudentScreen(Zeva& z) {
  const std::string name = Input(z, 21, Cp("Neuer Schüler (Nachname, Vorname) ? "));
  if (name.empty()) return;
  BookStudent s;
  s.Id = NewStudentId(z.book);
  const size_t comma = name.find(',');
  s.LastName = Cp437ToUtf8(name.substr(0, comma));
  if (comma != std::string::npos) {
    std::string first = name.substr(comma + 1);
    while (!first.empty() && first[0] == ' ') first.erase(0, 1);
    s.FirstName = Cp437ToUtf8(first);
  }
  s.JoinedOn = Cp437ToUtf8(Input(z, 22, "Seit wann in der Klasse (Datum) ? "));
  z.book.Students.push_back(s);
  WriteBook(z);
}

void DrawOverview(Zeva& z, const BookResults& r, int current, int top) {
  const GradeBook& b = z.book;
  const Period period = ReportPeriod(b);
  std::string title = " Notenbuch " + Utf8ToCp437(BookTitle(b)) + " - " + HalfWords(b) +
                      (b.Teacher.empty() ? "" : " - " + Utf8ToCp437(b.Teacher));
  // The grade file's key where the title leaves room for it.
  const std::string fileKey = "E Notendatei ";
  if (title.size() + fileKey.size() + 1 <= 80) title = Fit(title, 80 - fileKey.size()) + fileKey;
  Row(z, 1, title, 0x70);
  // The way to the folder's other books, under the title.
  Row(z, 2, Right(Cp("F2 Liste der Notenbücher "), 80), kColour);
  const size_t cats = std::min<size_t>(b.Categories.size(), 3);
  std::string head = "Nr  " + Fit("Name", 24);
  for (size_t c = 0; c < cats; ++c) head += Right(Fit(Utf8ToCp437(b.Categories[c].Name), 6), 7);
  head += Right("Mittel", 7) + "  " + Fit(period == Period::Year ? "Jahr" : "Vorschlag", 10) + "Note";
  Row(z, 3, head, kColour);
  for (int i = 0; i < kRows; ++i) {
    const int s = top + i;
    if (s >= r.StudentCount()) {
      Row(z, kFirstRow + i, "", kColour);
      continue;
    }
    const BookStudent& st = b.Students[static_cast<size_t>(s)];
    const StudentPeriod& sp = r.Of(s, period);
    std::string line = Right(std::to_string(s + 1), 2) + "  " + Fit(Utf8ToCp437(StudentName(st)) + (st.Left ? " (abg.)" : ""), 24);
    for (size_t c = 0; c < cats; ++c) line += Right(sp.CategoryMean[c] ? sp.CategoryMean[c]->Decimal(2) : "-", 7);
    line += Right(sp.Result.Any ? sp.Result.Mean.Decimal(2) : "-", 7) + "  " + Fit(sp.Result.Text, 10) +
            Fit(Utf8ToCp437(r.TeacherGrade(s, period)), 4);
    if (r.Differs(s, period)) line += "\x11 weicht ab";
    Row(z, kFirstRow + i, line, s == current ? kHighlight : kColour);
  }
  Row(z, 20, "", kColour);
  Row(z, 21, "", kColour);
  int row = 20;
  for (const std::string& w : RuleInWords(b, 78)) {
    if (row > 21) break;
    Row(z, row++, " " + w, kColour);
  }
  Row(z, 23, Cp(" G Tabelle  N neue Note  V Note wählen  T Test übernehmen  Z Zeugnis  R Regel"), 0x70);
  Row(z, kKeysRow, Cp(" H Halbjahr  S Zugang  A Abgang  B Schülerblatt  D Notenliste  C CSV  Esc Ende"), 0x70);
  z.kit.Present();
}

// E in the overview: the grade file read into the books or written from them.
void GradeFileMenu(Zeva& z) {
  std::vector<std::string> list{"Notendatei einlesen", "Notendatei schreiben"};
  // While encryption is on, the plain file written for the school can go later.
  if (TheVault().On()) list.push_back(Cp(kDeletePlainGradeFile));
  const int chosen = PickFromList(z, 6, 20, " Notendatei ", list, 40);
  if (chosen == 1) ReadGradeFileScreen(z);
  else if (chosen == 2) WriteGradeFileScreen(z);
  else if (chosen == 3) DeletePlainGradeFileScreen(z);
}

bool ChooseBook(Zeva& z);

// The open book's overview until Esc (false) or another book chosen from
// the list F2 shows (true).
bool Overview(Zeva& z) {
  ui::Kit& kit = z.kit;
  int current = 0, top = 0;
  Row(z, kMessageRow, "", kColour);
  for (;;) {
    const BookResults r(z.book);
    const int n = r.StudentCount();
    current = std::clamp(current, 0, std::max(0, n - 1));
    if (current < top) top = current;
    if (current >= top + kRows) top = current - kRows + 1;
    ui::TextMode(kit.screen());
    kit.screen().SetColor(15, 1);
    kit.screen().Clear();
    DrawOverview(z, r, current, top);
    const uint16_t key = kit.ReadKey();
    const int ch = std::toupper(ui::KeyChar(key));
    if (key == ui::kKeyEsc) {
      // A change not written yet is asked for again on the way out.
      if (BookChanged(z)) WriteBook(z);
      return false;
    }
    if (key == ui::kKeyF2) {
      const std::filesystem::path before = z.BookFile;
      ChooseBook(z);
      if (z.BookFile != before) return !z.BookFile.empty();
      continue;
    }
    if (key == ui::kKeyUp) current = std::max(0, current - 1);
    else if (key == ui::kKeyDown) current = std::min(std::max(0, n - 1), current + 1);
    else if (key == ui::kKeyPgUp) current = std::max(0, current - kRows);
    else if (key == ui::kKeyPgDn) current = std::min(std::max(0, n - 1), current + kRows);
    else if (ch == 'N') NewMark(z);
    else if (ch == 'G') MarkGrid(z, -1);
    else if (ch == 'B' && n > 0) {
      z.printer().Print(StudentSheetJob(z.book, r, current));
      Notice(z, Cp("Schülerblatt gedruckt:"), z.printer().TakeNote());
    }
    else if (ch == 'V') ChangeMark(z);
    else if (ch == 'T') TakeOverScreen(z);
    else if (ch == 'Z') EnterReportGrades(z);
    else if (ch == 'R') RuleScreen(z);
    else if (ch == 'E') GradeFileMenu(z);
    else if (ch == 'S') NewStudentScreen(z);
    else if (ch == 'H') {
      z.book.CurrentHalf = z.book.CurrentHalf == 1 ? 2 : 1;
      WriteBook(z);
    } else if (ch == 'A' && n > 0) {
      BookStudent& st = z.book.Students[static_cast<size_t>(current)];
      const std::string q = st.Left ? Cp(" wieder in der Klasse ? (j/n)") : Cp(" hat die Klasse verlassen ? (j/n)");
      if (Ask(z, Utf8ToCp437(StudentName(st)) + q) == Answer::Yes) {
        st.Left = !st.Left;
        WriteBook(z);
      }
    } else if (ch == 'D') {
      z.printer().Print(ConferenceListJob(z.book, r));
      Notice(z, "Notenliste gedruckt:", z.printer().TakeNote());
    } else if (ch == 'C') {
      const std::filesystem::path out = z.BookFile.parent_path() / (z.BookFile.stem().string() + ".csv");
      // While the pupils' data are encrypted the teacher says how the table is written.
      const std::string bytes = ConferenceListCsv(z.book, r);
      const ExportForm form = TheVault().AskExportForm();
      if (form == ExportForm::kNone) continue;
      WriteExportFile(out, bytes, form);
      Notice(z, Cp("Notenliste als Tabelle geschrieben:"),
             out.filename().string() + (form == ExportForm::kEncrypted ? std::string(kAgeSuffix) : std::string()));
    }
  }
}

void NewBook(Zeva& z) {
  ui::Kit& kit = z.kit;
  ui::TextMode(kit.screen());
  kit.screen().SetColor(15, 1);
  kit.screen().Clear();
  Row(z, 1, " Neues Notenbuch", 0x70);
  GradeBook b;
  // The questions one under another, so that the list of rules below them
  // fits the screen's 24 rows.
  b.ClassName = Cp437ToUtf8(Input(z, 3, "Klasse (z.B. 7b) ? "));
  b.Subject = Cp437ToUtf8(Input(z, 4, "Fach ? "));
  b.SchoolYear = Cp437ToUtf8(Input(z, 5, "Schuljahr (z.B. 2026/27) ? "));
  b.Teacher = Cp437ToUtf8(Input(z, 6, "Lehrkraft ? "));
  if (b.ClassName.empty() && b.Subject.empty()) return;
  std::vector<std::string> list;
  for (const CategoryPreset& p : CategoryPresets()) list.push_back(p.Name);
  const int chosen = PickFromList(z, 8, 4, Cp(" Bereiche und Gewichte "), list, 64);
  if (chosen <= 0) return;
  const CategoryPreset& p = CategoryPresets()[static_cast<size_t>(chosen - 1)];
  b.Categories = p.Categories;
  b.Rule.Scale = p.Scale;
  if (z.exam.StudentCount > 0 &&
      Ask(z, "Die " + std::to_string(z.exam.StudentCount) + Cp(" Schüler des Tests übernehmen ? (j/n)")) == Answer::Yes) {
    IdentifyStudents(z.exam);
    for (int s = 1; s <= z.exam.StudentCount; ++s) {
      BookStudent st;
      st.Id = NewStudentId(b);
      st.LastName = Cp437ToUtf8(z.exam.LastName[s]);
      st.FirstName = Cp437ToUtf8(z.exam.FirstName[s]);
      st.TestIds.push_back(IdText(z.exam.Id[s]));
      b.Students.push_back(st);
    }
  }
  // The name is UTF-8, as the book's texts; a book of that name is there
  // plain or encrypted.
  const std::string name = BookFileName(b);
  const std::filesystem::path path = z.dir / PathOfUtf8(name);
  if (DataFileExists(path)) Refuse(z, "Die Datei " + Utf8ToCp437(name) + " gibt es schon !", Cp("Mit F2 öffnen."));
  z.book = std::move(b);
  z.BookFile = path;
  z.KeptBook.clear();
  z.BookStamp = FileStamp();
  WriteBook(z);
}

}  // namespace

namespace {

// The grade a test gives student s as a book entry: absent, or the grade in
// the test's own system; nothing for a student without points yet.
std::optional<MarkEntry> TestEntry(const Exam& t, const Results& r, int s) {
  MarkEntry e;
  if (t.Mark[s] == StudentMark::Absent) e.Absent = true;
  else if (t.Mark[s] == StudentMark::Unmarked) return std::nullopt;
  else e.Value = t.Grading == GradingSystem::Points ? std::to_string(r.Notenpunkte(s)) + " P." : Cp437ToUtf8(r.GradeText(s));
  return e;
}

// What test t gives each student, as a mark keeps it to notice a change.
std::vector<std::string> TestState(const Exam& t) {
  const Results r(t);
  std::vector<std::string> state;
  for (int s = 1; s <= t.StudentCount; ++s) {
    const std::optional<MarkEntry> e = TestEntry(t, r, s);
    state.push_back(Cp437ToUtf8(t.LastName[s] + ", " + t.FirstName[s]) + ": " +
                    (!e ? std::string("-") : e->Absent ? std::string("fehlt") : e->Value));
  }
  return state;
}

// Takes test t's grades into the book as a mark of the category and weight
// (again: the index of the mark it replaces, -1 for a new one), matching its
// students by identity, then by name, asking for the rest. identify gives
// the test's students identities first (the test in memory, saved with
// them; a test only read from its file is matched as it is). The number of
// grades taken.
int TakeOver(Zeva& z, Exam& t, const std::string& file, int category, int weight, int again, bool identify) {
  const Results r(t);
  GradeBook& b = z.book;
  Mark mark;
  mark.Title = Cp437ToUtf8(t.TestName.empty() ? "Arbeit" : t.TestName);
  mark.Date = Cp437ToUtf8(t.TestDate);
  mark.CategoryIndex = category;
  mark.Half = again >= 0 ? b.Marks[static_cast<size_t>(again)].Half : b.CurrentHalf;
  mark.Weight = weight;
  mark.Source = {file, Cp437ToUtf8(t.TestName), TestState(t)};
  mark.Id = again >= 0 ? b.Marks[static_cast<size_t>(again)].Id : NewMarkId(b);
  int taken = 0;
  std::vector<std::string> notTaken;
  // The identities let the next test of these children find them again.
  if (identify) IdentifyStudents(t);
  // Matched by identity or name first, so that a question offers only the
  // book's students no test student is already known as.
  std::vector<int> match(static_cast<size_t>(t.StudentCount) + 1, -1);
  std::vector<bool> used(b.Students.size(), false);
  for (int s = 1; s <= t.StudentCount; ++s) {
    match[static_cast<size_t>(s)] = MatchStudent(b, t, s, used);
    if (match[static_cast<size_t>(s)] >= 0) used[static_cast<size_t>(match[static_cast<size_t>(s)])] = true;
  }
  for (int s = 1; s <= t.StudentCount; ++s) {
    int i = match[static_cast<size_t>(s)];
    if (i < 0) {
      const std::string name = t.LastName[s] + ", " + t.FirstName[s];
      i = AskWhoItIs(z, name, used);
      if (i == -2) {
        notTaken.push_back(name);
        continue;
      }
      if (i == -1) {
        BookStudent st;
        st.Id = NewStudentId(b);
        st.LastName = Cp437ToUtf8(t.LastName[s]);
        st.FirstName = Cp437ToUtf8(t.FirstName[s]);
        st.JoinedOn = Cp437ToUtf8(t.TestDate);
        b.Students.push_back(st);
        used.push_back(true);
        i = static_cast<int>(b.Students.size()) - 1;
      }
      used[static_cast<size_t>(i)] = true;
    }
    std::vector<std::string>& ids = b.Students[static_cast<size_t>(i)].TestIds;
    if (t.Id[s] != 0 && std::ranges::find(ids, IdText(t.Id[s])) == ids.end()) ids.push_back(IdText(t.Id[s]));
    const std::optional<MarkEntry> e = TestEntry(t, r, s);
    if (!e) continue;
    if (!e->Absent) ++taken;
    mark.Entries[b.Students[static_cast<size_t>(i)].Id] = *e;
  }
  if (again >= 0) {
    // The notes written about the test's grades stay.
    for (const auto& [id, old] : b.Marks[static_cast<size_t>(again)].Entries)
      if (!old.Note.empty()) mark.Entries[id].Note = old.Note;
    mark.Extra = b.Marks[static_cast<size_t>(again)].Extra;
  }
  if (again >= 0) b.Marks[static_cast<size_t>(again)] = mark;
  else b.Marks.push_back(mark);
  WriteBook(z);
  std::vector<std::string> lines{std::to_string(taken) + Cp(" Noten übernommen (") + t.TestName + ")."};
  if (!notTaken.empty()) {
    lines.push_back(Cp("Nicht übernommen:"));
    for (const std::string& n : notTaken) lines.push_back("  " + n);
  }
  Notice(z, lines);
  return taken;
}

}  // namespace

int TakeOverTest(Zeva& z, int category, int weight) {
  const std::string file = z.KeptFile.empty() ? std::string() : z.KeptFile.filename().string();
  const std::string name = Cp437ToUtf8(z.exam.TestName);
  // The same test taken before: its grades are offered again.
  int again = -1;
  for (size_t m = 0; m < z.book.Marks.size(); ++m)
    if (!file.empty() && z.book.Marks[m].Source.File == file && z.book.Marks[m].Source.TestName == name)
      again = static_cast<int>(m);
  if (again >= 0 &&
      Ask(z, Cp("Diese Arbeit steht schon im Notenbuch. Noten neu übernehmen ? (j/n)")) != Answer::Yes)
    return 0;
  return TakeOver(z, z.exam, file, category, weight, again, true);
}

void OfferChangedTests(Zeva& z) {
  const std::filesystem::path dir = z.BookFile.empty() ? z.dir : z.BookFile.parent_path();
  for (size_t m = 0; m < z.book.Marks.size(); ++m) {
    const Mark mark = z.book.Marks[m];
    if (mark.Source.File.empty()) continue;
    Exam t;
    try {
      const std::string found = FindCaseInsensitive(dir, mark.Source.File);
      if (found.empty()) continue;  // the test is gone: its grades stay as taken
      t = ParseExamFile(ReadFileBytes(dir / found, kMaxExamFileBytes, ""));
    } catch (const RuntimeError&) {
      continue;
    }
    // A mark taken before its state was kept is not compared.
    if (mark.Source.Taken.empty() || TestState(t) == mark.Source.Taken) continue;
    if (Ask(z, Utf8ToCp437(mark.Title) + " (" + Utf8ToCp437(mark.Source.File) +
                   Cp(") hat sich geändert. Noten neu übernehmen ? (j/n)")) != Answer::Yes)
      continue;
    TakeOver(z, t, mark.Source.File, mark.CategoryIndex, mark.Weight, static_cast<int>(m), false);
  }
}

namespace {

// The list of the folder's books (the open one first, marked), a new book
// and the grade file. Another book is opened once the open one is let go;
// the open one chosen, or Esc, changes nothing.
bool ChooseBook(Zeva& z) {
  const std::string_view ext[] = {store::kGradeBookExtension};
  const std::string open = z.BookFile.empty() ? std::string() : z.BookFile.filename().string();
  std::vector<std::string> list;
  if (!open.empty()) list.push_back(open + Cp(" (geöffnet)"));
  const int newBook = static_cast<int>(list.size()) + 1;
  list.push_back("Neues Notenbuch");
  for (const std::string& e : GatherFiles(z.dir, ext))
    if (!IsFolderEntry(e) && e != open) list.push_back(e);
  // The school's grade file after the books.
  const int books = static_cast<int>(list.size());
  list.push_back("Notendatei einlesen");
  list.push_back("Notendatei schreiben");
  if (TheVault().On()) list.push_back(Cp(kDeletePlainGradeFile));
  const int chosen = PickFromList(z, 6, 16, Cp(" Notenbuch öffnen "), list, 52);
  if (chosen <= 0 || (!open.empty() && chosen == 1)) return false;
  if (chosen == books + 1) {
    ReadGradeFileScreen(z);
    return false;
  }
  if (chosen == books + 2) {
    WriteGradeFileScreen(z);
    return false;
  }
  if (chosen == books + 3) {
    DeletePlainGradeFileScreen(z);
    return false;
  }
  // Another book: the open one's change is written or kept first.
  if (!open.empty()) {
    if (!LetBookGo(z, "wechseln")) return false;
    CloseBook(z);
  }
  if (chosen == newBook) NewBook(z);
  else OpenBook(z, EntryPath(z.dir, list[static_cast<size_t>(chosen - 1)]));
  return !z.BookFile.empty();
}

}  // namespace

void GradeBookScreen(Zeva& z) {
  if (z.BookFile.empty() && !ChooseBook(z)) return;
  do OfferChangedTests(z);
  while (Overview(z));
}

}  // namespace zeva::gradebook
