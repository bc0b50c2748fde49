// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the title screen, the main menu and the restart loop.
#pragma once

#include "shell/layer.h"
#include "app/zeva.h"

namespace zeva::shell {

// The maker's line on row 19 of the title box.
inline constexpr const char* kMakerLine = "   Neufassung für heutige Terminals, 2026";

// Runs the program: start-up, then the title screen again and again until
// "Beenden". Run-time errors end in the error box, F1 in the title screen.
void RunZeva(Zeva& z);
// The same, with the test file open (in the working folder, or a full path)
// read at start, after the notices.
void RunZeva(Zeva& z, const std::filesystem::path& open);

// Reads the settings file and makes scale model 1 the active scale.
void Startup(Zeva& z);

// The restart point: title screen, menu, dispatch. Returns after the chosen
// function has ended.
void ShowTitle(Zeva& z);

// Draws the title box over the current screen.
void DrawTitleBox(Zeva& z);

// The line that tells where the last printout went, if there is one.
void DrawPrintNote(Zeva& z);

// Which test is in memory ("Test: NAME.seq" or "neuer Test") and whether it
// is unsaved, on the line below the title box.
void DrawLoadedTest(Zeva& z);
// The open grade book (or the key F2 that opens one), in row 24.
void DrawOpenBook(Zeva& z);

void BuildMenu(Zeva& z);
void MainMenu(Zeva& z);

}  // namespace zeva::shell
