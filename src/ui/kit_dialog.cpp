// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog forms: text, numeric and date fields, push buttons and pick lists.
#include <algorithm>

#include "base/error.h"
#include "ui/kit.h"
#include "ui/kit_internal.h"

namespace zeva::ui {

namespace {

// Columns of a date field that take a digit; columns 2 and 5 hold the fixed points. Below, a slot
// is an index 0 to 5 into this table, while a cursor is a column 0 to 7.
constexpr int kDateSlots[6] = {0, 1, 3, 4, 6, 7};
constexpr const char* kDateTemplate = "  .  .  ";

// The eight cells of a date field for a text: digits at their slots, the points fixed.
std::string DateCells(const std::string& text) {
  // Characters are matched by column, not parsed: "12.3" gives "12.3 .  ", and anything that is
  // not a digit at a digit's column becomes a blank.
  std::string cells = kDateTemplate;
  for (int s : kDateSlots)
    if (s < static_cast<int>(text.size()) && IsDigit(static_cast<uint8_t>(text[static_cast<size_t>(s)])))
      cells[static_cast<size_t>(s)] = text[static_cast<size_t>(s)];
  return cells;
}

// The text a date field yields: empty when it holds no digit.
std::string DateText(const std::string& cells) {
  // One digit is enough to yield all eight cells, blanks and points included, so a half-typed date
  // reaches the caller's string as it stands. Without this test an emptied field would leave the
  // bare template there instead of an empty text.
  for (int s : kDateSlots)
    if (IsDigit(static_cast<uint8_t>(cells[static_cast<size_t>(s)]))) return cells;
  return "";
}

// Finds the first digit column at or after the cursor: column 2, a point, gives slot 2 (column 3),
// and anything past column 7 gives the last slot.
int DateSlotIndex(int cursor) {
  for (int i = 0; i < 6; ++i)
    if (kDateSlots[i] >= cursor) return i;
  return 5;
}

}  // namespace

// The kind travels as an int because the header only forward-declares Field and cannot name its
// Kind. Rows and columns are stored relative to the dialog's origin; DrawField and FieldIndexAt
// add it.
Kit::Field Kit::MakeField(int kind, int labelRow, int labelCol, std::string_view label, int row, int col) {
  Field f;
  f.kind = static_cast<Field::Kind>(kind);
  f.labelRow = labelRow;
  f.labelCol = labelCol;
  f.label = std::string(label);
  f.row = row;
  f.col = col;
  return f;
}

void Kit::DlgBegin(int& rowVar, int& colVar, int height, int width, std::string_view title, int frame) {
  // Zero asks for centring, and the result is written back to the caller's variable, so a later
  // dialog using the same variables opens at the same place. With 80 columns and a width of 40 the
  // column becomes 21.
  if (rowVar == 0) rowVar = std::max(1, (Screen::kRows - height) / 2);
  if (colVar == 0) colVar = (Screen::kCols - width) / 2 + 1;
  dlg_ = std::make_unique<Dialog>();
  dlg_->rowVar = &rowVar;
  dlg_->colVar = &colVar;
  dlg_->row = rowVar;
  dlg_->col = colVar;
  dlg_->height = height;
  dlg_->width = width;
  dlg_->framed = frame != 0;
  // Clears what an earlier dialog left, so a caller who wants its own number for the last position
  // must set it after this call, as RunDialog does.
  DlgDone = 0;
  // The frame argument only decides whether the dialog gets a window of its own; any value but 0
  // opens the same frame and shadow style. With 0 the fields are drawn straight onto what is
  // already on the screen.
  if (dlg_->framed) {
    WinOpen(rowVar, colVar, height, width, dialog.window, 2, 2);
    WinTitle(2, title, dialog.title);
    WinCloseBox();
  }
  // Taken after WinOpen, so for a framed dialog the count includes its own window. DlgEnd relies
  // on that to find which windows to close.
  dlg_->depth = WindowCount();
}

// The field keeps a pointer to var and edits it in place, so the string must outlive the dialog,
// and Esc does not bring back the earlier text.
void Kit::DlgText(int labelRow, int labelCol, std::string_view label, int fieldRow, int fieldCol, int length,
                  std::string& var) {
  if (!dlg_) return;
  Field f = MakeField(static_cast<int>(Field::Kind::Text), labelRow, labelCol, std::string(label), fieldRow, fieldCol);
  f.length = std::max(1, length);
  // A longer text (read from a file) is kept; it scrolls and can be shortened.
  f.var = &var;
  dlg_->fields.push_back(std::move(f));
  // Drawn at once as a field not being edited, so the form can be seen before DlgRun is called.
  DrawField(dlg_->fields.back(), false);
}

void Kit::DlgFullNotice(std::string_view notice) {
  if (!dlg_ || dlg_->fields.empty()) return;
  // Goes to whatever field was added last, so the call belongs right after that field's DlgText.
  dlg_->fields.back().fullNotice = std::string(notice);
}

void Kit::DlgMask(int labelRow, int labelCol, std::string_view label, int fieldRow, int fieldCol, int type,
                  int length, int decimals, std::string& var) {
  if (!dlg_) return;
  // Any type other than 'D' makes a numeric field.
  Field f = MakeField(static_cast<int>(type == 'D' ? Field::Kind::Date : Field::Kind::Numeric), labelRow, labelCol, std::string(label),
          fieldRow, fieldCol);
  // A date has a fixed width of eight cells, whatever length the caller passes.
  f.length = type == 'D' ? 8 : std::max(1, length);
  f.decimals = std::max(0, decimals);
  f.var = &var;  // a date field's text changes only when it is edited
  dlg_->fields.push_back(std::move(f));
  DrawField(dlg_->fields.back(), false);
}

void Kit::DlgButton(int row, int col, std::string_view caption) {
  if (!dlg_) return;
  Field f = MakeField(static_cast<int>(Field::Kind::Button), 0, 0, "", row, col);
  f.caption = ParseCaption(caption);
  dlg_->fields.push_back(std::move(f));
  DrawField(dlg_->fields.back(), false);
}

void Kit::DlgList(int labelRow, int labelCol, std::string_view label, int row, int col, int width,
                  std::span<const std::string> entries, int& selection) {
  if (!dlg_) return;
  Field f = MakeField(static_cast<int>(Field::Kind::List), labelRow, labelCol, std::string(label), row, col);
  // Entries are copied, so the span may go away after this call; selection is kept by pointer and
  // must outlive the dialog.
  for (const std::string& e : entries) {
    // The first empty entry ends the list, so an array padded with empty strings shows only its
    // filled part.
    if (e.empty()) break;
    f.entries.push_back(e);
  }
  f.listWidth = std::max(1, width);
  // For a list, length means visible rows. ListHeight is read here, so changing it later leaves
  // this list as it is.
  f.length = std::max(1, ListHeight);
  f.selection = &selection;
  int n = static_cast<int>(f.entries.size());
  // The selection counts from 1, and 0 means an empty list. A value out of range falls back to the
  // first entry: 7 with three entries becomes 1.
  if (n == 0) selection = 0;
  else if (selection < 1 || selection > n) selection = 1;
  dlg_->fields.push_back(std::move(f));
  DrawField(dlg_->fields.back(), false);
}

// Besides drawing, this brings the field's cursor, view and list top into range, which is why it
// takes the field by non-const reference. EditField and EnterField leave the scrolling to it.
void Kit::DrawField(Field& f, bool current) {
  const int r0 = dlg_->row, c0 = dlg_->col;
  if (!f.label.empty() && f.kind != Field::Kind::Button)
    for (size_t i = 0; i < f.label.size(); ++i)
      screen_.Put(r0 + f.labelRow, c0 + f.labelCol + static_cast<int>(i), static_cast<uint8_t>(f.label[i]),
                  static_cast<uint8_t>(dialog.window));
  const int row = r0 + f.row, col = c0 + f.col;
  const uint8_t attr = static_cast<uint8_t>(current ? dialog.fieldCurrent : dialog.field);
  switch (f.kind) {
    case Field::Kind::Text:
    case Field::Kind::Numeric: {
      const std::string& text = *f.var;
      int viewW = f.kind == Field::Kind::Text ? std::min(f.length, std::max(1, FieldViewMax)) : f.length;
      int len = static_cast<int>(text.size());
      // The text belongs to the caller and may have become shorter between two runs.
      f.cursor = std::clamp(f.cursor, 0, len);
      // A full field keeps its cursor on the last character instead of
      // scrolling to an empty cell nothing can be typed into.
      const int shown = (f.cursor == len && len >= f.length) ? std::max(0, len - 1) : f.cursor;
      // Scrolls only as far as needed to keep the cursor in view. With 40 characters, a length of
      // 60 and a view of 30, a cursor at 40 moves the view to 11, and the last cell shows the
      // empty place where typing goes on.
      if (shown < f.view) f.view = shown;
      if (shown >= f.view + viewW) f.view = shown - viewW + 1;
      // Pulls the view back when characters were deleted, so no more than the one empty cell for
      // the cursor stays open behind the text.
      f.view = std::clamp(f.view, 0, std::max(0, len - viewW + (shown == len ? 1 : 0)));
      for (int i = 0; i < viewW; ++i) {
        int k = f.view + i;
        uint8_t ch = k < len ? static_cast<uint8_t>(text[static_cast<size_t>(k)]) : ' ';
        screen_.Put(row, col + i, ch, attr);
      }
      if (current) {
        screen_.cursorRow = row;
        screen_.cursorCol = col + std::min(shown - f.view, viewW - 1);
      }
      break;
    }
    case Field::Kind::Date: {
      std::string cells = DateCells(*f.var);
      for (int i = 0; i < 8; ++i) screen_.Put(row, col + i, static_cast<uint8_t>(cells[static_cast<size_t>(i)]), attr);
      if (current) {
        screen_.cursorRow = row;
        screen_.cursorCol = col + f.cursor;
      }
      break;
    }
    case Field::Kind::Button:
      {
        std::string raw = f.caption.text;
        // The parsed caption holds the hot letter's index, while DrawButtonAt is given the marked
        // form, so the '^' goes back in before that letter.
        if (f.caption.hot >= 0) raw.insert(static_cast<size_t>(f.caption.hot), 1, '^');
        DrawButtonAt(row, col, raw, current ? dialog.buttonCurrent : dialog.button, dialog.hotLetter);
      }
      break;
    case Field::Kind::List: {
      const int h = f.length, w = f.listWidth;
      DrawFrame(row, col, h + 2, w + 2, dialog.window, 1);
      int n = static_cast<int>(f.entries.size());
      // Zero-based from here on; an empty list gives -1, which matches no row and leaves the top
      // alone.
      int sel = *f.selection - 1;
      if (sel >= 0) {
        // Moves the top by the least that shows the selection: with eight rows, top 0 and index 9
        // selected, the top becomes 2.
        if (sel < f.top) f.top = sel;
        if (sel >= f.top + h) f.top = sel - h + 1;
      }
      for (int i = 0; i < h; ++i) {
        int k = f.top + i;
        // The selected row stays marked while another field is being edited, only in a different
        // colour.
        uint8_t a = static_cast<uint8_t>(k == sel ? (current ? dialog.listHighlight : dialog.fieldCurrent)
                                                  : dialog.list);
        if (k >= n) a = static_cast<uint8_t>(dialog.list);
        for (int c = 0; c < w; ++c) {
          uint8_t ch = ' ';
          if (k < n && c < static_cast<int>(f.entries[static_cast<size_t>(k)].size()))
            ch = static_cast<uint8_t>(f.entries[static_cast<size_t>(k)][static_cast<size_t>(c)]);
          screen_.Put(row + 1 + i, col + 1 + c, ch, a);
        }
      }
      break;
    }
  }
}

void Kit::DrawDialog() {
  // Hidden first and turned on again only if the current field takes typing, so buttons and lists
  // show no cursor.
  screen_.cursorVisible = false;
  for (size_t i = 0; i < dlg_->fields.size(); ++i) {
    Field& f = dlg_->fields[i];
    bool cur = static_cast<int>(i) == dlg_->current;
    DrawField(f, cur);
    if (cur && (f.kind == Field::Kind::Text || f.kind == Field::Kind::Numeric || f.kind == Field::Kind::Date))
      screen_.cursorVisible = true;
  }
}

// Sets a field's editing state whenever it becomes current through moveTo or on the first run. A
// numeric field starts fresh: the first digit or point accepted replaces the old number, while a
// cursor or delete key keeps it for editing.
void Kit::EnterField(Field& f) {
  switch (f.kind) {
    case Field::Kind::Text:
      f.cursor = static_cast<int>(f.var->size());
      f.view = 0;
      break;
    case Field::Kind::Numeric:
      f.cursor = static_cast<int>(f.var->size());
      f.view = 0;
      f.fresh = true;
      f.fraction = false;
      break;
    case Field::Kind::Date:
      f.cursor = 0;
      break;
    default:
      break;
  }
}

// Applies an editing key to the current field. Returns false when the key
// means nothing there.
bool Kit::EditField(Field& f, uint16_t key) {
  uint8_t ch = KeyChar(key);
  // Buttons and lists have no text, so the reference binds to this empty string; their branches
  // below do not touch it.
  static std::string none;
  std::string& text = f.var ? *f.var : none;
  int len = static_cast<int>(text.size());
  switch (f.kind) {
    case Field::Kind::Text:
    case Field::Kind::Numeric: {
      const bool numeric = f.kind == Field::Kind::Numeric;
      // Any key but a digit ends a refused fraction.
      const bool inRefusedFraction = f.fraction;
      // Cleared before any key is looked at, with the former state kept above; the branches that
      // refuse a mark or a digit set it again.
      f.fraction = false;
      if (key == kKeyLeft) { f.cursor = std::max(0, f.cursor - 1); f.fresh = false; return true; }
      if (key == kKeyRight) { f.cursor = std::min(len, f.cursor + 1); f.fresh = false; return true; }
      if (key == kKeyHome) { f.cursor = 0; f.fresh = false; return true; }
      if (key == kKeyEnd) { f.cursor = len; f.fresh = false; return true; }
      if (key == kKeyBackspace) {
        f.fresh = false;
        if (f.cursor > 0) {
          text.erase(static_cast<size_t>(f.cursor - 1), 1);
          --f.cursor;
        } else {
          Beep();
        }
        return true;
      }
      if (key == kKeyDel) {
        f.fresh = false;
        if (f.cursor < len) text.erase(static_cast<size_t>(f.cursor), 1);
        return true;
      }
      // Control keys are left to the caller, which ignores them.
      if (ch < 0x20 || key == kKeyTab) return false;
      if (numeric) {
        // The comma is the decimal mark as much as the point; the field
        // holds a point, as the number texts do.
        const bool mark = ch == '.' || ch == ',';
        if (mark && f.decimals == 0) {
          // Refused, and with it the fraction that follows: "7,5" must not
          // become 75.
          Beep();
          f.fraction = true;
          return true;
        }
        // Setting the flag again refuses a whole run of digits: in a field without decimals "7,55"
        // leaves 7, and typing works again after some other key.
        if (IsDigit(ch) && inRefusedFraction) {
          Beep();
          f.fraction = true;
          return true;
        }
        if (mark) ch = '.';
        bool ok = IsDigit(ch) || (ch == '.' && f.decimals > 0);
        if (!ok) { Beep(); return true; }
        // Comes after the character was accepted, so a stray letter does not wipe the old number.
        // len must be reset too, since the checks below use it.
        if (f.fresh) {
          text.clear();
          f.cursor = 0;
          f.view = 0;
          f.fresh = false;
          len = 0;
        }
        size_t point = text.find('.');
        if (ch == '.' && point != std::string::npos) { Beep(); return true; }
        // Limits the places behind the point: with two decimals "3.14" has 4 - 1 - 1 = 2, so
        // another digit there is refused. Left of the point the whole-part check applies instead.
        if (IsDigit(ch) && point != std::string::npos && f.cursor > static_cast<int>(point) &&
            len - static_cast<int>(point) - 1 >= f.decimals) {
          Beep();
          return true;
        }
        // A point put inside a number turns the digits right of it into decimals. With two
        // decimals, "1234" accepts one after the 2 but not after the 1, which would leave three
        // places.
        if (ch == '.' && len - f.cursor > f.decimals) { Beep(); return true; }
        // With decimals the whole part leaves room for the point and the
        // places after it: a field "5, 1 decimal" holds at most 999.9.
        if (IsDigit(ch) && f.decimals > 0 && (point == std::string::npos || f.cursor <= static_cast<int>(point))) {
          const int whole = static_cast<int>(point == std::string::npos ? text.size() : point);
          int digits = 0;
          // Only digits are counted, so a sign already in the text does not use up a digit's
          // place.
          for (int i = 0; i < whole; ++i) digits += IsDigit(static_cast<uint8_t>(text[static_cast<size_t>(i)])) ? 1 : 0;
          if (digits >= f.length - 1 - f.decimals) { Beep(); return true; }
        }
      }
      if (len >= f.length) {
        Beep();
        if (!f.fullNotice.empty()) {
          // The notice starts one blank cell right of the visible part of the field. DrawField
          // does not paint those cells, so it survives the redraw after each key.
          const int viewW = std::min(f.length, std::max(1, FieldViewMax));
          for (size_t i = 0; i < f.fullNotice.size(); ++i)
            screen_.Put(dlg_->row + f.row, dlg_->col + f.col + viewW + 1 + static_cast<int>(i),
                        static_cast<uint8_t>(f.fullNotice[i]), static_cast<uint8_t>(dialog.window));
        }
        return true;
      }
      text.insert(static_cast<size_t>(f.cursor), 1, static_cast<char>(ch));
      ++f.cursor;
      return true;
    }
    case Field::Kind::Date: {
      std::string cells = DateCells(text);
      int slot = DateSlotIndex(f.cursor);
      if (key == kKeyLeft) { f.cursor = kDateSlots[std::max(0, slot - 1)]; return true; }
      if (key == kKeyRight) { f.cursor = kDateSlots[std::min(5, slot + 1)]; return true; }
      if (key == kKeyHome) { f.cursor = 0; return true; }
      if (key == kKeyEnd) { f.cursor = 7; return true; }
      if (key == kKeyBackspace) {
        // Backspace normally steps back one slot and blanks it. After the last digit is typed the
        // cursor stays on column 7, so there the digit under it goes first: "12.05.24" loses the
        // 4, then the 2 on the next press.
        if (f.cursor > 0 && !(slot == 5 && f.cursor == 7 && cells[7] != ' ')) slot = std::max(0, slot - 1);
        cells[static_cast<size_t>(kDateSlots[slot])] = ' ';
        f.cursor = kDateSlots[slot];
        text = DateText(cells);
        return true;
      }
      if (key == kKeyDel) {
        // Blanks the digit in place; the others do not move up, since each column has its own
        // meaning.
        cells[static_cast<size_t>(kDateSlots[slot])] = ' ';
        text = DateText(cells);
        return true;
      }
      if (ch < 0x20) return false;
      if (!IsDigit(ch)) { Beep(); return true; }
      // Typing overwrites, and the cursor then jumps over a point: from column 1 to column 3.
      cells[static_cast<size_t>(kDateSlots[slot])] = static_cast<char>(ch);
      f.cursor = kDateSlots[std::min(5, slot + 1)];
      if (slot == 5) f.cursor = 7;
      text = DateText(cells);
      return true;
    }
    case Field::Kind::List: {
      int n = static_cast<int>(f.entries.size());
      // Refusing the key lets DlgRun use Up and Down to leave an empty list.
      if (n == 0) return false;
      int sel = *f.selection;
      // Stops at the ends and still counts as handled, so Up on the first entry does not leave the
      // list.
      if (key == kKeyUp) sel = std::max(1, sel - 1);
      else if (key == kKeyDown) sel = std::min(n, sel + 1);
      else if (key == kKeyPgUp) sel = std::max(1, sel - f.length);
      else if (key == kKeyPgDn) sel = std::min(n, sel + f.length);
      else if (key == kKeyHome) sel = 1;
      else if (key == kKeyEnd) sel = n;
      else return false;
      *f.selection = sel;
      return true;
    }
    case Field::Kind::Button:
      return false;
  }
  return false;
}

// Returns the index of the first field covering the cell, or -1. The sizes here have to follow
// what DrawField paints; a list counts with its frame.
int Kit::FieldIndexAt(int row, int col) const {
  const int r0 = dlg_->row, c0 = dlg_->col;
  for (size_t i = 0; i < dlg_->fields.size(); ++i) {
    const Field& f = dlg_->fields[i];
    int fr = r0 + f.row, fc = c0 + f.col;
    int w = 0, h = 1;
    switch (f.kind) {
      case Field::Kind::Text: w = std::min(f.length, std::max(1, FieldViewMax)); break;
      case Field::Kind::Numeric: w = f.length; break;
      case Field::Kind::Date: w = 8; break;
      case Field::Kind::Button: w = static_cast<int>(f.caption.text.size()) + 2; break;
      case Field::Kind::List: w = f.listWidth + 2; h = f.length + 2; break;
    }
    if (row >= fr && row < fr + h && col >= fc && col < fc + w) return static_cast<int>(i);
  }
  return -1;
}

void Kit::DlgStartAt(int position) {
  // Turns the position into an index. DlgRun clamps it and reads it only on the first run, so a
  // later call has no effect.
  if (dlg_) dlg_->start = position - 1;
}

// Runs until Enter, Esc, a button or the close box and returns the position counted from 1;
// LastKey tells which kind of end it was. The dialog stays open with its current field, so the
// next call goes on from there.
int Kit::DlgRun() {
  if (!dlg_ || dlg_->fields.empty()) {
    // A dialog without input positions only waits for Enter or Esc.
    for (;;) {
      uint16_t k = GetKey(0);
      if (k == kKeyEnter || k == kKeyEsc) return 0;
    }
  }
  Dialog& d = *dlg_;
  const int n = static_cast<int>(d.fields.size());
  if (!d.started) {
    d.started = true;
    d.current = std::clamp(d.start, 0, n - 1);
    EnterField(d.fields[static_cast<size_t>(d.current)]);
  }
  auto moveTo = [&](int index) {
    // Wraps both ways: with four fields, -1 becomes 3 and 4 becomes 0. The extra n is needed
    // because % keeps the sign of a negative index.
    d.current = ((index % n) + n) % n;
    EnterField(d.fields[static_cast<size_t>(d.current)]);
  };
  // Enter on the current position: report it and move on.
  auto enter = [&]() {
    // A button pressed by mouse or hot letter also ends up here, and callers that test the key
    // must see Enter for it.
    lastKey_ = kKeyEnter;
    // Read before moveTo changes it. With three fields and DlgDone 15, Enter on the third returns
    // 15 and the first becomes current.
    int pos = d.current + 1;
    bool last = d.current == n - 1;
    moveTo(d.current + 1);
    DrawDialog();
    if (last && DlgDone != 0) return DlgDone;
    return pos;
  };
  for (;;) {
    DrawDialog();
    Present();
    Event e = NextEvent();
    Field& f = d.fields[static_cast<size_t>(d.current)];
    if (e.kind == Event::Kind::Key) {
      uint16_t key = TakeKey(e.key);
      if (key == kKeyEsc) {
        screen_.cursorVisible = false;
        return d.current + 1;
      }
      if (key == kKeyEnter) return enter();
      if (key == kKeyTab) { moveTo(d.current + 1); continue; }
      if (key == kKeyShiftTab) { moveTo(d.current - 1); continue; }
      // The list gets the key before the field moves below; otherwise Up and Down would leave it
      // instead of changing the selection.
      if (f.kind == Field::Kind::List && EditField(f, key)) continue;
      if (key == kKeyDown) { moveTo(d.current + 1); continue; }
      if (key == kKeyUp) { moveTo(d.current - 1); continue; }
      // A hot letter of a button: typed on a button or list, or with Alt anywhere.
      uint8_t letter = AltLetter(key);
      // In a text, numeric or date field a plain letter is input, so there only Alt reaches a
      // button.
      if (letter == 0 && (f.kind == Field::Kind::Button || f.kind == Field::Kind::List)) letter = KeyChar(key);
      if (letter != 0) {
        bool hit = false;
        for (int i = 0; i < n; ++i) {
          const Field& b = d.fields[static_cast<size_t>(i)];
          if (b.kind == Field::Kind::Button && b.caption.hot >= 0 &&
              FoldCase(static_cast<uint8_t>(b.caption.text[static_cast<size_t>(b.caption.hot)])) == FoldCase(letter)) {
            // The button becomes current first, so enter reports its position and not that of the
            // field left.
            d.current = i;
            hit = true;
            break;
          }
        }
        if (hit) return enter();
      }
      EditField(f, key);  // keys without a meaning in this field are ignored
      continue;
    }
    if (e.kind != Event::Kind::MouseDown) continue;
    if (OnCloseBox(e)) {
      lastKey_ = kKeyEsc;
      screen_.cursorVisible = false;
      return d.current + 1;
    }
    // A dialog without a frame opened no window, so it has none of its own to drag.
    if (d.framed && OnDragStrip(e)) {
      DragWindow(e);
      continue;
    }
    int i = FieldIndexAt(e.row, e.col);
    if (i < 0) continue;
    Field& g = d.fields[static_cast<size_t>(i)];
    // Clicking into the field already being edited must not enter it again, which would reset its
    // cursor and view.
    if (i != d.current) moveTo(i);
    if (g.kind == Field::Kind::Button) return enter();
    if (g.kind == Field::Kind::List) {
      // The extra 1 is the frame's top row. With top 2, a click on the third row inside gives
      // index 4, so the selection becomes 5.
      int k = g.top + (e.row - (d.row + g.row) - 1);
      if (k >= 0 && k < static_cast<int>(g.entries.size())) *g.selection = k + 1;
    } else if (g.kind == Field::Kind::Text || g.kind == Field::Kind::Numeric) {
      // The view is added because the text may be scrolled: view 10 and the fifth cell give 14. A
      // click behind the text lands at its end.
      g.cursor = std::min(static_cast<int>(g.var->size()), g.view + e.col - (d.col + g.col));
    } else if (g.kind == Field::Kind::Date) {
      // A click on a point moves on to the digit after it.
      g.cursor = kDateSlots[DateSlotIndex(e.col - (d.col + g.col))];
    }
  }
}

Kit::DialogEnd Kit::RunDialog(int done, const std::function<bool(int position, uint16_t key)>& ends) {
  // Has to follow DlgBegin, which sets it to 0.
  DlgDone = done;
  DialogEnd end;
  do {
    // Position and key are read together after each run. The dialog is still open while ends
    // decides, and an answer of false continues on the field that became current.
    end.position = DlgRun();
    end.key = LastKey();
  } while (!ends(end.position, end.key));
  DlgEnd();
  return end;
}

Kit::DialogEnd Kit::RunForm(int done) {
  // Enter on other positions just moves on. A position before the last whose own number equals
  // done would end the form too, so done has to differ from those numbers.
  return RunDialog(done, [done](int position, uint16_t key) {
    return key == kKeyEsc || (key == kKeyEnter && position == done);
  });
}

void Kit::DlgEnd() {
  if (!dlg_) return;
  // If fewer windows are open than the dialog left, its own is already gone, and closing one more
  // would take somebody else's.
  if (dlg_->framed && WindowCount() >= dlg_->depth && dlg_->depth > 0) {
    while (WindowCount() > dlg_->depth) WinClose();
    WinClose();
  }
  dlg_.reset();
  screen_.cursorVisible = false;
}

}  // namespace zeva::ui
