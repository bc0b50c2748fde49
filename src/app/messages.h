// SPDX-License-Identifier: GPL-3.0-or-later
// The error trap, the message box and the shared waits.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/layer.h"
#include "base/error.h"
#include "app/zeva.h"

namespace zeva::app {

// Shows the run-time error in the message box, then the title screen.
[[noreturn]] void ErrorTrap(Zeva& z, const RuntimeError& error);

// Shows text in the red message box, and below it detail (what a device
// says failed) unless that is empty; after a key the title screen.
[[noreturn]] void ErrorBox(Zeva& z, std::string_view text, std::string_view detail = {});

// Shows the message of a refused function in the message box; a message
// too long for one line of the box gives its second line as detail.
[[noreturn]] void Refuse(Zeva& z, std::string_view text, std::string_view detail = {});

// The answer to a question box.
enum class Answer { Yes, No, Back };

// Asks a question in a small box in the program's style: "j" answers yes,
// "n" no, Esc or a click on the close box goes back. Other keys are ignored.
// A question too long for one line of the screen goes on in the next.
// The box is closed again, the screen under it restored.
Answer Ask(Zeva& z, std::string_view text);

// Shows a message of two lines in a small box and waits for a key or a click.
// A line longer than the box goes on in the next, broken at a blank.
void Notice(Zeva& z, std::string_view line1, std::string_view line2);
// The same for a message of any number of lines: more than 19 (after the
// long ones are broken) come page by page, each until a key.
void Notice(Zeva& z, std::span<const std::string> lines);

// Waits for a key without mouse support; an ordinary key as one character,
// a function or cursor key as a zero character and the scan code.
std::string WaitKey(Zeva& z);

// Waits for any key on an evaluation screen.
void PressAnyKey(Zeva& z);

// Shows the button "Weiter..." and waits for Enter or a click on it.
void WaitContinue(Zeva& z);

}  // namespace zeva::app
