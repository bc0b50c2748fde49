// SPDX-License-Identifier: GPL-3.0-or-later
// Keys and text typed in the window become the same PC key codes as the same
// keys typed in a terminal; the device choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "every_folder.h"
#include "launch/device_choice.h"
#include "ui/keys.h"
#include "term/term_input.h"

#ifdef ZEVA_HAVE_SDL
#include <SDL.h>

#include "window/sdl_device.h"
#endif

namespace zeva::ui {
namespace {

// The four rows are the whole truth table: one terminal side is not enough, so a start with just
// one of the two flags set goes to the window.
TEST(DeviceChoice, ATerminalOnBothSidesMeansTheTerminal) {
  EXPECT_EQ(ChooseDevice(true, true), DeviceKind::Terminal);
  EXPECT_EQ(ChooseDevice(true, false), DeviceKind::Window);
  EXPECT_EQ(ChooseDevice(false, true), DeviceKind::Window);
  EXPECT_EQ(ChooseDevice(false, false), DeviceKind::Window);
}

#ifdef ZEVA_HAVE_SDL

// What the terminal path makes of bytes, all of them typed at once.
std::vector<uint16_t> TerminalKeys(const std::string& bytes, int& beeps) {
  InputParser p;
  p.Feed(bytes);
  // Reports the Esc timeout as passed, so that bytes the parser may still hold back for a longer
  // sequence are settled before the keys are read.
  p.Elapsed(InputParser::kEscTimeoutMs);
  std::vector<uint16_t> keys;
  while (auto e = p.Next()) keys.push_back(e->key);
  // Overwritten, not added to, so a caller can pass the same variable for several texts.
  beeps = p.TakeBeeps();
  return keys;
}

// nullopt means that the key press itself gives no code. Plain letters, digits and Space are in
// that group because their characters arrive as text and go through KeysOfText; a code here as
// well would enter them twice. The keypad depends on Num Lock: KP_8 is Up without KMOD_NUM and
// nullopt with it, while KP_ENTER stays Enter.
TEST(WindowKeys, TheKeysWithoutText) {
  struct Case {
    int32_t sym;
    uint16_t mod;
    std::optional<uint16_t> code;
  };
  const Case cases[] = {
      {SDLK_RETURN, 0, kKeyEnter},        {SDLK_KP_ENTER, KMOD_NUM, kKeyEnter},
      {SDLK_ESCAPE, 0, kKeyEsc},          {SDLK_TAB, 0, kKeyTab},
      {SDLK_TAB, KMOD_LSHIFT, kKeyShiftTab}, {SDLK_BACKSPACE, 0, kKeyBackspace},
      {SDLK_F1, 0, kKeyF1},               {SDLK_F10, KMOD_LSHIFT, kKeyF10},
      {SDLK_F11, 0, std::nullopt},        {SDLK_F12, 0, std::nullopt},
      {SDLK_UP, 0, kKeyUp},               {SDLK_DOWN, KMOD_LCTRL, kKeyDown},
      {SDLK_LEFT, 0, kKeyLeft},           {SDLK_RIGHT, KMOD_LSHIFT, kKeyRight},
      {SDLK_HOME, 0, kKeyHome},           {SDLK_END, 0, kKeyEnd},
      {SDLK_PAGEUP, 0, kKeyPgUp},         {SDLK_PAGEDOWN, 0, kKeyPgDn},
      {SDLK_INSERT, 0, kKeyIns},          {SDLK_DELETE, 0, kKeyDel},
      {SDLK_KP_8, 0, kKeyUp},             {SDLK_KP_8, KMOD_NUM, std::nullopt},
      {SDLK_KP_1, 0, kKeyEnd},            {SDLK_KP_PERIOD, 0, kKeyDel},
      {SDLK_KP_0, KMOD_NUM, std::nullopt}, {SDLK_a, 0, std::nullopt},
      {SDLK_a, KMOD_LSHIFT, std::nullopt}, {SDLK_SPACE, 0, std::nullopt},
      {SDLK_1, KMOD_LALT, std::nullopt},  {SDLK_a, KMOD_LALT | KMOD_LCTRL, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOfSdlKey(c.sym, c.mod), c.code) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
  }
}

TEST(WindowKeys, CtrlAndAltWithALetterAsInTheTerminal) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    int beeps = 0;
    // Ctrl with a letter is the byte 1 to 26 in a terminal, 'c' giving 3. Ctrl-H, Ctrl-I and
    // Ctrl-M thus share the bytes 8, 9 and 13 with Backspace, Tab and Enter, and the window has to
    // follow whatever the parser makes of them.
    const std::vector<uint16_t> ctrl = TerminalKeys(std::string(1, static_cast<char>(letter - 'a' + 1)), beeps);
    ASSERT_EQ(ctrl.size(), 1u) << letter;
    EXPECT_EQ(KeyOfSdlKey(letter, KMOD_LCTRL), ctrl[0]) << "Ctrl-" << letter;
    EXPECT_EQ(KeyOfSdlKey(letter, KMOD_RCTRL | KMOD_LSHIFT), ctrl[0]) << "Ctrl-Shift-" << letter;

    // A terminal sends Alt as Esc before the letter. Fed together, the two bytes must come out as
    // one key, not as Esc and a letter.
    const std::vector<uint16_t> alt = TerminalKeys(std::string("\x1b") + letter, beeps);
    ASSERT_EQ(alt.size(), 1u) << letter;
    EXPECT_EQ(KeyOfSdlKey(letter, KMOD_LALT), alt[0]) << "Alt-" << letter;
  }
  // The loop just compares the two paths with each other; this fixed value would catch both being
  // wrong alike.
  EXPECT_EQ(KeyOfSdlKey(SDLK_d, KMOD_LALT), 0x2000);  // Alt-D: the scan code of D alone
}

TEST(WindowKeys, TypedTextAsInTheTerminal) {
  // Besides ordinary text there are characters to be refused, a UTF-8 sequence cut off after its
  // first byte (a\xC3) and bytes that UTF-8 never uses (\xFF\xFE). Keys and refusals must both
  // agree.
  const std::string texts[] = {
      "Müller ß",  "ÄÖÜäöü",  "é½£",  "abc XYZ 0.5,-+",  "€",  "😀", "☺",  "a\xC3",  "\xFF\xFE",  "~`{|}",
  };
  for (const std::string& text : texts) {
    int refused = 0;
    const std::vector<uint16_t> window = KeysOfText(text, refused);
    int beeps = 0;
    const std::vector<uint16_t> terminal = TerminalKeys(text, beeps);
    EXPECT_EQ(window, terminal) << text;
    EXPECT_EQ(refused, beeps) << text;
  }
  int refused = 0;
  // The low byte 0x81 is ü in code page 437, the high byte 0x1A the scan code of its key.
  EXPECT_EQ(KeysOfText("ü", refused), std::vector<uint16_t>{0x1A81});
  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(KeysOfText("€", refused).empty());
  EXPECT_EQ(refused, 1);
}

// The text the layout produced decides, with letter case ignored: Q for SDLK_q is still the plain
// letter, @ is not. Empty text counts as Alt, and without an Alt modifier the answer is false.
TEST(WindowKeys, RightAltIsAltOnlyWhereItTypesThePlainLetter) {
  struct Case {
    int32_t sym;
    uint16_t mod;
    const char* typed;
    bool alt;
  };
  const Case cases[] = {
      {SDLK_q, KMOD_LALT, "q", true},   // left Alt is always Alt
      {SDLK_q, KMOD_LALT, "", true},
      {SDLK_q, KMOD_RALT, "@", false},  // AltGr+Q on a German keyboard
      {SDLK_e, KMOD_RALT, "\xE2\x82\xAC", false},
      {SDLK_q, KMOD_RALT, "q", true},   // right Alt on a US keyboard
      {SDLK_q, KMOD_RALT | KMOD_LSHIFT, "Q", true},
      {SDLK_q, KMOD_RALT, "", true},
      {SDLK_7, KMOD_RALT, "{", false},
      {SDLK_a, KMOD_LALT, "\xC3\xA4", false},  // a character beyond ASCII counts as typed
      {SDLK_a, 0, "a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAltLetter(c.sym, c.mod, c.typed), c.alt) << c.typed << " mod " << c.mod;
}

#endif  // ZEVA_HAVE_SDL

}  // namespace
}  // namespace zeva::ui
