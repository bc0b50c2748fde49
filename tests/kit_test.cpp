// SPDX-License-Identifier: GPL-3.0-or-later
// The kit on the headless screen.
#include <gtest/gtest.h>

#include "every_folder.h"
#include "base/error.h"
#include "harness.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Event;

TEST(KitBox, DoubleFrameWithShadowTurnsCellsGreyOnBlack) {
  Harness h;
  // SetColor takes foreground, then background: 4 on 3 gives the 0x34 expected around the box.
  h.kit.screen().SetColor(4, 3);
  h.kit.screen().Clear();
  // Put where the bottom shadow will fall, to see that the shadow recolours cells without erasing
  // their characters.
  h.kit.PrintAt(21, 20, "XYZ");
  // The box starts at row 16, column 13 and is 5 rows by 57 columns, so it ends in row 16 + 5 - 1
  // = 20 and column 13 + 57 - 1 = 69.
  h.kit.Box(16, 13, 5, 57, 0x2F, 2, 2, -1);
  EXPECT_EQ(h.Row(16, 13, 1), "╔");
  EXPECT_EQ(h.Row(16, 14, 3), "═══");
  EXPECT_EQ(h.Row(16, 69, 1), "╗");
  EXPECT_EQ(h.Row(17, 13, 1), "║");
  EXPECT_EQ(h.Row(20, 13, 1), "╚");
  EXPECT_EQ(h.Row(20, 69, 1), "╝");
  EXPECT_EQ(h.Attr(18, 40), 0x2F);
  // Shadow: two columns down the right side from row+1, one row along the
  // bottom from col+2; the characters under it stay.
  for (int r = 17; r <= 21; ++r) {
    EXPECT_EQ(h.Attr(r, 70), 0x07) << r;
    EXPECT_EQ(h.Attr(r, 71), 0x07) << r;
  }
  // The edges of the shadow: none beside the top row, none below the first two columns (13 and
  // 14), and none right of column 71.
  EXPECT_EQ(h.Attr(16, 70), 0x34);
  EXPECT_EQ(h.Attr(21, 14), 0x34);
  EXPECT_EQ(h.Attr(21, 15), 0x07);
  EXPECT_EQ(h.Row(21, 20, 3), "XYZ");
  EXPECT_EQ(h.Attr(21, 20), 0x07);
  EXPECT_EQ(h.Attr(21, 72), 0x34);
}

TEST(KitBox, FrameStyles) {
  struct Case {
    int frame;
    const char* corners;  // tl tr bl br, horizontal, vertical
  };
  const Case cases[] = {
      {0, "      "}, {1, "┌┐└┘─│"}, {2, "╔╗╚╝═║"}, {3, "╓╖╙╜─║"},
      {4, "╒╕╘╛═│"}, {5, "██████"}, {6, "▒▒▒▒▒▒"}, {7, "______"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.kit.Box(3, 5, 4, 6, 0x1F, c.frame, 0, -1);
    // The box covers rows 3 to 6 and columns 5 to 10. The glyphs are gathered in the order of the
    // table's string: four corners, then the horizontal line.
    std::string got = h.Row(3, 5, 1) + h.Row(3, 10, 1) + h.Row(6, 5, 1) + h.Row(6, 10, 1) + h.Row(3, 6, 1);
    std::string want(c.corners);
    // The last glyph of each case is the vertical line; compare it separately.
    std::string vertical = h.Row(4, 5, 1);
    // Style 7 does not fit the one-string pattern: its top is made of underscores, while the sides
    // and the bottom corners are bars.
    if (c.frame == 7) {
      EXPECT_EQ(got, "__||_") << c.frame;
      EXPECT_EQ(vertical, "|");
    } else {
      EXPECT_EQ(got + vertical, want) << c.frame;
    }
  }
}

TEST(KitBox, AttrZeroKeepsColoursAndFillZeroKeepsInterior) {
  Harness h;
  h.kit.screen().SetColor(14, 1);
  h.kit.screen().Clear();
  h.kit.PrintAt(5, 6, "ab");
  // An attribute of 0 leaves the colours found on the screen, here 0x1E from SetColor(14, 1), and
  // a fill of 0 leaves the text inside. The second call, with a real attribute and -1, wipes and
  // recolours the interior.
  h.kit.Box(4, 4, 4, 10, 0, 1, 0, 0);
  EXPECT_EQ(h.Row(4, 4, 1), "┌");
  EXPECT_EQ(h.Attr(4, 4), 0x1E);
  EXPECT_EQ(h.Row(5, 6, 2), "ab");
  h.kit.Box(4, 4, 4, 10, 0x2F, 1, 0, -1);
  EXPECT_EQ(h.Row(5, 6, 2), "  ");
  EXPECT_EQ(h.Attr(5, 6), 0x2F);
}

TEST(KitWindow, CloseRestoresTheScreenUnderWindowAndShadow) {
  Harness h;
  // Character and colour vary from cell to cell, so a cell restored from the wrong place shows up.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) h.kit.screen().Put(r, c, static_cast<uint8_t>('A' + (r * 7 + c) % 26), static_cast<uint8_t>(r + c));
  // A copy of the whole screen, taken before the first window opens.
  ui::Screen before = h.kit.screen();
  // The window itself just fits, ending in row 25 and column 80; its shadow is what would fall
  // outside. Saving and restoring must both cope with that.
  h.kit.WinOpen(20, 70, 6, 11, 0x4E, 2, 2);  // reaches past the screen: clipped
  h.kit.WinOpen(5, 10, 5, 60, 0xCF, 2, 2);
  h.kit.WinCloseBox();
  h.kit.WinTitle(2, "Titel", 0);
  EXPECT_EQ(h.kit.WindowCount(), 2);
  // Windows close in the reverse order of opening, the last one first.
  h.kit.WinClose();
  h.kit.WinClose();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(h.kit.screen().Get(r, c), before.Get(r, c)) << r << "," << c;
}

TEST(KitWindow, AtMostFiftyWindows) {
  Harness h;
  // The surplus calls must be ignored without an error. The test has a point as long as
  // kMaxWindows is below 55.
  for (int i = 0; i < 55; ++i) h.kit.WinOpen(2, 2, 3, 3, 0x1F, 1, 0);
  EXPECT_EQ(h.kit.WindowCount(), ui::kMaxWindows);
}

TEST(KitWindow, CloseBoxAndTitles) {
  Harness h;
  // 111 is 0x6F, white on brown, with the window spanning rows 2 to 23 and columns 3 to 77.
  h.kit.WinOpen(2, 3, 22, 75, 111, 2, 2);
  h.kit.WinCloseBox();
  EXPECT_EQ(h.Row(2, 4, 3), "[■]");
  EXPECT_EQ(h.Attr(2, 5), 0x6A);  // light green on the border's brown
  struct Case {
    // Positions 1 to 3 are left, centre and right in the top border, 4 to 6 the same in the bottom
    // one, and 7 is centred in the first row inside. Centring 4 characters in 75 columns gives 3 +
    // (75 - 4) / 2 = 38.
    int pos;
    int row, col;
  };
  // Window rows 2..23, columns 3..77; a title of 4 characters.
  const Case cases[] = {{1, 2, 7}, {2, 2, 38}, {3, 2, 70}, {4, 23, 7}, {5, 23, 38}, {6, 23, 70}, {7, 3, 38}};
  for (const Case& c : cases) {
    h.kit.WinTitle(c.pos, "ABCD", 100);
    EXPECT_EQ(h.Row(c.row, c.col, 4), "ABCD") << c.pos;
    EXPECT_EQ(h.Attr(c.row, c.col), 100) << c.pos;
  }
  EXPECT_EQ(h.Attr(3, 4), 100);  // the filled bar of position 7
  h.kit.WinTitle(2, "XY", 0);
  // Column 39 still had colour 100 from the longer title before, so 111 shows that an attribute of
  // 0 takes the window's own colour.
  EXPECT_EQ(h.Attr(2, 39), 111);
}

TEST(KitPrint, PrintAtKeepsColoursAndCursor) {
  Harness h;
  h.kit.screen().SetColor(1, 3);
  h.kit.screen().Clear();
  h.kit.Box(3, 3, 3, 10, 0x4E, 1, 0, -1);
  h.kit.screen().Locate(10, 10);
  // The text starts left of the box and runs over its border into the interior, so one call
  // crosses two colours.
  h.kit.PrintAt(4, 1, "abcdefgh");
  EXPECT_EQ(h.Row(4, 1, 8), "abcdefgh");
  EXPECT_EQ(h.Attr(4, 3), 0x4E);  // the frame's colour stays
  EXPECT_EQ(h.Attr(4, 1), 0x31);
  EXPECT_EQ(h.Attr(4, 5), 0x4E);
  EXPECT_EQ(h.kit.screen().cursorRow, 10);
  EXPECT_EQ(h.kit.screen().cursorCol, 10);
  // Three characters fit in columns 78 to 80; the fourth is dropped and must not appear at the
  // start of row 2.
  h.kit.PrintAt(1, 78, "wxyz");  // clipped, no wrap
  EXPECT_EQ(h.Row(2, 1, 2), "  ");
}

TEST(KitDesktop, FillsTheScreenWithShade) {
  Harness h;
  h.kit.Desktop(0x17);
  // The expected row is built in UTF-8: a shade character takes 3 bytes, so 80 of them replace the
  // 240 blanks completely.
  EXPECT_EQ(h.Row(1), std::string(80 * 3, ' ').replace(0, 240, [] {
    std::string s;
    for (int i = 0; i < 80; ++i) s += "▒";
    return s;
  }()));
  EXPECT_EQ(h.Attr(25, 80), 0x17);
}

TEST(KitKeys, GetKeyReturnsWholeCodes) {
  Harness h;
  h.Type("Mm7ä");
  h.Keys({ui::kKeyEnter, ui::kKeyF10});
  // A code holds the scan code in the high byte and the CP437 character in the low one: M is 0x32
  // and 0x4D, ä is 0x28 and 0x84. F10 has no character, so its low byte is 0 and LastKeyChar gives
  // the scan code instead, 0x44 = 68.
  EXPECT_EQ(h.kit.GetKey(-1), 0x324D);
  EXPECT_EQ(h.kit.GetKey(-1), 0x326D);
  EXPECT_EQ(h.kit.GetKey(-1), 0x0837);
  EXPECT_EQ(h.kit.GetKey(-1), 0x2884);
  EXPECT_EQ(h.kit.GetKey(-1), 0x1C0D);
  EXPECT_EQ(h.kit.LastKeyChar(), 13);
  EXPECT_EQ(h.kit.GetKey(-1), 0x4400);
  EXPECT_EQ(h.kit.LastKeyChar(), 68);
  EXPECT_EQ(h.kit.LastKey(), 0x4400);
}

TEST(KitLineInput, EchoesAndDropsLeadingBlanks) {
  Harness h;
  h.kit.screen().SetColor(15, 4);
  h.kit.screen().Locate(16, 17);
  // After the backspace and "e1" the line holds two blanks and "Mathe1". The blanks stay visible
  // after the prompt on the screen but are missing from the returned text.
  h.Type("  Mathx");
  h.Keys({ui::kKeyBackspace});
  h.Type("e1");
  h.dev.Push(Event::Down(3, 3));  // the mouse is not read
  h.Keys({ui::kKeyEnter});
  EXPECT_EQ(h.kit.LineInput(), "Mathe1");
  EXPECT_EQ(h.Row(16, 17, 12), "?   Mathe1  ");
  EXPECT_EQ(h.Attr(16, 17), 0x4F);
  h.Keys({ui::kKeyF1});
  // F1 leaves the input by exception, so LineInput returns no text in that case.
  EXPECT_THROW(h.kit.LineInput(), Restart);
  // Input beyond the last column is refused with a beep.
  h.kit.screen().Locate(10, 70);
  const int beeps = h.dev.beeps();
  h.Type("abcdefghij");
  h.Keys({ui::kKeyEnter});
  EXPECT_EQ(h.kit.LineInput("? ", 75), "abcd");  // columns 72..75
  EXPECT_EQ(h.Row(10, 70, 10), "? abcd    ");
  EXPECT_EQ(h.dev.beeps(), beeps + 6);
}

TEST(KitKeys, F1LeadsToTheTitleScreen) {
  Harness h;
  h.Keys({ui::kKeyF1});
  // F1 does not come back as a key code: GetKey throws, and the calls in between are unwound.
  EXPECT_THROW(h.kit.GetKey(-1), Restart);
}

TEST(KitButton, DrawsShadowAndAnswersClicks) {
  Harness h;
  h.kit.screen().SetColor(15, 1);
  h.kit.screen().Clear();
  // The last argument is the key code that a click stands for: 0x1E61 is the a key, 0x0A39 the 9
  // key. The caller of GetKey thus treats a click like a key press.
  h.kit.Button(20, 22, "Alles O.K.      ", 0x1E61);
  h.kit.Button(23, 22, "Fehler b.Eingabe", 0x0A39);
  // The 16 characters get a blank on either side, 18 cells from column 22, so the right shadow
  // stands in column 40. The lower shadow starts one column further in.
  EXPECT_EQ(h.Row(20, 22, 19), " Alles O.K.       ▄");
  EXPECT_EQ(h.Row(21, 22, 19), " ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀");
  EXPECT_EQ(h.Attr(20, 40), 0x10);  // black half block on the blue background
  h.dev.Push(Event::Down(23, 30));
  h.dev.Push(Event::Down(10, 10));  // outside every zone: no key
  h.dev.Push(Event::Down(20, 22));
  EXPECT_EQ(h.kit.GetKey(-1), 0x0A39);
  // A click outside the buttons still makes GetKey return, with 0, so callers must accept 0 as
  // "nothing chosen".
  EXPECT_EQ(h.kit.GetKey(-1), 0);
  EXPECT_EQ(h.kit.GetKey(-1), 0x1E61);
}

TEST(KitButton, HotLetterInHotColour) {
  Harness h;
  h.kit.Button(5, 5, "   ^Ok   ", 1);
  // The caret marks the hot letter and takes no cell itself. The button starts in column 5 with
  // one blank, three more come from the text, and so the O stands in column 9.
  EXPECT_EQ(h.Row(5, 5, 10), "    Ok    ");
  EXPECT_EQ(h.Attr(5, 9), h.kit.dialog.hotLetter);
  EXPECT_EQ(h.Attr(5, 10), h.kit.dialog.button);
}

TEST(KitWindow, ClickOnCloseBoxIsEscAndDragMovesTheWindow) {
  Harness h;
  h.kit.WinOpen(5, 10, 5, 30, 0x1F, 2, 2);
  h.kit.WinCloseBox();
  h.dev.Push(Event::Down(5, 12));
  EXPECT_EQ(h.kit.GetKey(-1), ui::kKeyEsc);
  h.kit.PrintAt(7, 12, "Inhalt");
  // Pressing on the top border away from the close box starts a move. From (5, 20) to (8, 25) is 3
  // rows down and 5 columns right, which takes the text from (7, 12) to (10, 17) and the corner
  // from (5, 10) to (8, 15).
  h.dev.Push(Event::Down(5, 20));
  h.dev.Push(Event::Drag(8, 25));
  h.dev.Push(Event::Up(8, 25));
  h.Keys({ui::kKeyEnter});
  // GetKey deals with the whole drag itself and returns with the next real key.
  EXPECT_EQ(h.kit.GetKey(-1), ui::kKeyEnter);
  EXPECT_EQ(h.Row(10, 17, 6), "Inhalt");
  EXPECT_EQ(h.Row(8, 15, 1), "╔");
  EXPECT_EQ(h.Attr(7, 12), 0x07);  // the old place is restored
  // Closing restores what lies under the new place, not under the one where the window was opened.
  h.kit.WinClose();
  EXPECT_EQ(h.Row(10, 17, 6), "      ");
}

TEST(KitDialog, BeginCentresAndWritesBackDraggedPosition) {
  Harness h;
  // Zero for row and column asks for a centred dialog. Both are passed by reference and receive
  // the position that was found.
  int row = 0, col = 0;
  h.kit.DlgBegin(row, col, 15, 68, "Titel", -1);
  EXPECT_EQ(row, 5);  // (25 - 15) \ 2
  EXPECT_EQ(col, 7);  // (80 - 68) \ 2 + 1
  h.kit.DlgEnd();
  int row2 = 0, col2 = 0;
  h.kit.DlgBegin(row2, col2, 16, 41, "T", -1);
  EXPECT_EQ(row2, 4);
  EXPECT_EQ(col2, 20);
  std::string text;
  h.kit.DlgText(2, 2, "Name", 2, 10, 10, text);
  h.dev.Push(Event::Down(4, 30));
  // The drag goes 2 rows down and 3 columns left, so (4, 20) becomes (6, 17). The dialog writes
  // this to row2 and col2 during DlgRun, so both variables must live as long as the dialog does.
  h.dev.Push(Event::Drag(6, 27));
  h.dev.Push(Event::Up(6, 27));
  h.Keys({ui::kKeyEsc});
  h.kit.DlgRun();
  EXPECT_EQ(row2, 6);
  EXPECT_EQ(col2, 17);
  h.kit.DlgEnd();
  // A position other than zero is used as given, so a caller can reopen a dialog where it was
  // left.
  int row3 = 12, col3 = 5;
  h.kit.DlgBegin(row3, col3, 11, 66, "T", -1);
  EXPECT_EQ(h.Row(12, 5, 1), "╔");
  h.kit.DlgEnd();
}

// One edit of a single field: the typed text goes in first, then the keys, and the field's
// variable is compared as UTF-8. The field decimals matters for masks alone; a text field ignores
// it.
struct FieldCase {
  const char* name;
  char type;  // 'T' text, 'N' numeric, 'D' date
  int length;
  int decimals;
  const char* initial;
  const char* typed;  // UTF-8
  std::vector<uint16_t> keys;  // after typing
  const char* expected;
};

// GoogleTest finds this function by its name and argument type and uses it to print a parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class KitFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(KitFields, Edit) {
  const FieldCase& c = GetParam();
  Harness h;
  int row = 4, col = 7;
  // The kit works in CP437, so the start value is converted here and the result converted back
  // below.
  std::string var = ui::Cp(c.initial);
  h.kit.DlgBegin(row, col, 10, 60, "T", -1);
  if (c.type == 'T') h.kit.DlgText(2, 2, "Feld", 2, 20, c.length, var);
  else h.kit.DlgMask(2, 2, "Feld", 2, 20, c.type, c.length, c.decimals, var);
  h.Type(c.typed);
  for (uint16_t k : c.keys) h.dev.Push(Event::Key(k));
  // Esc ends the run but does not undo the edit: the variable holds the new text afterwards.
  h.Keys({ui::kKeyEsc});
  h.kit.DlgRun();
  EXPECT_EQ(Cp437ToUtf8(var), c.expected) << c.name;
}

// Raw codes in the lists are plain characters: 0x1E61 a, 0x3062 b, 0x2064 d, 0x0332 2, 0x0433 3,
// 0x0837 7, 0x0938 8. A numeric length includes the point and the decimals: length 5 with one
// decimal leaves three whole digits, so "99999.9" gives "999.9", and 8 is refused once 7 has made
// "712.3". A first digit replaces the old number, but after a backspace typing goes on in it.
INSTANTIATE_TEST_SUITE_P(
    All, KitFields,
    ::testing::Values(
        FieldCase{"insert", 'T', 20, 0, "Mathe", " 3", {}, "Mathe 3"},
        FieldCase{"umlauts", 'T', 20, 0, "", "Größe", {}, "Größe"},
        FieldCase{"at most length", 'T', 5, 0, "", "abcdefg", {}, "abcde"},
        FieldCase{"insert at home", 'T', 20, 0, "bc", "", {ui::kKeyHome, 0x1E61}, "abc"},
        FieldCase{"backspace and del", 'T', 20, 0, "abcd", "", {ui::kKeyBackspace, ui::kKeyHome, ui::kKeyDel}, "bc"},
        FieldCase{"left right", 'T', 20, 0, "ac", "", {ui::kKeyLeft, 0x3062, ui::kKeyRight, 0x2064}, "abcd"},
        FieldCase{"first digit replaces", 'N', 5, 1, " 0.0", "4", {}, "4"},
        FieldCase{"decimals", 'N', 5, 1, " 0.0", "12.55", {}, "12.5"},
        // A decimal mark is refused where no decimals are allowed, and the
        // fraction after it with it; the next other key ends the refusal.
        FieldCase{"no point without decimals", 'N', 3, 0, "", "1.2", {}, "1"},
        FieldCase{"no comma without decimals", 'N', 3, 0, "", "7,55", {}, "7"},
        FieldCase{"digits again after another key", 'N', 3, 0, "", "7,5", {ui::kKeyEnd, 0x0433}, "73"},
        FieldCase{"refused fraction ends with the field", 'N', 3, 0, " 5", ",", {ui::kKeyTab, ui::kKeyTab, 0x0433}, "3"},
        FieldCase{"comma is the decimal point", 'N', 5, 1, " 0.0", "5,5", {}, "5.5"},
        FieldCase{"comma after a point refused", 'N', 5, 1, " 0.0", "1.2,3", {}, "1.2"},
        FieldCase{"comma only once", 'N', 5, 1, " 0.0", "1,,2", {}, "1.2"},
        FieldCase{"whole part leaves room for decimals", 'N', 5, 1, " 0.0", "99999.9", {}, "999.9"},
        FieldCase{"whole digits counted before the point", 'N', 5, 1, "", "12.3", {ui::kKeyHome, 0x0837, 0x0938}, "712.3"},
        FieldCase{"no sign", 'N', 3, 0, "", "-7", {}, "7"},
        FieldCase{"numeric length", 'N', 3, 0, "", "12345", {}, "123"},
        FieldCase{"backspace keeps content", 'N', 3, 0, " 10", "", {ui::kKeyBackspace, 0x0332}, " 12"},
        FieldCase{"date digits", 'D', 8, 0, "", "211226", {}, "21.12.26"},
        FieldCase{"date no letters", 'D', 8, 0, "", "2x1", {}, "21.  .  "},
        FieldCase{"date emptied", 'D', 8, 0, "01.02.03", "", {ui::kKeyDel, ui::kKeyRight, ui::kKeyDel, ui::kKeyRight,
                                                              ui::kKeyDel, ui::kKeyRight, ui::kKeyDel, ui::kKeyRight,
                                                              ui::kKeyDel, ui::kKeyRight, ui::kKeyDel},
                  ""},
        FieldCase{"date overwrite", 'D', 8, 0, "01.02.03", "9", {}, "91.02.03"}),
    [](const ::testing::TestParamInfo<FieldCase>& info) {
      // GoogleTest accepts letters, digits and underscores in a test name, so blanks are replaced.
      // Names must still differ after that. The cast is needed because isalnum is undefined for
      // negative values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(KitDialog, TextFieldScrollsBeyondFieldViewMax) {
  Harness h;
  // Limits the visible part to 10 cells, although the field takes 30 characters.
  h.kit.FieldViewMax = 10;
  int row = 4, col = 7;
  std::string var;
  h.kit.DlgBegin(row, col, 10, 60, "T", -1);
  h.kit.DlgText(2, 2, "Feld", 2, 20, 30, var);
  h.Type("abcdefghijklmno");
  h.Keys({ui::kKeyEsc});
  h.kit.DlgRun();
  EXPECT_EQ(var, "abcdefghijklmno");
  // The dialog starts at (4, 7) and the field at (2, 20) within it, so it is found at (6, 27). The
  // cursor stands behind the 15th character and needs a cell of its own: nine letters and a blank
  // are shown, and a to f have scrolled away.
  EXPECT_EQ(h.Row(6, 27, 10), "ghijklmno ");
  EXPECT_EQ(h.Attr(6, 37), h.kit.dialog.window);
}

TEST(KitDialog, FullFieldShowsItsWholeTextAndLongerTextsStay) {
  Harness h;
  int row = 4, col = 7;
  std::string full = "abcdefghij";
  // It has 13 characters for a field of 10. Walking through the field without editing must not cut
  // it, or opening a dialog would damage stored data.
  std::string longer = "0123456789ABC";  // as read from a file
  std::string date = "1.2.2026";
  h.kit.DlgBegin(row, col, 10, 60, "T", -1);
  h.kit.DlgText(2, 2, "A", 2, 20, 10, full);
  h.kit.DlgText(3, 2, "B", 3, 20, 10, longer);
  h.kit.DlgMask(4, 2, "C", 4, 20, 'D', 8, 0, date);
  h.Type("x");  // refused: the field is full
  h.Keys({ui::kKeyTab, ui::kKeyTab, ui::kKeyEsc});
  h.kit.DlgRun();
  // Here the cursor gets no extra cell: a full field does not scroll its first letter away.
  EXPECT_EQ(h.Row(6, 27, 10), "abcdefghij");
  EXPECT_EQ(full, "abcdefghij");
  EXPECT_EQ(longer, "0123456789ABC");
  EXPECT_EQ(date, "1.2.2026");  // not edited, not changed
  EXPECT_GE(h.dev.beeps(), 1);
}

TEST(KitDialog, EnterMovesOnAndTheLastPositionReportsCompletion) {
  Harness h;
  int row = 4, col = 7;
  std::string a, b, c;
  h.kit.DlgBegin(row, col, 10, 60, "T", -1);
  h.kit.DlgText(2, 2, "A", 2, 20, 5, a);
  h.kit.DlgText(3, 2, "B", 3, 20, 5, b);
  h.kit.DlgText(4, 2, "C", 4, 20, 5, c);
  // DlgDone is the value DlgRun returns for Enter on the last position; on the earlier ones it
  // returns the number of the position.
  h.kit.DlgDone = ui::kFormDone;
  h.Type("x");
  h.Keys({ui::kKeyEnter});
  EXPECT_EQ(h.kit.DlgRun(), 1);
  EXPECT_EQ(h.kit.LastKey(), ui::kKeyEnter);
  // The next run goes on where the last one stopped, now in the second field because Enter moved
  // ahead. Tab, Shift-Tab and the arrows move inside a run without ending it: from C back to A,
  // then down to C again.
  h.Type("y");
  h.Keys({ui::kKeyTab});
  h.Type("z");
  h.Keys({ui::kKeyShiftTab, ui::kKeyShiftTab, ui::kKeyDown, ui::kKeyDown, ui::kKeyEnter});
  EXPECT_EQ(h.kit.DlgRun(), ui::kFormDone);
  EXPECT_EQ(a, "x");
  EXPECT_EQ(b, "y");
  EXPECT_EQ(c, "z");
  h.Keys({ui::kKeyUp, ui::kKeyEsc});
  EXPECT_EQ(h.kit.DlgRun(), 3);  // Enter on the last wrapped to the first; Up goes back to the last
  EXPECT_EQ(h.kit.LastKey(), ui::kKeyEsc);
  h.kit.DlgEnd();
  EXPECT_EQ(h.kit.WindowCount(), 0);
}

TEST(KitDialog, ListChoosesTheHighlightedEntry) {
  Harness h;
  int row = 7, col = 20;
  std::vector<std::string> list = {"Anna Meier", "Bert Huber", "Cem Yilmaz", "", "hidden"};
  int chosen = 0;
  h.kit.DlgBegin(row, col, 16, 40, "Wer ?", -1);
  h.kit.ListHeight = 8;
  h.kit.DlgList(1, 2, " ", 2, 4, 30, list, chosen);
  h.kit.DlgButton(12, 9, "   ^Ok   ");
  h.kit.DlgButton(12, 21, " ^Abbruch ");
  // Entries count from 1. Adding the list has turned the 0 into the first entry, before the dialog
  // runs.
  EXPECT_EQ(chosen, 1);
  h.Keys({ui::kKeyEnter});
  EXPECT_EQ(h.kit.DlgRun(), 1);
  EXPECT_EQ(chosen, 1);
  // The list is placed at (2, 4) in a dialog at (7, 20) and has a border, so its first entry
  // starts at (10, 25).
  EXPECT_EQ(h.Row(10, 25, 10), "Anna Meier");
  EXPECT_EQ(h.Row(13, 25, 6), "      ");  // the list ends at its first empty entry
  // The earlier Enter moved on to the Ok button, so Shift-Tab goes back to the list. Three Downs
  // stop at the third entry, since the empty one ends the list, and Up leads to the second. Had
  // the list counted the empty entry, the result would be 3.
  h.Keys({ui::kKeyShiftTab, ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, ui::kKeyUp, ui::kKeyTab, ui::kKeyEnter});
  EXPECT_EQ(h.kit.DlgRun(), 2);
  EXPECT_EQ(chosen, 2);
  // A click on an entry selects it without ending the run; the hot letter then does, with 3 as the
  // position of the second button.
  h.dev.Push(Event::Down(12, 26));  // third entry
  h.Keys({0x1E61 /* a: hot letter of Abbruch */});
  EXPECT_EQ(h.kit.DlgRun(), 3);
  EXPECT_EQ(chosen, 3);
  h.dev.Push(Event::Down(19, 30));  // the Ok button
  EXPECT_EQ(h.kit.DlgRun(), 2);
  // A clicked button reports Enter as the last key, just as if it had been chosen from the
  // keyboard.
  EXPECT_EQ(h.kit.LastKey(), ui::kKeyEnter);
}

TEST(KitDialog, CloseBoxClickIsEsc) {
  Harness h;
  int row = 4, col = 7;
  std::string a;
  h.kit.DlgBegin(row, col, 10, 60, "T", -1);
  h.kit.DlgText(2, 2, "A", 2, 20, 5, a);
  // The close box is in the top border, columns 8 to 10 for a dialog that starts in column 7.
  h.dev.Push(Event::Down(4, 9));
  h.kit.DlgRun();
  EXPECT_EQ(h.kit.LastKey(), ui::kKeyEsc);
}

TEST(KitMenu, BarLayoutAndListStrings) {
  Harness h;
  h.kit.MenuInit("Zeva");
  // In a list string a colon ends an item and a caret marks its hot letter, as in the titles.
  std::string t1 = "^Eingabe", l1 = "{dh[]^Erstes:^Zweites:}";
  std::string t2 = "^Ma" + ui::Cp("ß") + "stab", l2 = "{dh[]^Auswahl:}";
  h.kit.MenuAdd(t1, l1);
  h.kit.MenuAdd(t2, l2);
  EXPECT_TRUE(t1.empty());  // the kit takes the strings over
  EXPECT_TRUE(l1.empty());
  // Three blanks separate the entries, so the titles start in columns 8 and 18, where their hot
  // letters have a colour of their own.
  EXPECT_EQ(h.Row(1, 1, 24), "Zeva   Eingabe   Maßstab");
  EXPECT_EQ(h.Attr(1, 1), 0x2F);
  EXPECT_EQ(h.Attr(1, 8), 0x2E);
  EXPECT_EQ(h.Attr(1, 9), 0x2F);
  EXPECT_EQ(h.Attr(1, 18), 0x2E);
  // F10 ends the menu without choosing, yet title and row are stored: Down has moved to the second
  // item.
  h.Keys({ui::kKeyDown, ui::kKeyF10});
  h.kit.MenuRun();
  EXPECT_EQ(h.kit.LastKeyChar(), 68);
  EXPECT_EQ(h.kit.MenuTitle, 1);
  EXPECT_EQ(h.kit.MenuItem[1], 2);
  // Run again: the list remembers its row.
  h.Keys({ui::kKeyRight, ui::kKeyLeft, ui::kKeyEnter});
  h.kit.MenuRun();
  EXPECT_EQ(h.kit.LastKeyChar(), 13);
  EXPECT_EQ(h.kit.MenuItem[1], 2);
}

TEST(KitMenu, KeysMoveBetweenTitlesAndHotLettersChoose) {
  Harness h;
  h.kit.MenuInit("Zeva");
  const char* defs[][2] = {{"^Aa", "{dh[]^Xa:^Yb:}"}, {"^Bb", "{dh[]^1) c:^2) d:}"}, {"^Cc", "{dh[]^Ze:}"}};
  for (auto& d : defs) {
    // MenuAdd empties the strings it is given, so fresh copies are made from the table for the
    // calls.
    std::string t = d[0], l = d[1];
    h.kit.MenuAdd(t, l);
  }
  struct Case {
    std::vector<uint16_t> keys;
    int title, item, lastChar;
  };
  // Movement wraps around: Left from the first title reaches the third, and Up from the first item
  // reaches the last. PgDn and PgUp go to the last and first title. A hot letter or digit of an
  // item chooses it at once and is reported as Enter (13), so callers need no separate case.
  const Case cases[] = {
      {{ui::kKeyEnter}, 1, 1, 13},
      {{ui::kKeyLeft, ui::kKeyEnter}, 3, 1, 13},
      {{ui::kKeyTab, ui::kKeyTab, ui::kKeyTab, ui::kKeyEsc}, 1, 1, 27},
      {{ui::kKeyShiftTab, ui::kKeyShiftTab, ui::kKeyEsc}, 2, 1, 27},
      {{ui::kKeyPgDn, ui::kKeyEsc}, 3, 1, 27},
      {{ui::kKeyPgDn, ui::kKeyPgUp, ui::kKeyUp, ui::kKeyEsc}, 1, 2, 27},
      {{ui::kKeyRight, 0x0332}, 2, 2, 13},
      {{0x2E63 /* c: title */, 0x2C7A /* z: item */}, 3, 1, 13},
      {{0x1559 /* Y: items ignore case */}, 1, 2, 13},
  };
  for (const Case& c : cases) {
    // Starting afresh matters because the menu remembers its title and rows; a case would
    // otherwise begin where the one before it ended.
    h.kit.MenuInit("Zeva");
    for (auto& d : defs) {
      std::string t = d[0], l = d[1];
      h.kit.MenuAdd(t, l);
    }
    for (uint16_t k : c.keys) h.dev.Push(Event::Key(k));
    h.kit.MenuRun();
    EXPECT_EQ(h.kit.MenuTitle, c.title);
    EXPECT_EQ(h.kit.MenuItem[1], c.item);
    EXPECT_EQ(h.kit.LastKeyChar(), c.lastChar);
  }
}

TEST(KitMenu, MouseChoosesAnItem) {
  Harness h;
  h.kit.MenuInit("Zeva");
  std::string t1 = "^Eins", l1 = "{dh[]^A:^B:}", t2 = "^Zwei", l2 = "{dh[]^C:^D:^E:}";
  h.kit.MenuAdd(t1, l1);
  h.kit.MenuAdd(t2, l2);
  // The first click opens the list of the second title. Its frame takes row 2, so the items start
  // in row 3 and the third is in row 5.
  h.dev.Push(Event::Down(1, 16));  // "Zwei" at column 15
  h.dev.Push(Event::Down(5, 16));  // its third item (rows 3..5)
  h.kit.MenuRun();
  EXPECT_EQ(h.kit.MenuTitle, 2);
  EXPECT_EQ(h.kit.MenuItem[1], 3);
  // A click on an item counts as Enter, like a choice made with the keyboard.
  EXPECT_EQ(h.kit.LastKeyChar(), 13);
}

}  // namespace
}  // namespace zeva
