// SPDX-License-Identifier: GPL-3.0-or-later
// The window devices' mouse on the frame and the keys they make of letters
// and typed characters, shared by the SDL2 and the Win32 window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "every_folder.h"
#include "ui/keys.h"
#include "ui/screen.h"

// The window library is built where SDL2 is.
#ifdef ZEVA_HAVE_SDL
#include "window/window_input.h"

namespace zeva {
namespace {

struct Step {
  enum { Press, Move, Release, Lose } what;
  int x, y;
  std::optional<ui::Event> event;
};

void Walk(const ui::Screen& screen, const std::vector<Step>& steps) {
  window::FrameMouse mouse;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    std::optional<ui::Event> got;
    switch (s.what) {
      case Step::Press: got = mouse.Press(screen, s.x, s.y); break;
      case Step::Move: got = mouse.Move(screen, s.x, s.y); break;
      case Step::Release: got = mouse.Release(screen, s.x, s.y); break;
      case Step::Lose: mouse.Lose(); break;
    }
    EXPECT_EQ(got.has_value(), s.event.has_value());
    if (got && s.event) {
      EXPECT_EQ(*got, *s.event);
    }
  }
}

// In 80 x 25 the text takes the frame's rows 40..439; the bands above and
// below show no cell.
TEST(FrameMouse, ADragHoldsAtThePicturesEdge) {
  const ui::Screen text;
  Walk(text, {
                 {Step::Press, 100, 10, std::nullopt},  // the band above the text
                 {Step::Move, 100, 100, std::nullopt},  // no drag begun
                 {Step::Press, 0, 40, ui::Event::Down(1, 1)},
                 {Step::Move, 7, 55, std::nullopt},  // the same cell
                 {Step::Move, 8, 40, ui::Event::Drag(1, 2)},
                 {Step::Move, -50, 1000, ui::Event::Drag(25, 1)},  // held at the bottom left
                 {Step::Release, 10000, -5, ui::Event::Up(1, 80)},  // held at the top right
                 {Step::Move, 300, 300, std::nullopt},  // the drag is over
                 {Step::Release, 300, 300, std::nullopt},
                 {Step::Press, 320, 240, ui::Event::Down(13, 41)},
                 {Step::Lose, 0, 0, std::nullopt},  // the system took the button away
                 {Step::Release, 320, 240, std::nullopt},
             });
  ui::Screen graphics;
  graphics.mode = ui::Screen::Mode::Graphics;
  Walk(graphics, {
                     {Step::Press, 639, 479, ui::Event::Down(30, 80)},
                     {Step::Move, 700, -20, ui::Event::Drag(1, 80)},
                     {Step::Release, -1, 479, ui::Event::Up(30, 1)},
                 });
}

TEST(WindowInput, LettersWithCtrlOrAltAndTypedCharacters) {
  EXPECT_EQ(window::KeyOfAltLetter('x'), 0x2D00);
  EXPECT_EQ(window::KeyOfCtrlLetter('c'), 0x2E03);
  EXPECT_EQ(window::KeyOfCtrlLetter('h'), ui::kKeyBackspace);
  EXPECT_EQ(window::KeyOfCtrlLetter('i'), ui::kKeyTab);
  EXPECT_EQ(window::KeyOfCtrlLetter('j'), ui::kKeyEnter);
  EXPECT_EQ(window::KeyOfCtrlLetter('m'), ui::kKeyEnter);
  for (uint16_t key : {ui::kKeyEnter, ui::kKeyTab, ui::kKeyShiftTab, ui::kKeyEsc, ui::kKeyBackspace})
    EXPECT_TRUE(window::NothingWithAlt(key)) << key;
  for (uint16_t key : {ui::kKeyF1, ui::kKeyUp, ui::kKeyDel}) EXPECT_FALSE(window::NothingWithAlt(key)) << key;
  EXPECT_EQ(window::KeyOfTyped(U'a'), ui::KeyOfChar('a'));
  EXPECT_EQ(window::KeyOfTyped(U'ä'), ui::KeyOfChar(0x84));
  EXPECT_EQ(window::KeyOfTyped(U'€'), std::nullopt);       // no cell in CP437
  EXPECT_EQ(window::KeyOfTyped(U'\u263A'), std::nullopt);  // the glyph of 0x01
}

}  // namespace
}  // namespace zeva

#endif  // ZEVA_HAVE_SDL
