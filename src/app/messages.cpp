// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/messages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "base/text_fit.h"
#include "app/graphics_routines.h"
#include "ui/graphics.h"
#include "ui/kit.h"

namespace zeva::app {

// Puts message windows over the current screen through the kit and waits there for the user.
// Errors and refusals all end in one error box, which never returns: it throws Restart, so nothing
// after such a call runs. Questions and notices close their window and return to the caller, while
// the plain waits open no window.
void ErrorTrap(Zeva& z, const RuntimeError& error) {
  ErrorBox(z, "Es ist der Fehler Nr." + NumText(error.code()) + " in Z." + NumText(error.location()) + " aufgetreten !",
           error.detail());
}

namespace {

// The column at which a text stands centred over the box.
int CentredCol(std::string_view text) {
  // The box covers columns 10 to 69, so a text of 40 characters starts at 20 and leaves ten
  // columns on either side.
  return static_cast<int>(Round((60.0 - static_cast<double>(text.size())) / 2.0 + 10.0, 0));
}

}  // namespace

void ErrorBox(Zeva& z, std::string_view text, std::string_view detail) {
  ui::Kit& kit = z.kit;
  // The second line stays inside the box's frame.
  constexpr size_t kDetailWidth = 56;
  detail = detail.substr(0, kDetailWidth);
  // A run-time error can strike on a graphics screen; the box is text.
  ui::TextMode(kit.screen());
  kit.WinOpen(5, 10, 5, 60, 0xCF, 2, 2);
  kit.WinCloseBox();
  kit.WinTitle(2, " ZEVA-Fehlermeldung ! ", 0xCF);
  kit.PrintAt(7, CentredCol(text), text);
  if (!detail.empty()) kit.PrintAt(8, CentredCol(detail), detail);
  for (int i = 0; i < 3; ++i) kit.Beep();
  kit.GetKey(-1);
  kit.WinClose();
  // The window is closed before this, since the throw skips whatever follows.
  throw Restart{};
}

Answer Ask(Zeva& z, std::string_view text) {
  constexpr uint16_t kKeyYes = 0x246A;  // "j"
  constexpr uint16_t kKeyNo = 0x316E;   // "n"
  ui::Kit& kit = z.kit;
  // Sixty columns wide, wider for a long question, at most 78 so that the
  // shadow stays on the screen, with a blank and the frame on both sides of
  // it; a question longer than that goes on in further lines, broken at a
  // blank.
  constexpr size_t kLongest = 74;
  const std::vector<std::string> lines = WrapAfterLabel("", text, kLongest);
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int width = std::min(78, std::max(60, static_cast<int>(longest) + 6));
  const int left = std::max(1, (80 - width) / 2);
  const int count = static_cast<int>(lines.size());
  kit.WinOpen(5, left, 4 + count, width, 0x4F, 2, 2);
  kit.WinCloseBox();
  kit.WinTitle(2, ui::Cp(" ZEVA-Rückfrage ! "), 0x4F);
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<size_t>(i)];
    const int col = static_cast<int>(Round((width - static_cast<double>(line.size())) / 2.0 + left, 0));
    kit.PrintAt(7 + i, col, line);
  }
  Answer answer = Answer::Back;
  for (;;) {
    const uint16_t key = kit.GetKey(-1);
    if (key == kKeyYes) answer = Answer::Yes;
    else if (key == kKeyNo) answer = Answer::No;
    else if (key != ui::kKeyEsc) continue;
    break;
  }
  kit.WinClose();
  return answer;
}

void Notice(Zeva& z, std::string_view line1, std::string_view line2) {
  // The other overload takes strings, so the views are copied into an array that lives until it
  // returns.
  const std::string lines[] = {std::string(line1), std::string(line2)};
  Notice(z, lines);
}

void Notice(Zeva& z, std::span<const std::string> lines) {
  ui::Kit& kit = z.kit;
  // A line longer than the box goes on in the next, under its first
  // character (a word longer than the line, a file's name, after a hyphen
  // or at the frame); lines beyond what the screen holds come on further
  // pages.
  constexpr size_t kInside = 56;  // columns 13 to 68
  constexpr size_t kPage = 19;
  std::vector<std::string> all;
  for (const std::string& line : lines) {
    const size_t indent = std::min(line.find_first_not_of(' '), line.size());
    for (std::string& part : WrapAfterLabel(line.substr(0, indent), std::string_view(line).substr(indent), kInside))
      all.push_back(std::move(part));
  }
  const size_t pages = std::max<size_t>(1, (all.size() + kPage - 1) / kPage);
  for (size_t page = 0; page < pages; ++page) {
    const size_t first = page * kPage;
    const int count = static_cast<int>(std::min(kPage, all.size() - std::min(first, all.size())));
    // Row 5 as always; a taller box moves up so that it and its shadow end
    // above the last row.
    const int row = std::min(5, 24 - (count + 4));
    kit.WinOpen(row, 10, count + 4, 60, 0x4F, 2, 2);
    kit.WinCloseBox();
    kit.WinTitle(2, " ZEVA-Hinweis ! ", 0x4F);
    if (pages > 1)
      kit.WinTitle(5, " Seite " + std::to_string(page + 1) + " von " + std::to_string(pages) + " ", 0x4F);
    for (int i = 0; i < count; ++i) kit.PrintAt(row + 2 + i, 13, all[first + static_cast<size_t>(i)]);
    kit.GetKey(-1);
    kit.WinClose();
  }
}

void Refuse(Zeva& z, std::string_view text, std::string_view detail) { ErrorBox(z, text, detail); }

std::string WaitKey(Zeva& z) {
  uint16_t key = z.kit.ReadKey();
  uint8_t ch = ui::KeyChar(key);
  if (ch != 0) return std::string(1, static_cast<char>(ch));
  // The length tells the two cases apart: this string holds two characters, the first of them
  // zero, so it must not be read as a C string.
  return std::string{'\0', static_cast<char>(ui::KeyScan(key))};
}

void PressAnyKey(Zeva& z) {
  ui::Screen& s = z.kit.screen();
  DrawPanel(s, 400, 406, 170, 32);
  ui::GraphicsColor(s, 4, 14);
  ui::GraphicsPrintAt(s, 27, 53, ">Beliebige Taste<");
  WaitKey(z);
}

void WaitContinue(Zeva& z) {
  z.kit.Button(23, 62, "Weiter...       ", ui::kKeyEnter);
  while (z.kit.GetKey(-1) != ui::kKeyEnter) {
  }
}

}  // namespace zeva::app
