// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing, confirming and viewing the active scale on the headless device.
#include <gtest/gtest.h>

#include <cstring>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "eval_fixture.h"
#include "core/results.h"
#include "harness.h"
#include "menu_path.h"
#include "shell/shell.h"
#include "scales/scale_screens.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Cp;
using ui::Event;

// The shipped models: IHK-Schlüssel 92/81/67/50/30, Linearer Maßstab
// 88/75/63/50/25, Oberstufe 85/70/55/40/20.
void LoadShippedModels(Harness& h) {
  // ShipSettings has to come first, since ReadSettings then fills h.z.settings from the harness
  // directory.
  testing::ShipSettings(h);
  ReadSettings(h.z.settings, h.z.dir);
}

// Changes a model in the settings only; the exam's active scale stays as it is until a key chooses
// the model. Limits start at index 1, and index 0 is left alone.
void SetModel(Harness& h, int m, std::string name, std::initializer_list<int> limits) {
  h.z.settings.ModelName[m] = std::move(name);
  int g = 1;
  for (int l : limits) h.z.settings.ModelLimit[m][g++] = static_cast<int16_t>(l);
}

// Sets the exam's active scale directly, bypassing the models. Tests use it to call the check or
// the view without the chooser, or to have a known earlier scale that must survive or be replaced.
void SetScale(Harness& h, std::string name, std::initializer_list<int> limits) {
  h.z.exam.ScaleName = std::move(name);
  int g = 1;
  for (int l : limits) h.z.exam.GradeLimit(g++) = static_cast<int16_t>(l);
}

std::vector<int> Limits(const Harness& h) {
  std::vector<int> v;
  for (int g = 1; g <= 5; ++g) v.push_back(h.z.exam.GradeLimit(g));
  return v;
}

// Row takes row, column and a width in screen cells, not bytes: this text is 31 cells wide
// although its ß takes more than one byte in UTF-8.
bool ShowsChooser(const Harness& h) { return h.Row(2, 25, 31) == "Unterprogramm >Punktemaßstab< !"; }
bool ShowsCheck(const Harness& h) { return h.Row(13, 18, 31) == "Ist der Maßstab richtig >j/n< ?"; }

TEST(ScaleChooser, ScreenShowsTheShippedModels) {
  Harness h;
  LoadShippedModels(h);
  // Run returns true when the queued events are used up and the code still waits for input, so the
  // screen can be examined as the user would see it. It returns false when the called function has
  // ended by itself.
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_EQ(h.kit.screen().color, 0x5F);
  EXPECT_EQ(h.Attr(25, 80), 0x5F);  // cleared in white on magenta
  EXPECT_TRUE(ShowsChooser(h));
  EXPECT_EQ(h.Attr(2, 25), 0x5F);
  EXPECT_EQ(h.Row(4, 5, 67), "Sie können hier unter den 3 Beispielen ein Maßstabsmodell auswählen");
  EXPECT_EQ(h.Row(5, 5, 53), "oder einen eigenen Maßstab eingeben und abspeichern !");

  struct Column {
    int c;
    const char* title;
    const char* name;
    const char* lines[6];
  };
  // The line for grade 6 has no limit of its own: it is the fifth limit less one, so 30 gives "6
  // bis 29%".
  const Column columns[] = {
      {5, "Maßstab 1", "IHK-Schlüssel", {"1 ab  92%", "2 ab  81%", "3 ab  67%", "4 ab  50%", "5 ab  30%", "6 bis 29%"}},
      {30, "Maßstab 2", "Linearer Maßstab",
       {"1 ab  88%", "2 ab  75%", "3 ab  63%", "4 ab  50%", "5 ab  25%", "6 bis 24%"}},
      {55, "Maßstab 3", "Oberstufe", {"1 ab  85%", "2 ab  70%", "3 ab  55%", "4 ab  40%", "5 ab  20%", "6 bis 19%"}},
  };
  for (const Column& col : columns) {
    const int t = col.c + 2;
    EXPECT_EQ(h.Row(7, col.c, 1), "╔") << col.c;
    EXPECT_EQ(h.Row(7, col.c + 19, 1), "╗") << col.c;
    EXPECT_EQ(h.Row(18, col.c, 1), "╚") << col.c;
    EXPECT_EQ(h.Row(18, col.c + 19, 1), "╝") << col.c;
    EXPECT_EQ(h.Attr(7, col.c), 0x2F);
    // A box covers columns c to c + 19 and rows 7 to 18, so column c + 20 and row 19 are the first
    // cells outside it, where the shadow lies.
    EXPECT_EQ(h.Attr(12, col.c + 20), 0x07) << "shadow right of " << col.c;
    EXPECT_EQ(h.Attr(19, col.c + 2), 0x07) << "shadow under " << col.c;
    EXPECT_EQ(h.Row(8, t, 9), col.title);
    // One cell more than the name is read, so that any text running on behind it would fail the
    // comparison. Cells gives the width on screen, which is less than the byte length for names
    // with umlauts or ß.
    EXPECT_EQ(h.Row(10, t, static_cast<int>(testing::Cells(col.name)) + 1), std::string(col.name) + " ");
    for (int g = 1; g <= 6; ++g) EXPECT_EQ(h.Row(11 + g, t, 10), std::string(col.lines[g - 1]) + " ") << col.c;
    // Texts inside a box take the box's colour.
    EXPECT_EQ(h.Attr(8, t), 0x2F);
    EXPECT_EQ(h.Attr(12, t + 6), 0x2F);
    EXPECT_EQ(h.Attr(17, t), 0x2F);
  }
  EXPECT_EQ(h.Row(21, 5, 56), ">1< ... Maßstab Nr.1   >e< ... eigenen Maßstab erstellen");
  EXPECT_EQ(h.Row(22, 5, 44), ">2< ... Maßstab Nr.2   >m< ... zum Hauptmenü");
  EXPECT_EQ(h.Row(23, 5, 20), ">3< ... Maßstab Nr.3");
  EXPECT_EQ(h.Attr(21, 5), 0x5F);
}

TEST(ScaleChooser, LimitTextsCarryTheSignBlank) {
  struct Case {
    std::initializer_list<int> limits;
    const char* first;
    const char* fifth;
    const char* six;
  };
  // A number brings a leading blank that a minus sign replaces. With a fifth limit of 5 the last
  // line reads "6 bis 4%"; with 0 it is 0 - 1 and reads "6 bis-1%", without any blank. A
  // three-digit limit such as 100 just makes the line longer.
  const Case cases[] = {
      {{90, 80, 65, 50, 50}, "1 ab  90%", "5 ab  50%", "6 bis 49%"},
      {{100, 80, 60, 40, 5}, "1 ab  100%", "5 ab  5%", "6 bis 4%"},
      {{95, 80, 60, 40, 0}, "1 ab  95%", "5 ab  0%", "6 bis-1%"},
      {{90, 80, 60, 40, -5}, "1 ab  90%", "5 ab -5%", "6 bis-6%"},
  };
  for (const Case& c : cases) {
    Harness h;
    SetModel(h, 2, "Test", c.limits);
    ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
    // Column 32 is the text column of the second box, which starts at 30. The expected text is
    // filled up to 12 cells with blanks, so leftovers behind a short number are noticed; strlen is
    // enough because these texts are plain ASCII.
    EXPECT_EQ(h.Row(12, 32, 12), std::string(c.first) + std::string(12 - strlen(c.first), ' '));
    EXPECT_EQ(h.Row(16, 32, 12), std::string(c.fifth) + std::string(12 - strlen(c.fifth), ' '));
    EXPECT_EQ(h.Row(17, 32, 12), std::string(c.six) + std::string(12 - strlen(c.six), ' '));
  }
}

TEST(ScaleChooser, OnlyTheOfferedLowercaseKeysAct) {
  // "m", or "e" and then "m" at the editor's question: the title screen.
  for (const char* last : {"m", "em"}) {
    Harness h;
    LoadShippedModels(h);
    SetScale(h, "Vorher", {91, 81, 71, 61, 51});
    h.Type("EMJN4a0");
    // Keypad End has the same high byte as keypad 1 (0x4F31) but no character in the low byte, so
    // it must not choose model 1.
    h.Keys({ui::kKeyUp, ui::kKeyF2, ui::kKeyEnter, ui::kKeyEsc, 0x4F00 /* keypad End */});
    h.Type(last);
    EXPECT_FALSE(h.Run([&] { ScaleChooser(h.z); })) << last;
    // Nothing left in the queue shows that the last key ended the chooser. Had an earlier key
    // ended it, the rest would still be waiting here.
    EXPECT_EQ(h.dev.remaining(), 0u);
    EXPECT_EQ(Limits(h), (std::vector<int>{91, 81, 71, 61, 51}));
    EXPECT_EQ(h.z.exam.ScaleName, "Vorher");
  }
}

// The counterpart without a closing key: the chooser must still be on screen, and no ignored key
// may have opened the check.
TEST(ScaleChooser, IgnoredKeysLeaveTheChooserWaiting) {
  Harness h;
  LoadShippedModels(h);
  h.Type("EM");
  h.Keys({ui::kKeyDown});
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_TRUE(ShowsChooser(h));
  EXPECT_FALSE(ShowsCheck(h));
}

TEST(ScaleChooser, ChoosingMakesTheModelActiveBeforeTheCheck) {
  struct Case {
    uint16_t key;
    int model;
    std::vector<int> limits;
  };
  // The low byte of a key is its character and the high byte its position on the keyboard. 0x0231
  // and 0x4F31 both carry 0x31, the character "1", so both choose model 1.
  const Case cases[] = {
      {0x0231, 1, {92, 81, 67, 50, 30}},
      {0x0332, 2, {88, 75, 63, 50, 25}},
      {0x0433, 3, {85, 70, 55, 40, 20}},
      {0x4F31, 1, {92, 81, 67, 50, 30}},  // keypad 1: the same character
      {0x5133, 3, {85, 70, 55, 40, 20}},  // keypad 3
  };
  for (const Case& c : cases) {
    Harness h;
    LoadShippedModels(h);
    // The earlier limits differ from those of every model, so the comparison below can only
    // succeed if the key really copied the model into the exam.
    SetScale(h, "Vorher", {1, 1, 1, 1, 1});
    h.Keys({c.key});
    ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
    // No "j" has been typed yet: limits and name are already in the exam while the question is
    // still open.
    EXPECT_EQ(Limits(h), c.limits) << c.key;
    EXPECT_EQ(h.z.exam.ScaleName, h.z.settings.ModelName[c.model]);
    EXPECT_TRUE(ShowsCheck(h)) << c.key;
  }
}

TEST(ScaleCheck, ScreenOfTheChosenModel) {
  Harness h;
  LoadShippedModels(h);
  h.Type("2");
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  // Names are held in the program's own character set, so a literal with ß goes through Cp before
  // it is compared. Plain ASCII names such as "Oberstufe" need no conversion.
  EXPECT_EQ(h.z.exam.ScaleName, Cp("Linearer Maßstab"));
  // Everything else is cleared away, in the same colours.
  EXPECT_EQ(h.Row(2), std::string(80, ' '));
  EXPECT_EQ(h.Row(22), std::string(80, ' '));
  EXPECT_EQ(h.Attr(22, 5), 0x5F);
  // A box of 12 rows and 16 + 38 columns.
  EXPECT_EQ(h.Row(3, 16, 1), "╔");
  // The name has 16 characters, so the right edge is at 16 + 16 + 38 - 1 = 69 and the shadow
  // begins at column 70.
  EXPECT_EQ(h.Row(3, 69, 1), "╗");
  EXPECT_EQ(h.Row(3, 70, 1), " ");
  EXPECT_EQ(h.Row(14, 16, 1), "╚");
  EXPECT_EQ(h.Row(14, 69, 1), "╝");
  EXPECT_EQ(h.Attr(3, 16), 0x5F);
  EXPECT_EQ(h.Attr(8, 70), 0x07);  // shadow
  // The 50 cells are 33 up to and including ">", 16 for the name and one for "<".
  EXPECT_EQ(h.Row(4, 18, 50), "Zur Kontrolle ! - Punktemaßstab >Linearer Maßstab<");
  const char* lines[] = {"Note  1 ab  88 % ", "Note  2 ab  75 % ", "Note  3 ab  63 % ", "Note  4 ab  50 % ",
                         "Note  5 ab  25 % "};
  for (int g = 1; g <= 5; ++g) {
    EXPECT_EQ(h.Row(g + 5, 18, 18), std::string(lines[g - 1]) + " ") << g;
    EXPECT_EQ(h.Attr(g + 5, 18), 0x5F);
  }
  // The upper end for grade 6 is the fifth limit less one, here 25 - 1 = 24.
  EXPECT_EQ(h.Row(11, 18, 23), "Note 6 von 0% bis 24 % ");
  EXPECT_EQ(h.Attr(11, 18), 0x5F);
  EXPECT_TRUE(ShowsCheck(h));
}

TEST(ScaleCheck, LinesInPrintFormat) {
  Harness h;
  // The fourth limit is higher than the third on purpose: the check shows the limits as they
  // stand, without sorting or refusing them. The 100 also shows that a third digit lengthens the
  // line rather than being cut off.
  SetScale(h, "X", {90, 80, 65, 100, 50});
  ASSERT_TRUE(h.Run([&] { ScaleCheck(h.z); }));
  EXPECT_EQ(h.Row(6, 18, 18), "Note  1 ab  90 %  ");
  EXPECT_EQ(h.Row(9, 18, 18), "Note  4 ab  100 % ");
  EXPECT_EQ(h.Row(11, 18, 23), "Note 6 von 0% bis 49 % ");
  EXPECT_EQ(h.Row(4, 18, 36), "Zur Kontrolle ! - Punktemaßstab >X< ");
}

TEST(ScaleCheck, BoxWidthFollowsTheNameLength) {
  for (size_t len : {0u, 1u, 9u, 16u, 20u}) {
    Harness h;
    SetScale(h, std::string(len, 'n'), {90, 80, 65, 50, 40});
    // The chooser is not called first here, so the test sets white on magenta itself; the 0x5F
    // expected beside the shadow depends on it.
    h.kit.screen().SetColor(15, 5);
    ASSERT_TRUE(h.Run([&] { ScaleCheck(h.z); }));
    // An empty name gives 16 + 0 + 38 - 1 = 53, one of 20 characters gives 73. The cell before the
    // corner is checked too, so that the frame is known to reach it.
    const int right = 16 + static_cast<int>(len) + 38 - 1;
    EXPECT_EQ(h.Row(3, right, 1), "╗") << len;
    EXPECT_EQ(h.Row(3, right - 1, 1), "═") << len;
    EXPECT_EQ(h.Row(14, right, 1), "╝") << len;
    EXPECT_EQ(h.Attr(6, right + 1), 0x07) << len;
    EXPECT_EQ(h.Attr(6, right + 3), 0x5F) << len;
    // The text before the name takes 33 cells from column 18, so the name starts at column 51
    // whatever its length. With an empty name only "<" is left to compare.
    EXPECT_EQ(h.Row(4, 18 + 33, static_cast<int>(len) + 1), std::string(len, 'n') + "<");
  }
}

// Answering "n" does not bring back the scale from before the choice. The model stays in the exam
// until another one is chosen, even if the user then leaves by "m".
TEST(ScaleCheck, NoShowsTheChooserAgainWithTheChosenModelActive) {
  Harness h;
  LoadShippedModels(h);
  h.Type("3n");
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_TRUE(ShowsChooser(h));
  EXPECT_EQ(h.Row(8, 57, 9), "Maßstab 3");
  EXPECT_EQ(Limits(h), (std::vector<int>{85, 70, 55, 40, 20}));
  EXPECT_EQ(h.z.exam.ScaleName, "Oberstufe");

  // The chooser works from its start again: another choice, then "j".
  Harness h2;
  LoadShippedModels(h2);
  // After "n" the keys go to the chooser again, so "2" replaces model 3 and "j" then ends both the
  // check and the chooser.
  h2.Type("3n2j");
  EXPECT_FALSE(h2.Run([&] { ScaleChooser(h2.z); }));
  EXPECT_EQ(h2.dev.remaining(), 0u);
  EXPECT_EQ(Limits(h2), (std::vector<int>{88, 75, 63, 50, 25}));

  // "n" and then "m" keeps the model of the check.
  Harness h3;
  LoadShippedModels(h3);
  h3.Type("1nm");
  EXPECT_FALSE(h3.Run([&] { ScaleChooser(h3.z); }));
  EXPECT_EQ(h3.z.exam.ScaleName, Cp("IHK-Schlüssel"));
}

// The check opens the chooser by itself on "n", even when no chooser was running before. Opening
// it leaves the exam's own scale untouched; only a choice would replace it.
TEST(ScaleCheck, CalledDirectlyNoLeadsToTheChooser) {
  Harness h;
  LoadShippedModels(h);
  SetScale(h, "Eigen", {90, 80, 70, 60, 50});
  h.Type("n");
  ASSERT_TRUE(h.Run([&] { ScaleCheck(h.z); }));
  EXPECT_TRUE(ShowsChooser(h));
  EXPECT_EQ(h.z.exam.ScaleName, "Eigen");

  Harness h2;
  SetScale(h2, "Eigen", {90, 80, 70, 60, 50});
  h2.Type("j");
  EXPECT_FALSE(h2.Run([&] { ScaleCheck(h2.z); }));
  EXPECT_EQ(h2.dev.remaining(), 0u);
}

TEST(ScaleCheck, OnlyLowercaseJAndNAnswer) {
  Harness h;
  LoadShippedModels(h);
  // The "m" would leave the chooser, but here the check is reading the keys and must ignore it, as
  // it does the capitals and "y".
  h.Type("1JNmy");
  h.Keys({ui::kKeyEnter, ui::kKeyEsc, ui::kKeyLeft});
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_TRUE(ShowsCheck(h));
  EXPECT_FALSE(ShowsChooser(h));

  Harness h2;
  LoadShippedModels(h2);
  h2.Type("1JNmyj");
  EXPECT_FALSE(h2.Run([&] { ScaleChooser(h2.z); }));
  EXPECT_EQ(h2.dev.remaining(), 0u);
}

// The exam has a scale but no total points, so the view cannot work out limits in points and shows
// an error message instead.
TEST(ScaleView, RefusedWithoutBasicData) {
  Harness h;
  SetScale(h, "X", {90, 80, 70, 60, 50});
  ASSERT_TRUE(h.Run([&] { ScaleView(h.z); }));
  const std::string text = " Zuerst müssen die Grundgrößen bekannt sein ! ";
  ASSERT_EQ(testing::Cells(text), 46u);
  EXPECT_EQ(h.Row(7, 17, 46), text);
  EXPECT_EQ(h.Attr(7, 20), 0xCF);
  EXPECT_EQ(h.Row(5, 29, 22), " ZEVA-Fehlermeldung ! ");
  // The corner still has the attribute 0x07, not the view's 0x5F, so the refusal comes before the
  // view clears the screen.
  EXPECT_EQ(h.Attr(20, 1), 0x07);  // shown over the screen as it was

  Harness h2;
  h2.Keys({ui::kKeyEnter});
  // Enter on the message leaves by throwing Restart and not by a normal return. ScaleView is
  // called without Run here so that the exception arrives directly in the test.
  EXPECT_THROW(ScaleView(h2.z), Restart);
}

TEST(ScaleView, PointLimitsOfTheTest) {
  struct Case {
    int total;
    std::initializer_list<int> limits;
    std::vector<double> points;
    const char* lines[5];
  };
  // A limit is total times percentage, rounded to tenths with halves going up; the exact value
  // follows in brackets. For 45 points and 65 % that is 29.25, shown as 29.3; for 47 points and 85
  // % it is 39.95, shown as 40. Values between -1 and 1 lose the zero before the point, and a
  // minus sign takes the place of the leading blank, as in "ab-.1".
  const Case cases[] = {
      {45,
       {90, 80, 65, 50, 0},
       {40.5, 36, 29.3, 22.5, 0},
       {"Note 1 ab 40.5 P.( 40.5)", "Note 2 ab 36 P.( 36)", "Note 3 ab 29.3 P.( 29.25)",
        "Note 4 ab 22.5 P.( 22.5)", "Note 5 ab 0 P.( 0)"}},
      {47,
       {85, 70, 55, 40, 20},
       {40, 32.9, 25.9, 18.8, 9.4},
       {"Note 1 ab 40 P.( 39.95)", "Note 2 ab 32.9 P.( 32.9)", "Note 3 ab 25.9 P.( 25.85)", "Note 4 ab 18.8 P.( 18.8)",
        "Note 5 ab 9.4 P.( 9.4)"}},
      {1,
       {100, 60, 50, 10, -10},
       {1, .6, .5, .1, -.1},
       {"Note 1 ab 1 P.( 1)", "Note 2 ab .6 P.( .6)", "Note 3 ab .5 P.( .5)", "Note 4 ab .1 P.( .1)",
        "Note 5 ab-.1 P.(-.1)"}},
  };
  for (const Case& c : cases) {
    Harness h;
    h.z.exam.TotalPoints = static_cast<int16_t>(c.total);
    SetScale(h, Cp("Linearer Maßstab"), c.limits);
    ASSERT_TRUE(h.Run([&] { ScaleView(h.z); }));
    EXPECT_EQ(h.kit.screen().color, 0x5F);
    EXPECT_EQ(h.Attr(1, 1), 0x5F);
    EXPECT_EQ(h.Row(4, 23, 1), "╔");
    EXPECT_EQ(h.Row(14, 56, 1), "╝");
    EXPECT_EQ(h.Attr(10, 57), 0x07);
    EXPECT_EQ(h.Row(5, 31, 19), "Der Punktemaßstab !");
    EXPECT_EQ(h.Row(7, 26, 25), "nach >Linearer Maßstab< !");
    EXPECT_EQ(h.Attr(7, 26), 0x2F);
    for (int g = 1; g <= 5; ++g) {
      const std::string line = c.lines[g - 1];
      EXPECT_EQ(h.Row(g + 8, 26, static_cast<int>(line.size()) + 1), line + " ") << c.total << " " << g;
      EXPECT_EQ(h.Attr(g + 8, 26), 0x2F);
      // PointLimit has to return the rounded value and not the one in brackets, so that
      // calculation and display use the same limit.
      EXPECT_DOUBLE_EQ(Results(h.z.exam).PointLimit(g), c.points[static_cast<size_t>(g - 1)]) << c.total << " " << g;
    }
    // A button's face covers 18 cells, columns 22 to 39 for the first and 42 to 59 for the second.
    // The nineteenth cell belongs to the shadow.
    EXPECT_EQ(h.Row(20, 22, 19), " Maßstab drucken  ▄");
    EXPECT_EQ(h.Row(20, 42, 19), " zum Hauptmenü    ▄");
    std::string shadow;
    // The block character takes several bytes in UTF-8, so the expected row is put together by
    // appending strings, not by repeating a single char.
    for (int i = 0; i < 18; ++i) shadow += "▀";
    EXPECT_EQ(h.Row(21, 23, 18), shadow);
  }
}

TEST(ScaleView, ButtonsByKeyAndByClick) {
  struct Case {
    const char* name;
    std::vector<Event> events;
  };
  // Columns 22 and 39 are the first and last cells of the first button. In the last case column 40
  // and row 21 hit only its shadow, and the capitals and other keys do nothing, so the closing "a"
  // must be what ends the view.
  const Case cases[] = {
      {"m", {Event::Key(0x326D)}},
      {"a", {Event::Key(0x1E61)}},
      {"click first", {Event::Down(20, 22)}},
      {"click first end", {Event::Down(20, 39)}},
      {"click second", {Event::Down(20, 50)}},
      {"ignored first",
       {Event::Key(0x324D), Event::Key(0x1E41), Event::Key(ui::kKeyEnter), Event::Key(ui::kKeyEsc),
        Event::Key(0x3062), Event::Down(12, 30), Event::Down(21, 25), Event::Down(20, 40), Event::Key(0x1E61)}},
  };
  for (const Case& c : cases) {
    Harness h;
    h.z.exam.TotalPoints = 40;
    SetScale(h, "X", {90, 80, 70, 60, 50});
    for (const Event& e : c.events) h.dev.Push(e);
    EXPECT_FALSE(h.Run([&] { ScaleView(h.z); })) << c.name;
    EXPECT_EQ(h.dev.remaining(), 0u) << c.name;
  }
}

TEST(ScaleView, OtherKeysAndClicksKeepWaiting) {
  Harness h;
  h.z.exam.TotalPoints = 40;
  SetScale(h, "X", {90, 80, 70, 60, 50});
  h.Keys({0x324D, 0x1E41, ui::kKeyEnter, ui::kKeyEsc, ui::kKeyF2, 0x0231});
  h.dev.Push(Event::Down(1, 1));
  h.dev.Push(Event::Down(20, 41));  // between the buttons
  ASSERT_TRUE(h.Run([&] { ScaleView(h.z); }));
  // The view is still drawn unchanged after all those events: 90 % of 40 points is 36.
  EXPECT_EQ(h.Row(9, 26, 20), "Note 1 ab 36 P.( 36)");
}

TEST(ScaleView, LimitsShownAndPrintedAgreeWithTheGradesGiven) {
  // 47 points under "Oberstufe" (85/70/55/40/20), all through the menu: a
  // student with exactly the limit shown gets the grade, one with a tenth
  // less the next one. 70 % of 47 is 32.9 points, not 33.
  struct Limit {
    const char* shown;   // the scale view's line
    const char* printed;  // the scale printout's and the cover sheet's line
    const char* reaches;
    const char* misses;
  };
  // Points are typed with a decimal comma but shown with a point. The first limit is exactly
  // 39.95, so 39,9 misses it either way; what counts is that the rounded 40 is reached.
  const Limit limits[] = {
      {"Note 1 ab 40 P.( 39.95)", "     Note 1 ab  40 P.", "40", "39,9"},
      {"Note 2 ab 32.9 P.( 32.9)", "     Note 2 ab  32.9 P.", "32,9", "32,8"},
      {"Note 3 ab 25.9 P.( 25.85)", "     Note 3 ab  25.9 P.", "25,9", "25,8"},
      {"Note 4 ab 18.8 P.( 18.8)", "     Note 4 ab  18.8 P.", "18,8", "18,7"},
      {"Note 5 ab 9.4 P.( 9.4)", "     Note 5 ab  9.4 P.", "9,4", "9,3"},
  };
  Harness h;
  testing::ShipSettings(h);
  // Keys are only queued here; nothing runs until RunZeva below. The order is that of the menu:
  // choose and confirm model 3, enter the basic data, then the students, and finally open the
  // scale view.
  testing::ChooseItem(h, 2, 1);
  h.Type("3j");
  testing::EnterBasicData(h, "Arbeit", {"47"});
  for (const Limit& l : limits) {
    testing::EnterStudent(h, "A", {l.reaches});
    testing::EnterStudent(h, "B", {l.misses});
  }
  testing::ChooseItem(h, 2, 2);
  ASSERT_TRUE(h.Run([&] { RunZeva(h.z); }));
  ASSERT_EQ(h.z.exam.StudentCount, 10);
  for (int g = 1; g <= 5; ++g) {
    const std::string line = limits[g - 1].shown;
    EXPECT_EQ(h.Row(g + 8, 26, static_cast<int>(line.size())), line);
  }

  // The scale printout, then the cover sheet.
  testing::ChooseItem(h, 2, 2);
  // The exam in h.z lives on between the runs, so the printouts and the grade list that follow use
  // the same ten students and the same scale.
  h.Type("m");
  EXPECT_FALSE(h.Run([&] { ShowTitle(h.z); }));
  testing::ChooseItem(h, 3, 9);
  h.Keys({ui::kKeyEsc});
  EXPECT_FALSE(h.Run([&] { ShowTitle(h.z); }));
  ASSERT_EQ(h.printer->jobs().size(), 2u);
  const std::vector<std::string> scale = SplitLines(h.printer->jobs()[0]);
  const std::vector<std::string> cover = SplitLines(h.printer->jobs()[1]);
  // The loop below reads up to index 7 of the scale printout and index 25 of the cover sheet, so
  // both need at least that many lines before they are indexed.
  ASSERT_GE(scale.size(), 8u);
  ASSERT_GE(cover.size(), 26u);
  for (int g = 1; g <= 5; ++g) {
    EXPECT_EQ(scale[static_cast<size_t>(g + 2)], limits[g - 1].printed);
    EXPECT_EQ(cover[static_cast<size_t>(g + 20)], limits[g - 1].printed);
  }

  // The grades given: each limit's pair splits between two grades.
  testing::ChooseItem(h, 3, 1);
  ASSERT_TRUE(h.Run([&] { ShowTitle(h.z); }));
  // Each limit adds one student to its own grade and one to the next. Grades 2 to 5 therefore get
  // two each, grade 1 only the one who reached 40 points, and grade 6 only the one with 9.3, which
  // makes ten in all.
  const int counts[] = {1, 2, 2, 2, 2, 1};
  for (int g = 1; g <= 6; ++g) {
    const std::string line = "Note  " + std::to_string(g) + "  : " + std::to_string(counts[g - 1]) + "  x ";
    EXPECT_EQ(testing::Shown(h.kit.screen(), g + 6, 5, line), line);
  }
}

}  // namespace
}  // namespace zeva
