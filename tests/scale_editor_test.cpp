// SPDX-License-Identifier: GPL-3.0-or-later
// The editor of an own scale, reached from the scale chooser with "e".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "every_folder.h"
#include "base/error.h"
#include "base/fileio.h"
#include "store/settings.h"
#include "harness.h"
#include "scales/scale_editor.h"
#include "scales/scale_screens.h"

namespace zeva {
namespace {

using testing::Harness;
using ui::Cp;
using ui::Event;

// The shipped models: IHK-Schlüssel 92/81/67/50/30, Linearer Maßstab
// 88/75/63/50/25, Oberstufe 85/70/55/40/20.
void Load(Harness& h) {
  // The file is put in place before it is read, so memory and disk agree when a test starts.
  testing::ShipSettings(h);
  ReadSettings(h.z.settings, h.z.dir);
}

std::string FileBytes(const Harness& h) { return ReadFileBytes(h.tmp.path() / "NUTZER40.DAT"); }
// Read from the source tree, not the test's folder, so a save there cannot change the reference.
std::string ShippedBytes() { return ReadFileBytes(std::filesystem::path(ZEVA_SOURCE_DIR) / "dist" / "NUTZER40.DAT"); }

// A save renames a new file over the old one, which changes the inode. This tells a rewrite with
// equal bytes from no write at all.
ino_t Inode(const Harness& h) {
  struct stat st {};
  stat((h.tmp.path() / "NUTZER40.DAT").c_str(), &st);
  return st.st_ino;
}

// The settings as they are in the file now.
Settings Saved(const Harness& h) {
  // A fresh value read from disk, so a change that reached only h.z.settings does not pass as
  // saved.
  Settings s;
  ReadSettings(s, h.z.dir);
  return s;
}

// Limits of model m for grades 1 to 5; grade 1 lands at index 0.
std::vector<int> Model(const Settings& s, int m) {
  std::vector<int> v;
  for (int g = 1; g <= 5; ++g) v.push_back(s.ModelLimit[m][g]);
  return v;
}

void Backspaces(Harness& h, int n) {
  for (int i = 0; i < n; ++i) h.Keys({ui::kKeyBackspace});
}

// The chooser's key line and the editor's question share screen row 21, so these two checks tell
// which of them is on top.
bool ShowsChooserKeys(const Harness& h) { return h.Row(21, 5, 20) == ">1< ... Maßstab Nr.1"; }
bool ShowsQuestion(const Harness& h) {
  return h.Row(21, 7, 58) == "Welches Maßstabsmodell {1,2 oder 3} wollen Sie verändern ?";
}
// Takes the top left corner of the box; the title starts 16 columns to its right, at column 25 for
// a box at column 9.
bool ShowsDialogAt(const Harness& h, int row, int col) {
  return h.Row(row, col + 16, 31) == "Unterprogramm >Eigener Maßstab<";
}

TEST(ScaleEditor, QuestionOverTheChooser) {
  Harness h;
  Load(h);
  h.Type("e");
  // True here means the queued keys ran out while the chooser was still waiting; leaving it with
  // "m" gives false in the next test.
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_TRUE(ShowsQuestion(h));
  EXPECT_EQ(h.Row(22, 7, 27), ">1< , >2< , >3< oder >m< ! ");
  EXPECT_EQ(h.Row(20, 5, 1), "╔");
  EXPECT_EQ(h.Row(23, 74, 1), "╝");
  EXPECT_EQ(h.Row(21, 6, 1), " ");  // the box is blanked inside
  EXPECT_EQ(h.Attr(21, 7), 0x2F);
  EXPECT_EQ(h.Attr(22, 75), 0x07);  // shadow
  // The chooser stays visible above it.
  EXPECT_EQ(h.Row(2, 25, 31), "Unterprogramm >Punktemaßstab< !");
  EXPECT_EQ(h.Row(12, 7, 9), "1 ab  92%");
}

TEST(ScaleEditor, OnlyTheOfferedKeysAnswerTheQuestion) {
  Harness h;
  Load(h);
  h.Type("ME4e0");
  // The low byte of 0x4F31 is 0x31, the character "1", so this last key opens the dialog of model
  // 1. Enter and Esc before it must not close the question.
  h.Keys({ui::kKeyEnter, ui::kKeyEsc, 0x4F31 /* keypad 1 is "1" too */});
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_TRUE(ShowsDialogAt(h, 7, 9));

  // "M" is ignored, "m" leads to the title screen and writes nothing.
  Harness h2;
  Load(h2);
  const ino_t before = Inode(h2);
  h2.Type("eMm");
  EXPECT_FALSE(h2.Run([&] { ScaleChooser(h2.z); }));
  // Shows that the "m" itself was read and ended the chooser.
  EXPECT_EQ(h2.dev.remaining(), 0u);
  EXPECT_EQ(Inode(h2), before);

  Harness h3;
  Load(h3);
  h3.Type("eM");
  ASSERT_TRUE(h3.Run([&] { ScaleChooser(h3.z); }));
  EXPECT_TRUE(ShowsQuestion(h3));
}

TEST(ScaleEditor, DialogOfTheChosenModel) {
  Harness h;
  Load(h);
  // A value the dialog must replace; the 30 expected below shows that it sets its own.
  h.kit.FieldViewMax = 5;
  h.Type("e2");
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_EQ(h.z.scaleEditor.row, 7);
  // The box is 64 columns wide, 9 to 72, which leaves 8 free on either side of the 80.
  EXPECT_EQ(h.z.WinCol, 9);  // centred on first use, and kept for the other forms
  EXPECT_EQ(h.kit.FieldViewMax, 30);
  EXPECT_TRUE(ShowsDialogAt(h, 7, 9));
  EXPECT_EQ(h.Row(7, 9, 1), "╔");
  EXPECT_EQ(h.Row(20, 72, 1), "╝");
  EXPECT_EQ(h.Row(9, 11, 26), "Name des Maßstabsmodells :");
  EXPECT_EQ(h.Row(9, 39, 17), "Linearer Maßstab ");
  const char* limits[] = {" 88", " 75", " 63", " 50", " 25"};
  for (int g = 1; g <= 5; ++g) {
    // The grades stand on every second row: 11 for grade 1 up to 19 for grade 5.
    const int row = 7 + 2 + 2 * g;
    EXPECT_EQ(h.Row(row, 11, 11), "Note " + std::to_string(g) + " ab :") << g;
    EXPECT_EQ(h.Row(row, 23, 3), limits[g - 1]) << g;
    EXPECT_EQ(h.Row(row, 26, 3), "  %") << g;
  }
}

TEST(ScaleEditor, EscWithoutChangesRewritesTheSameFile) {
  Harness h;
  Load(h);
  // Taken before the keys run, as the bytes alone could not show a rewrite.
  const ino_t before = Inode(h);
  h.Type("e1");
  h.Keys({ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_NE(Inode(h), before);  // written again, by a new file renamed over it
  EXPECT_EQ(FileBytes(h), ShippedBytes());
  // Back in the chooser, drawn afresh.
  EXPECT_TRUE(ShowsChooserKeys(h));
  EXPECT_FALSE(ShowsQuestion(h));
}

TEST(ScaleEditor, ValuesAreTakenOverWhicheverKeyEndsTheDialog) {
  struct Case {
    const char* name;
    std::vector<Event> ending;
  };
  // The third way starts in the grade 1 field: four Enters move to grade 5 and the fifth ends the
  // dialog. The close box sits in the top border, two columns right of the corner.
  const Case cases[] = {
      {"Esc", {Event::Key(ui::kKeyEsc)}},
      {"close box", {Event::Down(7, 11)}},
      {"Enter on the last field",
       {Event::Key(ui::kKeyEnter), Event::Key(ui::kKeyEnter), Event::Key(ui::kKeyEnter), Event::Key(ui::kKeyEnter),
        Event::Key(ui::kKeyEnter)}},
  };
  for (const Case& c : cases) {
    Harness h;
    Load(h);
    h.Type("e1");
    // Tab goes from the name to grade 1, where typing replaces the old 92 instead of adding to it.
    h.Keys({ui::kKeyTab});
    h.Type("77");
    for (const Event& e : c.ending) h.dev.Push(e);
    ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); })) << c.name;
    EXPECT_TRUE(ShowsChooserKeys(h)) << c.name;
    EXPECT_EQ(Model(h.z.settings, 1), (std::vector<int>{77, 81, 67, 50, 30})) << c.name;
    // The file is checked as well as the memory above, since either could be updated without the
    // other.
    EXPECT_EQ(Model(Saved(h), 1), (std::vector<int>{77, 81, 67, 50, 30})) << c.name;
    EXPECT_EQ(h.Row(12, 7, 9), "1 ab  77%") << c.name;
  }
}

TEST(ScaleEditor, EnterBeforeTheLastFieldMovesOn) {
  Harness h;
  Load(h);
  h.Type("e1");
  // There are six fields, so five Enters from the name reach grade 5 without ending the dialog.
  h.Keys({ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter, ui::kKeyEnter});
  h.Type("9");  // lands in the grade-5 field
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_TRUE(ShowsDialogAt(h, 7, 9));
  // The first digit clears the old 30 and stands at the left of the field.
  EXPECT_EQ(h.Row(19, 23, 3), "9  ");
  EXPECT_EQ(FileBytes(h), ShippedBytes());  // nothing written yet
}

TEST(ScaleEditor, NameAndLimitsAreSavedAndShown) {
  Harness h;
  Load(h);
  h.Type("e2");
  // "Linearer Maßstab" has 16 characters, so this empties the name field.
  Backspaces(h, 16);
  h.Type("Eigener Schlüssel");  // 17 characters: the last is refused
  h.Keys({ui::kKeyEnter});
  h.Type("95");
  h.Keys({ui::kKeyEnter});
  h.Type("85");
  // The first Enter takes the 85 and the second passes over grade 3, which keeps its 63.
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  h.Type("100");
  // From grade 4 to grade 5, then out of the dialog with a save.
  h.Keys({ui::kKeyEnter, ui::kKeyEnter});
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  const Settings saved = Saved(h);
  EXPECT_EQ(h.z.settings.ModelName[2], Cp("Eigener Schlüsse"));
  EXPECT_EQ(saved.ModelName[2], Cp("Eigener Schlüsse"));
  // The limits need not fall from grade to grade: 100 for grade 4 is stored beside 63 for grade 3.
  EXPECT_EQ(Model(saved, 2), (std::vector<int>{95, 85, 63, 100, 25}));
  EXPECT_GE(h.dev.beeps(), 1);
  // The other models are written back as they were.
  EXPECT_EQ(Model(saved, 1), (std::vector<int>{92, 81, 67, 50, 30}));
  EXPECT_EQ(saved.ModelName[3], "Oberstufe");
  // The chooser shows the new model.
  EXPECT_EQ(h.Row(10, 32, 16), "Eigener Schlüsse");
  EXPECT_EQ(h.Row(12, 32, 9), "1 ab  95%");
  EXPECT_EQ(h.Row(15, 32, 10), "4 ab  100%");
}

TEST(ScaleEditor, NameHoldsAtMostSixteenCharacters) {
  Harness h;
  Load(h);
  h.Type("e3");
  // Clears the nine letters of "Oberstufe".
  Backspaces(h, 9);
  h.Type("ABCDEFGHIJKLMNOPQRST");
  h.Keys({ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_EQ(h.z.settings.ModelName[3], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(Saved(h).ModelName[3], "ABCDEFGHIJKLMNOP");
  // One beep for each refused letter: 20 typed, 16 kept.
  EXPECT_EQ(h.dev.beeps(), 4);
}

TEST(ScaleEditor, ClearedFieldStoresZero) {
  Harness h;
  Load(h);
  h.Type("e3");
  // Two steps from the name: past grade 1 to grade 2.
  h.Keys({ui::kKeyTab, ui::kKeyTab});
  Backspaces(h, 3);
  h.Keys({ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_EQ(Model(h.z.settings, 3), (std::vector<int>{85, 0, 55, 40, 20}));
  const Settings saved = Saved(h);
  EXPECT_EQ(Model(saved, 3), (std::vector<int>{85, 0, 55, 40, 20}));
  // Six lines precede the limits, which go grade by grade with one line per model. Grade 2 of
  // model 3 is thus index 6 + 3 + 2 = 11. The number is written with a blank on both sides.
  EXPECT_EQ(SplitLines(FileBytes(h))[6 + 3 * (2 - 1) + 3 - 1], " 0 ");
}

TEST(ScaleEditor, ALimitOfHundredIsShownAndKept) {
  Harness h;
  Load(h);
  // Set in memory alone, which shows that the dialog takes its values from there and not from the
  // file.
  h.z.settings.ModelLimit[1][1] = 100;
  h.z.settings.ModelLimit[1][2] = -5;
  h.Type("e1");
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_EQ(h.Row(11, 23, 3), "100");
  // The minus takes the place that is blank in " 88"; 100 needs all three places and shows no
  // blank.
  EXPECT_EQ(h.Row(13, 23, 3), "-5 ");

  Harness h2;
  Load(h2);
  h2.z.settings.ModelLimit[1][1] = 100;
  h2.Type("e1");
  // Leaving a field reads its text back, so a 100 cut to two digits on display would be stored
  // wrongly here.
  h2.Keys({ui::kKeyTab, ui::kKeyEsc});  // through the field without typing
  ASSERT_TRUE(h2.Run([&] { ScaleChooser(h2.z); }));
  EXPECT_EQ(h2.z.settings.ModelLimit[1][1], 100);
  EXPECT_EQ(Saved(h2).ModelLimit[1][1], 100);
}

TEST(ScaleEditor, EditingTheActiveModelLeavesTheActiveScale) {
  Harness h;
  Load(h);
  h.Type("2n");  // model 2 active, back to the chooser
  h.Type("e2");
  h.Keys({ui::kKeyTab});
  h.Type("99");
  h.Keys({ui::kKeyEsc});
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_EQ(h.z.settings.ModelLimit[2][1], 99);
  // The exam holds its own copy of the limits, made when the model was chosen, so the edit to 99
  // does not reach it.
  EXPECT_EQ(h.z.exam.GradeLimit(1), 88);
  EXPECT_EQ(h.z.exam.ScaleName, Cp("Linearer Maßstab"));

  // Chosen again, the edited model becomes the active scale.
  Harness h2;
  Load(h2);
  // "2n" makes model 2 active and returns to the chooser, then "e2" edits it; the "2" after Esc
  // chooses it anew.
  h2.Type("2ne2");
  h2.Keys({ui::kKeyTab});
  h2.Type("99");
  h2.Keys({ui::kKeyEsc});
  h2.Type("2");
  ASSERT_TRUE(h2.Run([&] { ScaleChooser(h2.z); }));
  EXPECT_EQ(h2.z.exam.GradeLimit(1), 99);
  EXPECT_EQ(h2.Row(6, 18, 18), "Note  1 ab  99 %  ");
}

TEST(ScaleEditor, ReopensWhereItWasLeft) {
  Harness h;
  Load(h);
  // A column already set is kept, so the box opens at 3 and not at the centred 9.
  h.z.WinCol = 3;  // left there by another form
  h.Type("e1");
  h.dev.Push(Event::Down(7, 40));  // the top border
  // From 7,40 to 4,41 is three rows up and one column right, which takes the corner from 7,3 to
  // 4,4.
  h.dev.Push(Event::Drag(4, 41));
  h.dev.Push(Event::Up(4, 41));
  h.Keys({ui::kKeyEsc});
  h.Type("e1");
  ASSERT_TRUE(h.Run([&] { ScaleChooser(h.z); }));
  EXPECT_EQ(h.z.scaleEditor.row, 4);
  EXPECT_EQ(h.z.WinCol, 4);
  EXPECT_TRUE(ShowsDialogAt(h, 4, 4));
  // Grade 1 keeps its distance from the corner, 4 rows down and 14 columns right: 11,23 for a box
  // at 7,9 and 8,18 here.
  EXPECT_EQ(h.Row(8, 18, 6), " 92  %");  // field and sign moved along
}

TEST(ScaleEditor, F1LeavesTheModelAsItWas) {
  Harness h;
  Load(h);
  h.Type("e1");
  h.Type("xyz");
  h.Keys({ui::kKeyTab});
  h.Type("55");
  h.Keys({ui::kKeyF1});
  // Restart passes out through the chooser, and both the name and the limit typed so far must be
  // dropped with the dialog.
  EXPECT_THROW(ScaleChooser(h.z), Restart);
  EXPECT_EQ(h.z.settings.ModelName[1], Cp("IHK-Schlüssel"));
  EXPECT_EQ(h.z.settings.ModelLimit[1][1], 92);
  EXPECT_EQ(FileBytes(h), ShippedBytes());
}

TEST(ScaleEditor, FailedWriteKeepsTheStoredModelAndTheOldFile) {
  Harness h;
  Load(h);
  const int16_t stored = h.z.settings.ModelLimit[1][1];
  // Makes sure that 66 is a real change; otherwise the check for the old value below would prove
  // nothing.
  ASSERT_NE(stored, 66);
  // Renaming over a file needs write permission on its folder, not on the file, so the save has to
  // respect the file's own mode to fail here.
  std::filesystem::permissions(h.tmp.path() / "NUTZER40.DAT", std::filesystem::perms::owner_read |
                                                                  std::filesystem::perms::group_read |
                                                                  std::filesystem::perms::others_read);
  h.Type("e1");
  h.Keys({ui::kKeyTab});
  h.Type("66");
  h.Keys({ui::kKeyEsc});
  EXPECT_EQ(testing::ErrorOf([&] { ScaleChooser(h.z); }), kErrPermissionDenied);
  // The model in memory must not run ahead of the disk: when the write fails, the old limit stays
  // in both.
  EXPECT_EQ(h.z.settings.ModelLimit[1][1], stored);
  EXPECT_EQ(FileBytes(h), ShippedBytes());
}

}  // namespace
}  // namespace zeva
