// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "every_folder.h"
#include "base/cp437.h"
#include "ui/keys.h"
#include "term/term_picture.h"
#include "term/term_input.h"
#include "term/term_output.h"
#include "term/terminal.h"
#include "run_program.h"

namespace zeva::ui {

// The device takes its charset from the locale; these tests are written for a
// UTF-8 terminal, and the charset tests set theirs by hand.
const bool kUtf8Locale = setenv("LC_ALL", "C.UTF-8", 1) == 0;

// Event printing for readable failures (file-local: other suites may print events too).
static void PrintTo(const Event& e, std::ostream* os) {
  switch (e.kind) {
    case Event::Kind::Key: *os << "Key(0x" << std::hex << e.key << std::dec << ")"; return;
    case Event::Kind::MouseDown: *os << "Down"; break;
    case Event::Kind::MouseDrag: *os << "Drag"; break;
    case Event::Kind::MouseUp: *os << "Up"; break;
    case Event::Kind::Resize: *os << "Resize"; break;
  }
  *os << "(" << e.row << "," << e.col << ")";
}

namespace {

Event K(uint16_t code) { return Event::Key(code); }
Event C(char ch) { return Event::Key(KeyOfChar(static_cast<uint8_t>(ch))); }

// ===== Input parser ======================================================

struct Parsed {
  std::vector<Event> events;
  int beeps = 0;
};

Parsed Drain(InputParser& p) {
  Parsed out;
  while (auto e = p.Next()) out.events.push_back(*e);
  out.beeps = p.TakeBeeps();
  return out;
}

// Feeds the chunks back to back, then lets the Esc timeout pass.
Parsed ParseChunks(const std::vector<std::string>& chunks) {
  InputParser p;
  for (const std::string& c : chunks) p.Feed(c);
  p.Elapsed(InputParser::kEscTimeoutMs);
  return Drain(p);
}

struct InputCase {
  const char* name;
  std::string bytes;
  std::vector<Event> events;
  int beeps = 0;
};

const InputCase kInputCases[] = {
    {"letter", "a", {K(0x1E61)}},
    {"capital", "E", {K(0x1245)}},
    {"digit", "7", {K(0x0837)}},
    {"blank", " ", {K(0x3920)}},
    {"CR", "\r", {K(kKeyEnter)}},
    {"LF", "\n", {K(kKeyEnter)}},
    {"tab", "\t", {K(kKeyTab)}},
    {"DEL", "\x7f", {K(kKeyBackspace)}},
    {"BS", "\x08", {K(kKeyBackspace)}},
    {"ctrl-a", "\x01", {K(0x1E01)}},
    {"ctrl-c", "\x03", {K(0x2E03)}},
    {"ctrl-z", "\x1a", {K(0x2C1A)}},
    {"NUL ignored", std::string("\0", 1), {}},
    {"umlaut a", "\xc3\xa4", {K(0x2884)}},
    {"umlaut O", "\xc3\x96", {K(0x2799)}},
    {"sharp s", "\xc3\x9f", {K(0x0CE1)}},
    {"e acute", "\xc3\xa9", {K(0x0082)}},
    {"euro refused", "\xe2\x82\xac", {}, 1},
    {"arrow glyph refused", "\xe2\x86\x90", {}, 1},
    {"emoji refused", "\xf0\x9f\x98\x80", {}, 1},
    {"invalid byte", "\xff", {}, 1},
    {"cut-off UTF-8", "\xc3", {}, 1},
    {"refused then typed", "\xe2\x82\xacx", {C('x')}, 1},
    {"lone Esc", "\x1b", {K(kKeyEsc)}},
    {"Esc Esc", "\x1b\x1b", {K(kKeyEsc), K(kKeyEsc)}},
    {"Esc Esc sequence", "\x1b\x1b[A", {K(kKeyEsc), K(kKeyUp)}},
    {"F1 SS3", "\x1bOP", {K(kKeyF1)}},
    {"F2 SS3", "\x1bOQ", {K(kKeyF2)}},
    {"F3 SS3", "\x1bOR", {K(kKeyF3)}},
    {"F4 SS3", "\x1bOS", {K(kKeyF4)}},
    {"F1 CSI", "\x1b[11~", {K(kKeyF1)}},
    {"F2 CSI", "\x1b[12~", {K(kKeyF2)}},
    {"F3 CSI", "\x1b[13~", {K(kKeyF3)}},
    {"F4 CSI", "\x1b[14~", {K(kKeyF4)}},
    {"F5", "\x1b[15~", {K(kKeyF5)}},
    {"F6", "\x1b[17~", {K(kKeyF6)}},
    {"F7", "\x1b[18~", {K(kKeyF7)}},
    {"F8", "\x1b[19~", {K(kKeyF8)}},
    {"F9", "\x1b[20~", {K(kKeyF9)}},
    {"F10", "\x1b[21~", {K(kKeyF10)}},
    {"linux F1", "\x1b[[A", {K(kKeyF1)}},
    {"linux F3", "\x1b[[C", {K(kKeyF3)}},
    {"linux F5", "\x1b[[E", {K(kKeyF5)}},
    {"shift-tab", "\x1b[Z", {K(kKeyShiftTab)}},
    {"up", "\x1b[A", {K(kKeyUp)}},
    {"down", "\x1b[B", {K(kKeyDown)}},
    {"right", "\x1b[C", {K(kKeyRight)}},
    {"left", "\x1b[D", {K(kKeyLeft)}},
    {"up SS3", "\x1bOA", {K(kKeyUp)}},
    {"down SS3", "\x1bOB", {K(kKeyDown)}},
    {"right SS3", "\x1bOC", {K(kKeyRight)}},
    {"left SS3", "\x1bOD", {K(kKeyLeft)}},
    {"home CSI H", "\x1b[H", {K(kKeyHome)}},
    {"home SS3", "\x1bOH", {K(kKeyHome)}},
    {"home 1~", "\x1b[1~", {K(kKeyHome)}},
    {"home 7~", "\x1b[7~", {K(kKeyHome)}},
    {"end CSI F", "\x1b[F", {K(kKeyEnd)}},
    {"end SS3", "\x1bOF", {K(kKeyEnd)}},
    {"end 4~", "\x1b[4~", {K(kKeyEnd)}},
    {"end 8~", "\x1b[8~", {K(kKeyEnd)}},
    {"ins", "\x1b[2~", {K(kKeyIns)}},
    {"del", "\x1b[3~", {K(kKeyDel)}},
    {"pgup", "\x1b[5~", {K(kKeyPgUp)}},
    {"pgdn", "\x1b[6~", {K(kKeyPgDn)}},
    {"ctrl-up as up", "\x1b[1;5A", {K(kKeyUp)}},
    {"shift-F1 as F1", "\x1b[1;2P", {K(kKeyF1)}},
    {"shift-F5 as F5", "\x1b[15;2~", {K(kKeyF5)}},
    {"ctrl-del as del", "\x1b[3;5~", {K(kKeyDel)}},
    {"keypad enter", "\x1bOM", {K(kKeyEnter)}},
    {"alt-e", "\x1b" "e", {K(0x1200)}},
    {"alt-E", "\x1b" "E", {K(0x1200)}},
    {"alt-x", "\x1bx", {K(0x2D00)}},
    {"alt-O alone", "\x1bO", {K(0x1800)}},
    {"unknown tilde", "\x1b[99~", {}},
    {"device attributes reply", "\x1b[?1;2c", {}},
    {"focus report", "\x1b[I", {}},
    {"paste start", "\x1b[200~", {}},
    {"unknown SS3", "\x1bOx", {}},
    {"intermediate byte", "\x1b[1 q", {}},
    {"cut-off CSI", "\x1b[", {}},
    {"cut-off CSI with digits", "\x1b[1;5", {}},
    {"alt-digit", "\x1b" "1", {}},
    {"alt-backspace", "\x1b\x7f", {}},
    {"unknown then letter", "\x1b[99~a", {C('a')}},
    {"broken by control byte", "\x1b[12\x03", {K(0x2E03)}},
    {"alt umlaut as umlaut", "\x1b\xc3\xa4", {K(0x2884)}},
    {"mixed", "ab\x1b[Ac\r", {C('a'), C('b'), K(kKeyUp), C('c'), K(kKeyEnter)}},
    {"mouse press", "\x1b[<0;10;5M", {Event::Down(5, 10)}},
    {"mouse drag", "\x1b[<32;11;6M", {Event::Drag(6, 11)}},
    {"mouse release", "\x1b[<0;12;7m", {Event::Up(7, 12)}},
    {"mouse large position", "\x1b[<0;180;60M", {Event::Down(60, 180)}},
    {"shift-click", "\x1b[<4;10;5M", {Event::Down(5, 10)}},
    {"right button ignored", "\x1b[<2;1;1M\x1b[<2;1;1m", {}},
    {"middle drag ignored", "\x1b[<33;4;4M", {}},
    {"wheel ignored", "\x1b[<64;3;3M\x1b[<65;3;3M", {}},
    {"motion without button ignored", "\x1b[<35;10;5M", {}},
    {"malformed mouse", "\x1b[<0;10M", {}},
    {"mouse then key", "\x1b[<0;1;1Mq", {Event::Down(1, 1), C('q')}},
    {"X10 mouse press", "\x1b[M *%", {Event::Down(5, 10)}},
    {"X10 mouse release", "\x1b[M#*%", {Event::Up(5, 10)}},
    {"X10 mouse in column 0", "\x1b[M  %", {}},
    {"X10 mouse above row 1", "\x1b[M *\x1f" "a", {C('a')}},
    {"F1 is a key", "\x1bOPx", {K(kKeyF1), C('x')}},
    {"kitty reply", "\x1b_Gi=31;OK\x1b\\", {}},
    {"kitty error reply", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\q", {C('q')}},
    {"kitty reply between keys", "a\x1b_Gi=31;OK\x1b\\b", {C('a'), C('b')}},
    {"cut-off kitty reply", "\x1b_Gi=31;O", {}},
    {"kitty reply broken by a key", "\x1b_Gi=3\x1b[A", {K(kKeyUp)}},
    {"sixel attributes reply", "\x1b[?62;4;22c", {}},
    {"cell size reply", "\x1b[6;16;8tz", {C('z')}},
    // The kitty keyboard protocol (disambiguation) and xterm's modifyOtherKeys.
    {"kitty Esc", "\x1b[27u", {K(kKeyEsc)}},
    {"kitty shift-Esc", "\x1b[27;2u", {K(kKeyEsc)}},
    {"kitty alt-e", "\x1b[101;3u", {K(0x1200)}},
    {"kitty alt-shift-e", "\x1b[101;4u", {K(0x1200)}},
    {"kitty alt-digit", "\x1b[49;3u", {}},
    {"kitty ctrl-c", "\x1b[99;5u", {K(0x2E03)}},
    {"kitty ctrl-alt-c", "\x1b[99;7u", {}},
    {"kitty ctrl-[ as Esc", "\x1b[91;5u", {K(kKeyEsc)}},
    {"kitty shift-tab", "\x1b[9;2u", {K(kKeyShiftTab)}},
    {"kitty ctrl-enter", "\x1b[13;5u", {K(kKeyEnter)}},
    {"kitty alt-backspace", "\x1b[127;3u", {K(kKeyBackspace)}},
    {"kitty with num lock", "\x1b[101;131u", {K(0x1200)}},
    {"kitty event type", "\x1b[27;1:1u", {K(kKeyEsc)}},
    {"kitty alternate key", "\x1b[101:69;3u", {K(0x1200)}},
    {"kitty shifted letter", "\x1b[97;2u", {C('A')}},
    {"kitty alt umlaut", "\x1b[228;3u", {K(0x2884)}},
    {"kitty euro refused", "\x1b[8364u", {}, 1},
    {"kitty keypad 7", "\x1b[57406u", {C('7')}},
    {"kitty keypad comma", "\x1b[57416u", {C(',')}},
    {"kitty keypad minus", "\x1b[57412u", {C('-')}},
    {"kitty keypad enter", "\x1b[57414u", {K(kKeyEnter)}},
    {"kitty keypad up", "\x1b[57419u", {K(kKeyUp)}},
    {"kitty keypad page down", "\x1b[57422u", {K(kKeyPgDn)}},
    {"kitty keypad delete", "\x1b[57426u", {K(kKeyDel)}},
    {"kitty keypad begin", "\x1b[57427u", {}},
    {"kitty F13 ignored", "\x1b[57376u", {}},
    {"kitty alt-F1 as F1", "\x1b[1;3P", {K(kKeyF1)}},
    {"kitty keyboard reply", "\x1b[?1u", {}},
    {"modifyOtherKeys alt-e", "\x1b[27;3;101~", {K(0x1200)}},
    {"modifyOtherKeys ctrl-a", "\x1b[27;5;97~", {K(0x1E01)}},
    {"modifyOtherKeys Esc", "\x1b[27;1;27~", {K(kKeyEsc)}},
    {"colour answer", "\x1bP1$r0;38:5:255;48:2::1:2:3m\x1b\\", {}},
    {"Alt-Shift-P during the probe", "\x1bP", {K(0x1900)}},
    {"shift-F3 is no size report", "\x1b[1;2R", {K(kKeyF3)}},
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class InputTest : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputTest, Whole) {
  const InputCase& c = GetParam();
  Parsed p = ParseChunks({c.bytes});
  EXPECT_EQ(p.events, c.events);
  EXPECT_EQ(p.beeps, c.beeps);
}

// The same bytes split at every point, and byte by byte, as slow links and
// small reads deliver them.
TEST_P(InputTest, SplitAnywhere) {
  const InputCase& c = GetParam();
  for (size_t k = 1; k < c.bytes.size(); ++k) {
    Parsed p = ParseChunks({c.bytes.substr(0, k), c.bytes.substr(k)});
    EXPECT_EQ(p.events, c.events) << "split at " << k;
    EXPECT_EQ(p.beeps, c.beeps) << "split at " << k;
  }
  std::vector<std::string> bytes;
  for (char ch : c.bytes) bytes.emplace_back(1, ch);
  Parsed p = ParseChunks(bytes);
  EXPECT_EQ(p.events, c.events) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(Bytes, InputTest, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& info) {
                           std::string name;
                           for (const char* s = info.param.name; *s; ++s) {
                             name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                           }
                           return name;
                         });

// Steps of bytes and passing time, each with the events it must produce.
struct TimedStep {
  std::string bytes;  // fed when ms < 0
  int ms;
  std::vector<Event> events;
};

struct TimedCase {
  const char* name;
  std::vector<TimedStep> steps;
};

// The Esc key of the kitty protocol needs no wait: it is whole when it arrives.
TEST(InputTiming, KittyEscAtOnce) {
  InputParser p;
  p.Feed("\x1b[27u");
  EXPECT_FALSE(p.Waiting());
  EXPECT_EQ(p.Next(), K(kKeyEsc));
}

// A character beyond ASCII as the locale's charset sends it.
TEST(InputCharset, TypedCharactersInTheLocalesCharset) {
  const struct {
    Charset charset;
    std::string bytes;
    std::vector<Event> events;
    int beeps;
  } cases[] = {
      {Charset::Latin1, "\xe4\xf6\xfc\xdf\xc4", {K(0x2884), K(0x2794), K(0x1A81), K(0x0CE1), K(0x288E)}, 0},
      {Charset::Latin9, "\xe4\xd6", {K(0x2884), K(0x2799)}, 0},
      {Charset::Latin9, "\xa4", {}, 1},        // the euro sign: CP437 has none
      {Charset::Latin1, "\xa4", {}, 1},        // the currency sign: neither
      {Charset::Latin1, "\xc3\xa4", {}, 2},   // two Latin-1 characters, neither in CP437
      {Charset::Ascii, "\xe4x", {K(0x2884), C('x')}, 0},     // an 8-bit terminal in the C locale
      {Charset::Ascii, "\xc3\xa4", {K(0x2884)}, 0},         // ... or one that sends UTF-8 anyway
      {Charset::Ascii, "\xe4", {K(0x2884)}, 0},              // alone at the end: decided by the timeout
      {Charset::Utf8, "\xe4x", {C('x')}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    InputParser p;
    p.SetCharset(c.charset);
    p.Feed(c.bytes);
    p.Elapsed(InputParser::kEscTimeoutMs);
    Parsed got = Drain(p);
    EXPECT_EQ(got.events, c.events);
    EXPECT_EQ(got.beeps, c.beeps);
  }
}

TEST(InputTiming, EscTimeout) {
  const TimedCase cases[] = {
      {"lone Esc after the timeout", {{"\x1b", -1, {}}, {"", 29, {}}, {"", 1, {K(kKeyEsc)}}}},
      {"late rest of a sequence", {{"\x1b", -1, {}}, {"", 20, {}}, {"[A", -1, {K(kKeyUp)}}}},
      {"rest after the timeout is typing", {{"\x1b", -1, {}}, {"", 30, {K(kKeyEsc)}}, {"[A", -1, {C('['), C('A')}}}},
      {"each byte restarts the wait",
       {{"\x1b[", -1, {}}, {"", 20, {}}, {"1", -1, {}}, {"", 20, {}}, {"~", -1, {K(kKeyHome)}}}},
      {"Esc then a letter typed later", {{"\x1b", -1, {}}, {"", 40, {K(kKeyEsc)}}, {"e", -1, {C('e')}}}},
      {"idle time before counts for nothing", {{"", 100, {}}, {"\x1b", -1, {}}, {"", 29, {}}}},
      {"Alt-O decided by time", {{"\x1bO", -1, {}}, {"", 30, {K(0x1800)}}}},
  };
  for (const TimedCase& c : cases) {
    InputParser p;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const TimedStep& s = c.steps[i];
      if (s.ms < 0) {
        p.Feed(s.bytes);
      } else {
        p.Elapsed(s.ms);
      }
      EXPECT_EQ(Drain(p).events, s.events) << c.name << ", step " << i;
    }
  }
}

TEST(InputTiming, ReportsHowLongToWait) {
  InputParser p;
  EXPECT_FALSE(p.Waiting());
  p.Feed("\x1b");
  EXPECT_TRUE(p.Waiting());
  EXPECT_EQ(p.MsUntilTimeout(), InputParser::kEscTimeoutMs);
  p.Elapsed(12);
  EXPECT_EQ(p.MsUntilTimeout(), InputParser::kEscTimeoutMs - 12);
  p.Feed("[");  // new bytes: the wait starts again
  EXPECT_EQ(p.MsUntilTimeout(), InputParser::kEscTimeoutMs);
  p.Feed("B");
  EXPECT_FALSE(p.Waiting());
  EXPECT_EQ(Drain(p).events, std::vector<Event>{K(kKeyDown)});
}

// ===== Output writer =====================================================

constexpr uint32_t kVgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
constexpr int kVga256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
constexpr int kAnsiVga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};  // its own inverse

// A small terminal that understands exactly what the writer may send and
// fails the test on anything else: a raw control byte, an Esc that does not
// start a CSI, an unknown sequence, a write outside the screen. Auto-wrap is
// off, as the device sets it: the cursor sticks in the last column.
class MiniTerm {
 public:
  struct Cell {
    char32_t ch = U' ';
    int fg = -1;  // -1: the terminal's default colour, never right for a cell
    int bg = -1;
    bool blink = false;
    int64_t fgRgb = -1;  // the colour of a truecolour SGR, -1 none
    int64_t bgRgb = -1;
  };

  // anyRgb: truecolour beyond the 16 VGA colours is fine (graphics screens
  // have a settable colour 0).
  explicit MiniTerm(int rows = Screen::kRows, int cols = Screen::kCols, bool anyRgb = false)
      : rows_(rows), cols_(cols), anyRgb_(anyRgb), cells_(static_cast<size_t>(rows * cols)) {}

  void Feed(std::string_view b) {
    size_t i = 0;
    while (i < b.size()) {
      const auto c = static_cast<uint8_t>(b[i]);
      if (c == 0x1B) {
        if (i + 1 >= b.size() || b[i + 1] != '[') {
          ADD_FAILURE() << "Esc that starts no CSI at byte " << i;
          return;
        }
        size_t j = i + 2;
        while (j < b.size() && b[j] >= 0x30 && b[j] <= 0x3F) ++j;
        if (j >= b.size()) {
          ADD_FAILURE() << "cut-off CSI at byte " << i;
          return;
        }
        Csi(b.substr(i + 2, j - i - 2), b[j]);
        i = j + 1;
      } else if (c == 0x07) {
        ++bells;
        ++i;
      } else if (c == 0x08) {
        if (col > 1) --col;  // backspace: one to the left, never past the first column
        ++i;
      } else if (c < 0x20 || c == 0x7F) {
        ADD_FAILURE() << "raw control byte 0x" << std::hex << int(c) << " at byte " << std::dec << i;
        ++i;
      } else {
        Utf8Step s = DecodeUtf8(b.substr(i));
        if (s.length == 0 || s.cp == 0xFFFD || (s.cp >= 0x80 && s.cp < 0xA0)) {
          ADD_FAILURE() << "bad UTF-8 at byte " << i;
          return;
        }
        Put(s.cp);
        i += s.length;
      }
    }
  }

  const Cell& at(int row, int col) const { return cells_[static_cast<size_t>((row - 1) * cols_ + col - 1)]; }
  std::string RowText(int row) const {
    std::string out;
    for (int c = 1; c <= cols_; ++c) AppendUtf8(out, at(row, c).ch);
    return out;
  }

  int row = 1;
  int col = 1;
  bool cursorVisible = true;
  int bells = 0;

 private:
  static std::vector<int> Numbers(std::string_view p) {
    std::vector<int> out;
    int v = 0;
    bool any = false;
    for (char ch : p) {
      if (ch == ';') {
        out.push_back(any ? v : 0);
        v = 0;
        any = false;
      } else {
        v = v * 10 + (ch - '0');
        any = true;
      }
    }
    out.push_back(any ? v : 0);
    return out;
  }

  void Csi(std::string_view params, char final) {
    if (!params.empty() && params[0] == '?') {
      if (final != 'h' && final != 'l') ADD_FAILURE() << "unknown private sequence " << params << final;
      if (params == "?25") cursorVisible = final == 'h';
      return;
    }
    std::vector<int> n = Numbers(params);
    switch (final) {
      case 'H':
        row = n[0] == 0 ? 1 : n[0];
        col = n.size() < 2 || n[1] == 0 ? 1 : n[1];
        if (row > rows_ || col > cols_) ADD_FAILURE() << "cursor moved off the screen to " << row << ";" << col;
        return;
      case 'C':
        col = std::min(col + (n[0] == 0 ? 1 : n[0]), cols_);
        return;
      case 'D':
        col = std::max(col - (n[0] == 0 ? 1 : n[0]), 1);
        return;
      case 'J':
        if (params != "2") ADD_FAILURE() << "unexpected erase " << params;
        for (Cell& c : cells_) c = Cell{U' ', fg_, bg_, blink_, fgRgb_, bgRgb_};
        return;
      case 'm':
        Sgr(n);
        return;
      default:
        ADD_FAILURE() << "unknown sequence CSI " << params << final;
    }
  }

  static int Find(const int* table, int value) {
    for (int i = 0; i < 16; ++i) {
      if (table[i] == value) return i;
    }
    ADD_FAILURE() << "colour " << value << " is no VGA colour";
    return -2;
  }

  void Sgr(const std::vector<int>& n) {
    for (size_t i = 0; i < n.size(); ++i) {
      const int v = n[i];
      if (v == 0) {
        fg_ = bg_ = -1;
        fgRgb_ = bgRgb_ = -1;
        blink_ = false;
      } else if (v == 5) {
        blink_ = true;
      } else if (v == 25) {
        blink_ = false;
      } else if (v >= 30 && v <= 37) {
        fg_ = kAnsiVga[v - 30];
      } else if (v >= 90 && v <= 97) {
        fg_ = kAnsiVga[v - 90 + 8];
      } else if (v >= 40 && v <= 47) {
        bg_ = kAnsiVga[v - 40];
      } else if (v >= 100 && v <= 107) {
        bg_ = kAnsiVga[v - 100 + 8];
      } else if ((v == 38 || v == 48) && i + 2 < n.size() && n[i + 1] == 5) {
        (v == 38 ? fg_ : bg_) = Find(kVga256, n[i + 2]);
        i += 2;
      } else if ((v == 38 || v == 48) && i + 4 < n.size() && n[i + 1] == 2) {
        const int rgb = n[i + 2] << 16 | n[i + 3] << 8 | n[i + 4];
        int vga = -2;
        for (int k = 0; k < 16; ++k) {
          if (static_cast<int>(kVgaRgb[k]) == rgb) vga = k;
        }
        if (vga < 0 && !anyRgb_) ADD_FAILURE() << "colour " << std::hex << rgb << " is no VGA colour";
        (v == 38 ? fg_ : bg_) = vga;
        (v == 38 ? fgRgb_ : bgRgb_) = rgb;
        i += 4;
      } else {
        ADD_FAILURE() << "unknown SGR parameter " << v;
      }
    }
  }

  void Put(char32_t cp) {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) {
      ADD_FAILURE() << "glyph written off the screen at " << row << ";" << col;
      return;
    }
    cells_[static_cast<size_t>((row - 1) * cols_ + col - 1)] = Cell{cp, fg_, bg_, blink_, fgRgb_, bgRgb_};
    if (col < cols_) ++col;
  }

  int rows_;
  int cols_;
  bool anyRgb_;
  std::vector<Cell> cells_;
  int fg_ = -1;
  int bg_ = -1;
  bool blink_ = false;
  int64_t fgRgb_ = -1;
  int64_t bgRgb_ = -1;
};

// The terminal shows the screen: every glyph, colour, blink bit and the cursor.
void ExpectShows(const MiniTerm& t, const Screen& s, const std::string& where) {
  for (int r = 1; r <= s.rows(); ++r) {
    for (int c = 1; c <= s.cols(); ++c) {
      const Cell want = s.Get(r, c);
      const MiniTerm::Cell& got = t.at(r, c);
      const bool same = got.ch == Cp437ToUnicode(want.ch) && got.fg == (want.attr & 15) &&
                        got.bg == ((want.attr >> 4) & 7) && got.blink == ((want.attr & 0x80) != 0);
      if (!same) {
        ADD_FAILURE() << where << ": cell " << r << ";" << c << " shows U+" << std::hex << unsigned(got.ch) << " fg "
                      << std::dec << got.fg << " bg " << got.bg << " blink " << got.blink << ", want byte 0x"
                      << std::hex << int(want.ch) << " attr 0x" << int(want.attr);
        return;
      }
    }
  }
  EXPECT_EQ(t.cursorVisible, s.cursorVisible) << where;
  if (s.cursorVisible) {
    EXPECT_EQ(t.row, s.cursorRow) << where;
    EXPECT_EQ(t.col, s.cursorCol) << where;
  }
}

// The CSI sequences in out, in order.
std::vector<std::string> Sequences(const std::string& out) {
  std::vector<std::string> seqs;
  for (size_t i = out.find('\x1b'); i != std::string::npos; i = out.find('\x1b', i + 1)) {
    size_t j = i + 2;
    while (j < out.size() && out[j] >= 0x30 && out[j] <= 0x3F) ++j;
    seqs.push_back(out.substr(i, j + 1 - i));
  }
  return seqs;
}

std::string Render(FrameWriter& w, const Screen& s) {
  std::string out;
  w.Render(s, out);
  return out;
}

// Random screens changed step by step in every way a program changes them;
// after every frame the terminal must show exactly the screen.
TEST(FrameWriterTest, TerminalAlwaysShowsTheScreen) {
  for (ColorMode mode : {ColorMode::Ansi16, ColorMode::Palette256, ColorMode::Truecolor}) {
    FrameWriter w(mode);
    MiniTerm t;
    Screen s;
    std::mt19937 rng(1234 + static_cast<int>(mode));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 300 && !::testing::Test::HasFailure(); ++step) {
      switch (pick(10)) {
        case 0:
          s.color = static_cast<uint8_t>(pick(256));
          s.Clear();
          break;
        case 1:
          w.Invalidate();  // as after a resize
          break;
        case 2:
          s.cursorVisible = pick(2) == 0;
          s.Locate(1 + pick(Screen::kRows), 1 + pick(Screen::kCols));
          break;
        case 3: {
          s.color = static_cast<uint8_t>(pick(256));
          s.Locate(1 + pick(Screen::kRows), 1 + pick(Screen::kCols));
          std::string run;
          for (int i = pick(120); i > 0; --i) run += static_cast<char>(pick(256));
          s.Print(run);
          break;
        }
        default:
          for (int i = 1 + pick(5); i > 0; --i) {
            const int row = 1 + pick(Screen::kRows);
            const int col = pick(4) == 0 ? Screen::kCols : 1 + pick(Screen::kCols);
            s.Put(row, col, static_cast<uint8_t>(pick(256)), static_cast<uint8_t>(pick(256)));
          }
          break;
      }
      t.Feed(Render(w, s));
      ExpectShows(t, s, "mode " + std::to_string(static_cast<int>(mode)) + " step " + std::to_string(step));
    }
  }
}

Screen EveryByteScreen() {
  Screen s;
  for (int b = 0; b < 256; ++b) s.Put(1 + b / 64, 1 + b % 64, static_cast<uint8_t>(b), 0x1E);
  return s;
}

TEST(FrameWriterTest, EveryByteIsDrawnAsItsGlyph) {
  FrameWriter w(ColorMode::Ansi16);
  const Screen s = EveryByteScreen();
  const std::string out = Render(w, s);

  EXPECT_NE(out.find("\xe2\x86\x90"), std::string::npos) << "0x1B as the arrow";
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<uint8_t>(out[i]);
    if (c == 0x1B) {
      ASSERT_TRUE(i + 1 < out.size() && out[i + 1] == '[') << "Esc at " << i << " starts no sequence";
    } else {
      ASSERT_FALSE(c < 0x20 || c == 0x7F) << "raw control byte " << int(c) << " at " << i;
    }
  }
  MiniTerm t;
  t.Feed(out);
  ExpectShows(t, s, "every byte");
  EXPECT_EQ(t.RowText(1), s.RowText(1));
}

TEST(FrameWriterTest, ColoursPerMode) {
  const struct {
    ColorMode mode;
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {ColorMode::Ansi16, 0x1E, "\x1b[0;93;44m"},  // yellow on blue: ANSI swaps blue and red
      {ColorMode::Ansi16, 0x07, "\x1b[0;37;40m"},
      {ColorMode::Ansi16, 0x46, "\x1b[0;33;41m"},  // brown on red
      {ColorMode::Ansi16, 0x8C, "\x1b[0;91;40;5m"},  // blinking light red
      {ColorMode::Palette256, 0x1E, "\x1b[0;38;5;227;48;5;19m"},
      {ColorMode::Palette256, 0x78, "\x1b[0;38;5;240;48;5;248m"},
      {ColorMode::Truecolor, 0x1E, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"},
      {ColorMode::Truecolor, 0xD6, "\x1b[0;38;2;170;85;0;48;2;170;0;170;5m"},
  };
  for (const auto& c : cases) {
    FrameWriter w(c.mode);
    Screen s;
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int col = 1; col <= Screen::kCols; ++col) s.Put(r, col, 'x', c.attr);
    }
    const std::string out = Render(w, s);
    EXPECT_NE(out.find(c.sgr), std::string::npos) << "attr " << int(c.attr);
    // One colour for the whole screen: one SGR besides the plain reset.
    int sgrs = 0;
    for (const std::string& seq : Sequences(out)) sgrs += seq.back() == 'm' && seq != "\x1b[0m";
    EXPECT_EQ(sgrs, 1) << "attr " << int(c.attr);
  }
}

// Exact bytes for small changes: only the changed cells, cursor moves only
// where the next change is not the next cell, colours only where they change.
TEST(FrameWriterTest, WritesOnlyWhatChanged) {
  FrameWriter w(ColorMode::Ansi16);
  Screen s;
  s.cursorVisible = false;
  Render(w, s);
  EXPECT_EQ(Render(w, s), "") << "nothing changed";

  const struct {
    const char* name;
    std::function<void(Screen&)> change;
    std::string bytes;
  } steps[] = {
      {"a word", [](Screen& x) { for (int i = 0; i < 5; ++i) x.Put(5, 10 + i, "Hallo"[i], 0x07); },
       "\x1b[5;10HHallo"},
      {"two cells with a gap, same row",
       [](Screen& x) {
         x.Put(5, 20, 'X', 0x07);
         x.Put(5, 22, 'Y', 0x07);
       },
       "\x1b[5CX\x1b[CY"},
      {"colour change of one part", [](Screen& x) { x.Put(5, 23, 'Z', 0x0F); }, "\x1b[97mZ"},
      {"last column, then next row",
       [](Screen& x) {
         x.Put(7, 80, 'A', 0x0F);
         x.Put(8, 1, 'B', 0x1F);
       },
       "\x1b[7;80HA\x1b[8H\x1b[44mB"},
      {"cursor shown", [](Screen& x) { x.cursorVisible = true; x.Locate(3, 4); }, "\x1b[3;4H\x1b[?25h"},
      {"change under a visible cursor", [](Screen& x) { x.Put(1, 1, 'q', 0x1F); },
       "\x1b[?25l\x1b[Hq\x1b[3;4H\x1b[?25h"},
      {"cursor hidden", [](Screen& x) { x.cursorVisible = false; }, "\x1b[?25l"},
  };
  for (const auto& st : steps) {
    st.change(s);
    EXPECT_EQ(Render(w, s), st.bytes) << st.name;
  }
}

TEST(FrameWriterTest, OneCellCostsFarLessThanARepaint) {
  FrameWriter w(ColorMode::Truecolor);
  Screen s;
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) s.Put(r, c, static_cast<uint8_t>(0xB0 + (r + c) % 3), 0x1E);
  }
  const size_t full = Render(w, s).size();
  s.Put(12, 40, 'X', 0x4F);
  const std::string one = Render(w, s);
  EXPECT_GT(full, 4000u);
  EXPECT_LT(one.size(), 60u);
  EXPECT_NE(one.find('X'), std::string::npos);
  EXPECT_NE(one.find("\x1b[12;40H"), std::string::npos);
  w.Invalidate();
  FrameWriter fresh(ColorMode::Truecolor);
  EXPECT_EQ(Render(w, s), Render(fresh, s)) << "after Invalidate everything again";
}

// A screen larger than 80 x 25 in a terminal of its size is drawn whole and
// then only where it changed; back at 80 x 25 the terminal is cleared and
// holds the small screen alone. In a smaller terminal (until the screen is
// laid out anew) nothing is written beyond its edges.
TEST(FrameWriterTest, ALargerScreenInALargerTerminal) {
  auto Fill = [](Screen& s, const char* mark) {
    s.SetColor(15, 1);
    s.Clear();
    for (int r = 1; r <= s.rows(); ++r) {
      s.Locate(r, 1);
      s.Print("Zeile " + std::to_string(r) + " " + mark);
      s.Put(r, s.cols(), static_cast<uint8_t>('0' + r % 10), 0x4E);
    }
  };
  MiniTerm t(40, 120);
  FrameWriter w(ColorMode::Ansi16);
  w.SetRows(40);
  w.SetCols(120);
  Screen big;
  big.Resize(40, 120);
  Fill(big, "gross");
  t.Feed(Render(w, big));
  ExpectShows(t, big, "the larger screen");
  EXPECT_EQ(t.RowText(40).substr(0, 14), "Zeile 40 gross");

  big.Put(40, 120, 'X', 0x1F);
  const std::string one = Render(w, big);
  t.Feed(one);
  ExpectShows(t, big, "one cell changed");
  EXPECT_LT(one.size(), 40u) << "one cell, not a repaint";

  Screen small;
  Fill(small, "klein");
  const std::string back = Render(w, small);
  EXPECT_NE(back.find("\x1b[2J"), std::string::npos) << "a new size repaints all";
  t.Feed(back);
  ExpectShows(t, small, "80 x 25 again");
  EXPECT_EQ(t.RowText(26), std::string(120, ' ')) << "nothing left below";
  EXPECT_EQ(t.RowText(1).substr(80), std::string(40, ' ')) << "nothing left beside";

  // The terminal shrank, the screen is still the larger one: MiniTerm fails
  // on any write beyond its 100 columns.
  MiniTerm narrow(40, 100);
  w.SetCols(100);
  narrow.Feed(Render(w, big));
  EXPECT_EQ(narrow.RowText(3).substr(0, 14), "Zeile 3 gross ");
}

TEST(FrameWriterTest, ColourModeFromEnvironment) {
  const struct {
    const char* term;
    const char* colorterm;
    ColorMode mode;
  } cases[] = {
      {"xterm-256color", "truecolor", ColorMode::Truecolor},
      {"xterm", "24bit", ColorMode::Truecolor},
      {"xterm-256color", nullptr, ColorMode::Palette256},
      {"screen-256color", "", ColorMode::Palette256},
      {"xterm-256color", "yes", ColorMode::Palette256},
      {"xterm", nullptr, ColorMode::Ansi16},
      {"linux", "", ColorMode::Ansi16},
      {nullptr, nullptr, ColorMode::Ansi16},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorModeFor(c.term, c.colorterm), c.mode)
        << (c.term ? c.term : "(none)") << " / " << (c.colorterm ? c.colorterm : "(none)");
  }
}

// The message for a small terminal: inside the terminal, centred, the whole
// text where it fits (word-wrapped), never beyond the last row or column; it
// says the size now and the keys that still work.
TEST(TooSmallTest, MessageFitsAndIsCentred) {
  const struct {
    int rows, cols;
    bool whole;
    int need = 23;
    bool esc = false;
    std::string question = "";
  } cases[] = {{22, 80, true}, {24, 79, true},  {10, 61, true},        {10, 30, true},       {12, 11, true},
               {3, 12, false}, {1, 5, false},   {2, 1, false},         {20, 70, true, 23, true},
               {20, 70, true, 23, false, "Trotzdem beenden ? (j/n)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    const std::string message = "Bitte das Fenster auf mindestens 80 x " + std::to_string(c.need) +
                                " Zeichen vergrößern. Jetzt: " + std::to_string(c.cols) + " x " +
                                std::to_string(c.rows) + " Zeichen. " +
                                (!c.question.empty() ? c.question
                                 : c.esc             ? "Esc: zurück, F1: Titelbild, q: Beenden"
                                                     : "F1: Titelbild, q: Beenden");
    MiniTerm t(c.rows, c.cols);
    t.Feed(TooSmallFrame(c.rows, c.cols, c.need, c.esc, Charset::Utf8, c.question));
    EXPECT_FALSE(t.cursorVisible);
    std::vector<std::string> lines;
    int firstRow = 0;
    int lastRow = 0;
    for (int r = 1; r <= c.rows; ++r) {
      std::string text = t.RowText(r);
      size_t b = text.find_first_not_of(' ');
      if (b == std::string::npos) continue;
      size_t e = text.find_last_not_of(' ');
      std::string line = text.substr(b, e - b + 1);
      // Centred: the blanks left and right differ by at most one.
      const size_t left = b;
      const size_t right = text.size() - 1 - e;
      EXPECT_LE(left > right ? left - right : right - left, 2u) << "row " << r << ": " << text;
      lines.push_back(line);
      if (!firstRow) firstRow = r;
      lastRow = r;
    }
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (const std::string& l : lines) joined += (joined.empty() ? "" : " ") + l;
    if (c.whole) {
      EXPECT_EQ(joined, message);
      EXPECT_LE(std::abs((firstRow - 1) - (c.rows - lastRow)), 1);
    } else {
      EXPECT_EQ(lines.size(), static_cast<size_t>(c.rows));
    }
  }
}

// A text screen in 24 rows: rows 1 to 24, or 2 to 25 while the cursor or
// more than blanks and a shadow stand in row 25; in 23 rows (a tmux pane in
// a terminal of 24) moved as far as the lowest such row needs. One writer
// goes through the cases in turn, so each move of the view repaints right.
TEST(FrameWriterTest, FewerRowsShowTheRowsThatMatter) {
  auto base = [] {
    Screen s;
    s.SetColor(4, 3);
    s.Clear();
    s.Locate(1, 1);
    s.Print("Zeva   Eingabe");
    for (int r = 2; r <= 21; ++r) {
      s.Locate(r, 3);
      s.Print("Zeile " + std::to_string(r));
    }
    return s;
  };
  auto frame = [](Screen& s) {
    s.Locate(25, 5);
    s.Print("\xC8\xCD\xCD\xCD\xBC");
  };
  struct Case {
    const char* what;
    std::function<void(Screen&)> change;
    int top24;
    int top23;
  };
  const Case cases[] = {
      {"rows 22 to 25 empty", [](Screen&) {}, 0, 0},
      {"a shadow in row 25", [](Screen& s) {
         for (int c = 15; c <= 71; ++c) s.PutAttr(25, c, 0x07);
       }, 0, 0},
      {"a button in row 25", [](Screen& s) {
         s.Locate(25, 62);
         s.Print(" Weiter... ");
       }, 1, 2},
      {"a button in row 24", [](Screen& s) {
         s.Locate(24, 62);
         s.Print(" Weiter... ");
       }, 0, 1},
      {"the desktop's shade", [](Screen& s) {
         for (int r = 22; r <= 25; ++r)
           for (int c = 1; c <= 80; ++c) s.Put(r, c, 0xB1, 0x17);
       }, 0, 0},
      {"the cursor in row 25", [](Screen& s) {
         s.cursorVisible = true;
         s.Locate(25, 30);
       }, 1, 2},
      {"a box's bottom in row 25 and the cursor in row 1", [&](Screen& s) {
         frame(s);
         s.cursorVisible = true;
         s.Locate(1, 9);
       }, 0, 0},
      {"the cursor in row 2, a frame in row 25", [&](Screen& s) {
         frame(s);
         s.cursorVisible = true;
         s.Locate(2, 9);
       }, 1, 1},
      {"the cursor in row 12, a frame in row 25", [&](Screen& s) {
         frame(s);
         s.cursorVisible = true;
         s.Locate(12, 9);
       }, 1, 2},
      {"back to empty rows", [](Screen&) {}, 0, 0},
  };
  for (int rows : {24, 23}) {
    SCOPED_TRACE(rows);
    FrameWriter w(ColorMode::Ansi16);
    w.SetRows(rows);
    MiniTerm t(rows, 80);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Screen s = base();
      c.change(s);
      t.Feed(Render(w, s));
      const int top = rows == 24 ? c.top24 : c.top23;
      EXPECT_EQ(w.viewTop(), top);
      for (int r = 1; r <= rows; ++r) {
        ASSERT_EQ(t.RowText(r), s.RowText(r + top)) << "terminal row " << r;
        ASSERT_EQ(t.at(r, 70).bg, (s.Get(r + top, 70).attr >> 4) & 7) << "terminal row " << r;
      }
      EXPECT_EQ(t.cursorVisible, s.cursorVisible);
      if (s.cursorVisible) {
        EXPECT_EQ(t.row, s.cursorRow - top);
      }
      for (int r = 1; r <= rows; ++r) EXPECT_EQ(w.ScreenRow(r), r + top);
    }
  }
}

// A chart in half blocks drawn into fewer than 30 rows: every text on a row
// of its own, in its order, near its place, never cut; the picture squeezed
// into the rows there are.
TEST(GraphicsFrameTest, ChartSqueezedIntoTheRowsThereAre) {
  Screen s;
  s.mode = Screen::Mode::Graphics;
  for (int y = 0; y < Screen::kHeight; ++y) {
    for (int x = 0; x < 320; ++x) s.pixels[static_cast<size_t>(y * Screen::kWidth + x)] = y < 240 ? 1 : 2;
  }
  // Texts as the grade distribution has them: a title, a block of lines one
  // under the other, and a line near the bottom.
  std::vector<int> rows = {2, 5, 7, 8, 9, 10, 11, 12, 14, 16, 17, 18, 20, 23, 24, 27};
  for (int r : rows) {
    const std::string text = "Text " + std::to_string(r);
    for (size_t i = 0; i < text.size(); ++i)
      s.textMarks[static_cast<size_t>((r - 1) * Screen::kCols + 40 + static_cast<int>(i))] = {
          static_cast<uint8_t>(text[i]), 15};
  }
  for (int termRows : {23, 24, 25, 27, 30}) {
    SCOPED_TRACE(termRows);
    FrameWriter w(ColorMode::Truecolor);
    w.SetRows(termRows);
    MiniTerm t(termRows, 80, true);
    t.Feed(Render(w, s));
    int last = 0;
    for (int r : rows) {
      const std::string text = "Text " + std::to_string(r);
      int at = 0;
      for (int tr = 1; tr <= termRows; ++tr) {
        if (t.RowText(tr).find(text + " ") != std::string::npos) at = tr;
      }
      ASSERT_GT(at, last) << text << ": shown whole, below the text before it";
      EXPECT_LE(std::abs(at - ((r - 1) * termRows / 30 + 1)), 3) << text << " near its place";
      if (termRows == 30) {
        EXPECT_EQ(at, r);
      }
      EXPECT_EQ(w.ScreenRow(at), r) << "a click on it is on its row";
      last = at;
    }
    // The picture: blue above, green below, the boundary half way down.
    EXPECT_EQ(t.at(1, 1).bgRgb, 0x0000AA);
    EXPECT_EQ(t.at(termRows, 1).bgRgb, 0x00AA00);
    int firstGreen = 0;
    for (int tr = termRows; tr >= 1 && t.at(tr, 1).bgRgb == 0x00AA00; --tr) firstGreen = tr;
    EXPECT_NEAR(firstGreen, termRows / 2 + 1, 1);
  }
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

Screen MarkedScreen(const char* mark = "MARKE") {
  Screen s;
  s.Locate(3, 10);
  s.Print(mark);
  return s;
}


// Each CP437 character as a terminal of each charset can show it: Latin-1
// and Latin-9 bytes where they hold it, DEC line drawing for frames and
// blocks there, plain ASCII stand-ins in an ASCII terminal.
TEST(FrameWriterTest, GlyphsInTheTerminalsCharset) {
  const struct {
    uint8_t ch;
    const char* utf8;
    const char* latin1;
    const char* latin9;
    const char* ascii;
  } cases[] = {
      {'A', "A", "A", "A", "A"},
      {0x84, "\xc3\xa4", "\xe4", "\xe4", "a"},          // ä
      {0x99, "\xc3\x96", "\xd6", "\xd6", "O"},          // Ö
      {0xE1, "\xc3\x9f", "\xdf", "\xdf", "s"},          // ß
      {0xAB, "\xc2\xbd", "\xbd", "?", "?"},              // ½: Latin-9 has œ there
      {0xF8, "\xc2\xb0", "\xb0", "\xb0", "o"},          // °
      {0xC4, "\xe2\x94\x80", "\x1b(0q", "\x1b(0q", "-"},  // ─
      {0xCD, "\xe2\x95\x90", "\x1b(0q", "\x1b(0q", "-"},  // ═
      {0xBA, "\xe2\x95\x91", "\x1b(0x", "\x1b(0x", "|"},  // ║
      {0xC9, "\xe2\x95\x94", "\x1b(0l", "\x1b(0l", "+"},  // ╔
      {0xD9, "\xe2\x94\x98", "\x1b(0j", "\x1b(0j", "+"},  // ┘
      {0xB1, "\xe2\x96\x92", "\x1b(0a", "\x1b(0a", "#"},  // ▒
      {0xDB, "\xe2\x96\x88", "\x1b(0a", "\x1b(0a", "#"},  // █
      {0x01, "\xe2\x98\xba", "?", "?", "?"},              // ☺
      {0x1B, "\xe2\x86\x90", "?", "?", "?"},              // an arrow, never a raw Esc
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.ch));
    const std::pair<Charset, const char*> want[] = {
        {Charset::Utf8, c.utf8}, {Charset::Latin1, c.latin1}, {Charset::Latin9, c.latin9}, {Charset::Ascii, c.ascii}};
    for (const auto& [charset, bytes] : want) {
      std::string out;
      int lineDrawing = 0;
      AppendCharsetGlyph(out, c.ch, charset, lineDrawing);
      EXPECT_EQ(out, bytes) << "charset " << int(charset);
    }
  }
  // The line-drawing set is switched on once for a run and off before text.
  std::string out;
  int lineDrawing = 0;
  for (uint8_t ch : std::vector<uint8_t>{0xC9, 0xCD, 0xBB, 'x', 0xBA}) AppendCharsetGlyph(out, ch, Charset::Latin1, lineDrawing);
  EXPECT_EQ(out, "\x1b(0lqk\x1b(Bx\x1b(0x");
}

TEST(FrameWriterTest, CharsetOfTheLocale) {
  const std::pair<const char*, Charset> cases[] = {
      {"UTF-8", Charset::Utf8},           {"utf8", Charset::Utf8},
      {"ISO-8859-1", Charset::Latin1},    {"ISO-8859-15", Charset::Latin9},
      {"ANSI_X3.4-1968", Charset::Ascii}, {"KOI8-R", Charset::Ascii},
  };
  for (const auto& [name, charset] : cases) EXPECT_EQ(CharsetFor(name), charset) << name;
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  const std::pair<const char*, Charset> locales[] = {
      {"C", Charset::Ascii},
      {"C.UTF-8", Charset::Utf8},
      {"de_DE.ISO-8859-1", Charset::Latin1},  // named even where it is not installed
      {"de_DE.ISO-8859-15@euro", Charset::Latin9},
  };
  for (const auto& [name, charset] : locales) {
    setenv("LC_ALL", name, 1);
    EXPECT_EQ(LocaleCharset(), charset) << name;
  }
  setenv("LC_ALL", keep.c_str(), 1);
}

// A Latin-1 terminal: the screen in Latin-1 bytes and DEC line drawing, and
// the terminal shows exactly the screen.
TEST(FrameWriterTest, Latin1TerminalShowsTheScreen) {
  FrameWriter w(ColorMode::Ansi16);
  w.SetCharset(Charset::Latin1);
  Screen s;
  s.Locate(2, 3);
  s.Print("\xc9\xcd\xcd\xbb Gr\x94\xe1" "e");
  const std::string out = Render(w, s);
  EXPECT_NE(out.find("\x1b(0lqqk\x1b(B Gr\xf6\xdf" "e"), std::string::npos);
  for (char ch : out) {
    const auto c = static_cast<uint8_t>(ch);
    EXPECT_FALSE(c >= 0x80 && c < 0xA0) << "a C1 control byte";
  }
}

// With 16 colours the terminal's own light grey is almost white: a white
// text on the chart's light grey is drawn in black instead; where the colours
// stand apart, or with more colours, the text keeps its colour.
TEST(GraphicsFrameTest, TextsLegibleWithSixteenColours) {
  const struct {
    ColorMode mode;
    int palette0;  // as the graphics screen sets it (EGA)
    int fg;
    const char* want;  // the SGR of the text's colour
  } cases[] = {
      {ColorMode::Ansi16, 7, 15, "30"},     // white on light grey: black
      {ColorMode::Ansi16, 7, 14, "30"},     // yellow on light grey: black
      {ColorMode::Ansi16, 7, 1, "34"},      // blue on light grey stays
      {ColorMode::Ansi16, 1, 15, "97"},     // white on blue stays
      {ColorMode::Ansi16, 0, 15, "97"},
      {ColorMode::Palette256, 7, 15, "38;5;231"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.mode)) + " " + std::to_string(c.palette0) + " " + std::to_string(c.fg));
    Screen g;
    g.mode = Screen::Mode::Graphics;
    g.palette0 = static_cast<uint8_t>(c.palette0);
    g.textMarks[5] = Screen::TextMark{'T', static_cast<uint8_t>(c.fg)};
    FrameWriter w(c.mode);
    const std::string out = Render(w, g);
    const size_t at = out.find('T');
    ASSERT_NE(at, std::string::npos);
    const size_t sgr = out.rfind("\x1b[", at);
    const std::string seq = out.substr(sgr, at - sgr);
    EXPECT_NE(seq.find(std::string(c.want)), std::string::npos) << seq;
  }
}

// An echo in a field: the character, the cursor where the terminal leaves it;
// no hiding and showing of the cursor. Changes elsewhere still hide it.
TEST(FrameWriterTest, EchoCostsTheCharacterOnly) {
  FrameWriter w(ColorMode::Truecolor);
  MiniTerm t;
  Screen s;
  s.color = 0x1F;
  s.Locate(10, 20);
  s.Print("          ");
  s.Locate(10, 20);
  s.cursorVisible = true;
  t.Feed(Render(w, s));
  const struct {
    const char* name;
    std::function<void()> change;
    size_t maxBytes;
    bool hides;
  } steps[] = {
      {"type 5", [&] { s.Print("5"); }, 40, false},  // the field's colour, once
      {"type 4", [&] { s.Print("4"); }, 1, false},
      {"type ,", [&] { s.Print(","); }, 1, false},
      {"backspace", [&] { s.Locate(10, 22); s.Print(" "); s.Locate(10, 22); }, 3, false},
      {"type 7", [&] { s.Print("7"); }, 1, false},
      {"cursor back", [&] { s.Locate(10, 20); }, 4, false},
      {"elsewhere", [&] { s.Locate(3, 3); s.Print("x"); s.Locate(10, 22); }, 40, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    const std::string out = Render(w, s);
    t.Feed(out);
    ExpectShows(t, s, step.name);
    EXPECT_LE(out.size(), step.maxBytes) << ::testing::PrintToString(out);
    EXPECT_EQ(out.find("\x1b[?25l") != std::string::npos, step.hides) << ::testing::PrintToString(out);
  }
}

// ===== The probe's replies ===============================================

// What a terminal answers, fed to the input parser in one piece and split at
// every point: the picture mode, the cell size, and the keys typed meanwhile.
TEST(ProbeTest, RepliesDecideThePictureMode) {
  const struct {
    const char* name;
    std::string bytes;
    PictureMode mode;
    std::vector<Event> keys;
    int cellWidth = 0;
    int cellHeight = 0;
  } cases[] = {
      {"kitty OK, then DA1", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", PictureMode::Kitty, {}},
      {"kitty with sixel too", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c", PictureMode::Kitty, {}},
      {"DA1 with 4", "\x1b[?62;4;22c", PictureMode::Sixel, {}},
      {"DA1 with 4 last", "\x1b[?64;1;2;6;9;15;18;21;22;4c", PictureMode::Sixel, {}},
      {"DA1 without 4", "\x1b[?62;22c", PictureMode::Cells, {}},
      {"DA1 with 14 and 44 only", "\x1b[?64;14;44c", PictureMode::Cells, {}},
      {"linux console", "\x1b[?6c", PictureMode::Cells, {}},
      {"kitty refuses", "\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;4c", PictureMode::Sixel, {}},
      {"another picture's OK", "\x1b_Gi=7;OK\x1b\\\x1b[?62c", PictureMode::Cells, {}},
      {"kitty OK only after DA1", "\x1b[?62c\x1b_Gi=31;OK\x1b\\", PictureMode::Cells, {}},
      {"no reply", "", PictureMode::Cells, {}},
      {"cell size", "\x1b[6;20;10t\x1b[?62;4c", PictureMode::Sixel, {}, 10, 20},
      {"keys around the replies", "a\x1b_Gi=31;OK\x1b\\b\x1b[6;16;8t\x1b[Ac\x1b[?62;4cd", PictureMode::Kitty,
       {C('a'), C('b'), K(kKeyUp), C('c'), C('d')}, 8, 16},
  };
  for (const auto& c : cases) {
    for (size_t k = 0; k <= c.bytes.size(); ++k) {
      SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(k));
      InputParser p;
      p.Feed(c.bytes.substr(0, k));
      p.Feed(c.bytes.substr(k));
      p.Elapsed(InputParser::kEscTimeoutMs);
      EXPECT_EQ(PictureModeFor(p.replies()), c.mode);
      EXPECT_EQ(p.replies().da1, !c.bytes.empty());
      EXPECT_EQ(p.replies().cellWidth, c.cellWidth);
      EXPECT_EQ(p.replies().cellHeight, c.cellHeight);
      EXPECT_EQ(Drain(p).events, c.keys);
    }
  }
}

// ===== Pictures: kitty and sixel =========================================

constexpr uint32_t kPalette0Rgb = 0xAAAA55;  // EGA value 14

// A graphics screen with boxes that do not line up with the cells, thin
// lines, noise and texts (control bytes among them).
Screen GraphicsScreen() {
  Screen s;
  s.mode = Screen::Mode::Graphics;
  s.palette0 = 14;
  auto fill = [&](int x1, int y1, int x2, int y2, int c) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) s.pixels[static_cast<size_t>(y * Screen::kWidth + x)] = static_cast<uint8_t>(c);
    }
  };
  for (int i = 0; i < 15; ++i) fill(20 + 40 * i, 100 + 9 * i, 47 + 40 * i, 420, 15 - i);
  fill(0, 430, 639, 432, 4);    // a thin line across
  fill(5, 0, 5, 479, 2);        // a one-pixel line down
  fill(320, 40, 327, 47, 12);   // exactly the lower half of cell (3, 41)
  std::mt19937 rng(7);
  for (int y = 440; y < 470; ++y) {
    for (int x = 400; x < 640; ++x) s.pixels[static_cast<size_t>(y * Screen::kWidth + x)] = static_cast<uint8_t>(rng() % 16);
  }
  auto text = [&](int row, int col, std::string_view cp437, int fg) {
    for (size_t i = 0; i < cp437.size(); ++i) {
      s.textMarks[static_cast<size_t>((row - 1) * Screen::kCols + col - 1 + static_cast<int>(i))] =
          Screen::TextMark{static_cast<uint8_t>(cp437[i]), static_cast<uint8_t>(fg)};
    }
  };
  text(2, 5, "Notenverteilung \x84\x94\x81", 15);
  text(29, 70, "\x1b\x07\x0d\x9b\xff", 14);
  text(30, 1, "Ende", 1);
  return s;
}

uint32_t ColourOf(int index) { return index == 0 ? kPalette0Rgb : kVgaRgb[index & 15]; }

// The terminal shows the graphics screen in cells: every text mark as its
// glyph in its colour on colour 0, every other cell the dominant colours of
// its two halves (a blank where they are the same).
void ExpectShowsCells(const MiniTerm& t, const Screen& s, const std::string& where) {
  for (int r = 1; r <= Screen::kGraphicsRows; ++r) {
    for (int c = 1; c <= Screen::kCols; ++c) {
      const Screen::TextMark mark = s.textMarks[static_cast<size_t>((r - 1) * Screen::kCols + c - 1)];
      const MiniTerm::Cell& got = t.at(r, c);
      std::string what = where + ": cell " + std::to_string(r) + ";" + std::to_string(c);
      if (mark.ch != 0) {
        ASSERT_EQ(got.ch, Cp437ToUnicode(mark.ch)) << what;
        ASSERT_EQ(got.fgRgb, ColourOf(mark.fg)) << what;
        ASSERT_EQ(got.bgRgb, kPalette0Rgb) << what;
        continue;
      }
      int dominant[2];
      for (int half = 0; half < 2; ++half) {
        int count[16] = {};
        for (int y = 0; y < 8; ++y) {
          for (int x = 0; x < 8; ++x) {
            ++count[s.pixels[static_cast<size_t>(((r - 1) * 16 + half * 8 + y) * Screen::kWidth + (c - 1) * 8 + x)]];
          }
        }
        dominant[half] = static_cast<int>(std::max_element(count, count + 16) - count);
      }
      ASSERT_EQ(got.bgRgb, ColourOf(dominant[1])) << what;
      if (dominant[0] == dominant[1]) {
        ASSERT_EQ(got.ch, U' ') << what;
      } else {
        ASSERT_EQ(got.ch, U'\u2580') << what;
        ASSERT_EQ(got.fgRgb, ColourOf(dominant[0])) << what;
      }
    }
  }
  EXPECT_FALSE(t.cursorVisible) << where;
}

TEST(PictureTest, Base64) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
  };
  for (const auto& [plain, coded] : cases) EXPECT_EQ(Base64(plain), coded) << plain;
}

std::string Unbase64(std::string_view coded) {
  std::string out;
  uint32_t v = 0;
  int bits = 0;
  for (char ch : coded) {
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (ch == '=') break;
    const char* at = std::strchr(alphabet, ch);
    if (!at || ch == 0) {
      ADD_FAILURE() << "no base64 character: " << int(ch);
      return out;
    }
    v = v << 6 | static_cast<uint32_t>(at - alphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

// The kitty commands of a picture: every chunk at most 4096 bytes of base64,
// m=1 on all but the last, the command keys on the first, and the pieces
// together a PNG of 640 x 480.
TEST(PictureTest, KittyChunks) {
  Screen noisy = GraphicsScreen();
  std::mt19937 rng(3);
  for (size_t i = 0; i < noisy.pixels.size() / 3; ++i) noisy.pixels[i] = static_cast<uint8_t>(rng() % 16);
  Screen plain;
  plain.mode = Screen::Mode::Graphics;

  for (const Screen* s : {&noisy, &plain}) {
    const std::string out = KittyPicture(*s);
    std::string data;
    std::vector<std::string> controls;
    for (size_t pos = 0; pos < out.size();) {
      ASSERT_EQ(out.compare(pos, 3, "\x1b_G"), 0) << "a command at " << pos;
      const size_t semi = out.find(';', pos);
      const size_t end = out.find("\x1b\\", pos);
      ASSERT_NE(end, std::string::npos);
      ASSERT_LT(semi, end);
      controls.push_back(out.substr(pos + 3, semi - pos - 3));
      const std::string chunk = out.substr(semi + 1, end - semi - 1);
      EXPECT_LE(chunk.size(), kKittyChunk);
      EXPECT_GT(chunk.size(), 0u);
      if (end + 2 < out.size()) {
        EXPECT_EQ(chunk.size(), kKittyChunk) << "only the last chunk is short";
      }
      data += chunk;
      pos = end + 2;
    }
    ASSERT_FALSE(controls.empty());
    for (size_t i = 0; i < controls.size(); ++i) {
      const std::string more = i + 1 < controls.size() ? "m=1" : "m=0";
      EXPECT_EQ(controls[i], i == 0 ? "a=T,f=100,c=80,r=25,C=1,q=2," + more : more) << "chunk " << i;
    }
    const std::string png = Unbase64(data);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8)) << "640 x 480";
    if (s == &noisy) {
      EXPECT_GT(controls.size(), 2u);
    }
  }
}

// A small sixel decoder: the colour registers it defines (in percent) and
// the register of every pixel (-1 where nothing was drawn).
struct SixelImage {
  int width = 0;
  int height = 0;
  std::map<int, std::array<int, 3>> colours;
  std::vector<int> pixels;
  int bands = 0;
};

SixelImage DecodeSixel(const std::string& six) {
  SixelImage img;
  EXPECT_EQ(six.rfind("\x1bPq", 0), 0u) << "starts with ESC P q";
  EXPECT_TRUE(EndsWith(six, "\x1b\\")) << "ends with ESC \\";
  size_t i = 3;
  auto number = [&] {
    int v = 0;
    while (i < six.size() && std::isdigit(static_cast<unsigned char>(six[i]))) v = v * 10 + (six[i++] - '0');
    return v;
  };
  EXPECT_EQ(six[i], '"') << "raster attributes first";
  ++i;
  const int pan = number();
  ++i;
  const int pad = number();
  ++i;
  img.width = number();
  ++i;
  img.height = number();
  EXPECT_EQ(pan, 1);
  EXPECT_EQ(pad, 1);
  img.pixels.assign(static_cast<size_t>(img.width * img.height), -1);
  int colour = 0, x = 0, band = 0;
  img.bands = 1;
  while (i < six.size() - 2) {
    const char ch = six[i];
    if (ch == '#') {
      ++i;
      colour = number();
      if (six[i] == ';') {
        ++i;
        EXPECT_EQ(number(), 2) << "RGB colours";
        std::array<int, 3> rgb{};
        for (int& v : rgb) {
          ++i;
          v = number();
        }
        img.colours[colour] = rgb;
      }
    } else if (ch == '$') {
      x = 0;
      ++i;
    } else if (ch == '-') {
      x = 0;
      ++band;
      ++img.bands;
      ++i;
    } else {
      int repeat = 1;
      if (ch == '!') {
        ++i;
        repeat = number();
      }
      const int bits = six[i] - '?';
      if (bits < 0 || bits > 63) {
        ADD_FAILURE() << "no sixel character at " << i;
        return img;
      }
      ++i;
      for (int n = 0; n < repeat; ++n, ++x) {
        for (int k = 0; k < 6; ++k) {
          const int y = band * 6 + k;
          if (!(bits & (1 << k))) continue;
          if (x >= img.width || y >= img.height) {
            ADD_FAILURE() << "pixel outside the picture: " << x << "," << y;
            return img;
          }
          img.pixels[static_cast<size_t>(y * img.width + x)] = colour;
        }
      }
    }
  }
  return img;
}

// The sixel picture, decoded, is the screen scaled by nearest neighbour, in
// the 16 colours of the palette, in as many bands as the height needs.
TEST(PictureTest, SixelIsTheScaledScreen) {
  const Screen s = GraphicsScreen();
  for (auto [w, h] : {std::pair{640, 400}, std::pair{800, 500}, std::pair{640, 480}, std::pair{7, 5}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const std::string six = SixelPicture(s, w, h);
    const SixelImage img = DecodeSixel(six);
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    EXPECT_EQ(img.bands, (h + 5) / 6);
    ASSERT_EQ(img.colours.size(), 16u);
    for (auto& [reg, pct] : img.colours) {
      const uint32_t rgb = ColourOf(reg);
      const std::array<int, 3> want = {static_cast<int>(std::lround((rgb >> 16) * 100 / 255.0)),
                                       static_cast<int>(std::lround(((rgb >> 8) & 0xFF) * 100 / 255.0)),
                                       static_cast<int>(std::lround((rgb & 0xFF) * 100 / 255.0))};
      EXPECT_EQ(pct, want) << "register " << reg;
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int want = s.pixels[static_cast<size_t>((y * Screen::kHeight / h) * Screen::kWidth + x * Screen::kWidth / w)];
        ASSERT_EQ(img.pixels[static_cast<size_t>(y * w + x)], want) << "pixel " << x << "," << y;
      }
    }
  }
  EXPECT_LT(SixelPicture(s, 640, 400).size(), 60u * 1024) << "run lengths keep it small";
}

// ===== Graphics screens in the frame writer ==============================

TEST(GraphicsFrameTest, CellsShowThePictureAndTheTexts) {
  FrameWriter w(ColorMode::Truecolor);
  EXPECT_EQ(w.RowsNeeded(GraphicsScreen()), 30);
  MiniTerm t(Screen::kGraphicsRows, Screen::kCols, true);
  Screen s = GraphicsScreen();
  const std::string full = Render(w, s);
  t.Feed(full);
  ExpectShowsCells(t, s, "full");
  EXPECT_NE(full.find("\xe2\x86\x90"), std::string::npos) << "0x1B of a text as the arrow";
  EXPECT_LT(full.size(), 48u * 1024);

  // Small changes write only the cells they touch.
  s.pixels[static_cast<size_t>(200 * Screen::kWidth + 600)] = 9;  // one pixel: no dominant colour changes
  EXPECT_EQ(Render(w, s), "");
  for (int y = 160; y < 168; ++y) {
    for (int x = 600; x < 608; ++x) s.pixels[static_cast<size_t>(y * Screen::kWidth + x)] = 9;
  }
  s.textMarks[static_cast<size_t>(4 * Screen::kCols + 9)] = {'X', 12};
  const std::string change = Render(w, s);
  t.Feed(change);
  ExpectShowsCells(t, s, "changed");
  EXPECT_LT(change.size(), 120u);
  EXPECT_EQ(change.find("\x1b[2J"), std::string::npos);

  // Colour 0 follows the palette setting.
  s.palette0 = 1;  // EGA 1: blue 0000AA
  const std::string recoloured = Render(w, s);
  EXPECT_NE(recoloured.find("48;2;0;0;170"), std::string::npos);
}

// Colour 0 of a graphics screen is any of the 64 EGA colours: in 256 and 16
// colours it becomes the nearest the terminal has.
TEST(GraphicsFrameTest, ColourZeroInEveryMode) {
  const struct {
    ColorMode mode;
    int ega;
    const char* sgr;
  } cases[] = {
      {ColorMode::Truecolor, 14, "48;2;170;170;85"},
      {ColorMode::Palette256, 14, "48;5;143"},  // AFAF5F
      {ColorMode::Ansi16, 14, "47"},            // light grey AAAAAA is nearest
      {ColorMode::Palette256, 1, "48;5;19"},    // a VGA colour: the usual entry
      {ColorMode::Ansi16, 1, "44"},
      {ColorMode::Ansi16, 63, "107"},           // white
  };
  for (const auto& c : cases) {
    FrameWriter w(c.mode);
    Screen s;
    s.mode = Screen::Mode::Graphics;
    s.palette0 = c.ega;
    const std::string out = Render(w, s);
    EXPECT_NE(out.find(std::string("\x1b[0;") + c.sgr + "m"), std::string::npos) << "EGA " << c.ega << " mode "
                                                                                    << static_cast<int>(c.mode);
  }
}

// Text -> graphics -> text for each picture mode: the picture at the top-left
// cell, sent again only when it changed, and deleted (kitty) or cleared
// (sixel) by the full repaint of the text screen.
TEST(GraphicsFrameTest, SwitchingModes) {
  for (PictureMode mode : {PictureMode::Kitty, PictureMode::Sixel, PictureMode::Cells}) {
    SCOPED_TRACE(static_cast<int>(mode));
    FrameWriter w(ColorMode::Truecolor, mode);
    Screen text = MarkedScreen("TEXT");
    Render(w, text);
    Screen g = GraphicsScreen();
    const std::string pic = Render(w, g);
    EXPECT_EQ(w.RowsNeeded(g), mode == PictureMode::Cells ? 30 : 25);
    const std::string start = mode == PictureMode::Kitty ? "\x1b[H\x1b_Ga=T,f=100,c=80,r=25,C=1,q=2,m=1;"
                            : mode == PictureMode::Sixel ? "\x1b[H\x1bPq\"1;1;640;400#0;2;67;67;33"
                                                         : "\xe2\x96\x80";
    EXPECT_NE(pic.find(start), std::string::npos);
    EXPECT_NE(pic.find("\x1b[2J"), std::string::npos) << "the text is cleared";
    EXPECT_EQ(pic.find("TEXT"), std::string::npos);
    EXPECT_EQ(Render(w, g), "") << "unchanged: nothing sent";

    g.pixels[1000] = 3;
    const std::string again = Render(w, g);
    if (mode == PictureMode::Kitty) {
      EXPECT_EQ(again.rfind(std::string(kKittyDelete) + "\x1b[H\x1b_Ga=T", 0), 0u) << "the old picture deleted first";
    } else if (mode == PictureMode::Sixel) {
      EXPECT_EQ(again.rfind("\x1b[H\x1bPq", 0), 0u);
    } else {
      EXPECT_LT(again.size(), 60u);
    }

    const std::string back = Render(w, text);
    EXPECT_EQ(back.find(kKittyDelete) == 0, mode == PictureMode::Kitty) << "the picture deleted first";
    EXPECT_NE(back.find("\x1b[2J"), std::string::npos);
    MiniTerm t;
    t.Feed("\x1b[?25l");  // as the graphics screen left it
    t.Feed(back.substr(mode == PictureMode::Kitty ? kKittyDelete.size() : 0));
    ExpectShows(t, text, "text again");
  }
}

// ===== The device on a pseudo-terminal ===================================

const std::string kSetupStart = "\x1b[?1049h";
// Meta back, mouse off, colours reset, the screen cleared (where there is no
// alternate screen the picture would stay), then auto-wrap, the cursor and
// the main screen back.
const std::string kRestore =
    "\x1b[?1036l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[2J\x1b[H\x1b[?7h\x1b[?25h\x1b[?1049l";

// A pseudo-terminal. Unless told otherwise it has the answers to the probe's
// device attributes waiting, one for each of its steps (echo off, so they
// are not shown), as a terminal that answers at once: the device need not
// wait for them.
// A terminal's answer to the primary device attributes, which end each step
// of the probe.
constexpr const char* kDa1 = "\x1b[?62;22c";

// How long a test waits for what the device must write or hand on: a guard
// against a hang, ended as soon as it comes. Generous, as a machine busy
// with other builds may leave a sanitizer build without time for seconds.
constexpr int kGuardMs = 30000;

struct Pty {
  Pty(int rows = 25, int cols = 80, bool answersProbe = true) {
    // The device reads whether it runs in a multiplexer: here it does not,
    // wherever the tests run.
    unsetenv("TMUX");
    unsetenv("STY");
    if (const char* term = std::getenv("TERM"); term && (std::string_view(term).starts_with("screen") ||
                                                         std::string_view(term).starts_with("tmux")))
      setenv("TERM", "xterm-256color", 1);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) ADD_FAILURE() << "openpty: " << std::strerror(errno);
    tcgetattr(slave, &original);
    if (answersProbe) {
      original.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      tcsetattr(slave, TCSANOW, &original);
      Type(std::string(kDa1) + kDa1);
    }
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void Resize(int rows, int cols) const {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master, TIOCSWINSZ, &ws);
  }
  void Type(std::string_view bytes) const { ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  // Reads what the program wrote until `until` has appeared (after `from`)
  // or kGuardMs passed. The wait is a guard against a hang, not a delay.
  bool ReadUntil(std::string_view until, size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (output.find(until, from) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;
      output.append(buf, static_cast<size_t>(n));
    }
    return true;
  }
  bool ReadBytes(size_t total) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (output.size() < total && std::chrono::steady_clock::now() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;
      output.append(buf, static_cast<size_t>(n));
    }
    return output.size() == total;
  }

  int master = -1;
  int slave = -1;
  termios original{};
  std::string output;
};

void ExpectSameTermios(const termios& a, const termios& b) {
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_oflag, b.c_oflag);
  EXPECT_EQ(a.c_cflag, b.c_cflag);
  EXPECT_EQ(a.c_lflag, b.c_lflag);
  EXPECT_EQ(0, std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc));
  EXPECT_EQ(cfgetispeed(&a), cfgetispeed(&b));
  EXPECT_EQ(cfgetospeed(&a), cfgetospeed(&b));
}

termios Current(int fd) {
  termios t{};
  tcgetattr(fd, &t);
  return t;
}

TEST(TerminalDeviceTest, OpenSetsRawModeAndCloseRestoresAll) {
  Pty pty;
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  const termios raw = Current(pty.slave);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);

  d.Present(MarkedScreen());
  d.Close();
  ExpectSameTermios(Current(pty.slave), pty.original);
  ASSERT_TRUE(pty.ReadBytes(d.bytesWritten())) << "bytesWritten counts every byte";

  const std::string& out = pty.output;
  EXPECT_EQ(out.rfind(kSetupStart, 0), 0u) << "the alternate screen first";
  for (const char* mode :
       {"\x1b[?25l", "\x1b[?7l", "\x1b[?1000h", "\x1b[?1002h", "\x1b[?1006h", "\x1b[?1036h", "\x1b[2J"}) {
    EXPECT_NE(out.find(mode), std::string::npos) << &mode[1];
  }
  EXPECT_NE(out.find("MARKE"), std::string::npos);
  EXPECT_TRUE(EndsWith(out, kRestore));

  const uint64_t written = d.bytesWritten();
  d.Close();
  EXPECT_EQ(d.bytesWritten(), written) << "a second Close writes nothing";
  ExpectSameTermios(Current(pty.slave), pty.original);
}

TEST(TerminalDeviceTest, DestructorRestoresWhenAnExceptionLeaves) {
  Pty pty;
  try {
    TerminalDevice d(pty.slave, pty.slave);
    d.Open();
    d.Pause(0);  // the probe's answers taken
    d.Present(MarkedScreen());
    throw std::runtime_error("boom");
  } catch (const std::runtime_error&) {
  }
  ExpectSameTermios(Current(pty.slave), pty.original);
  ASSERT_TRUE(pty.ReadUntil(kRestore));
  EXPECT_TRUE(EndsWith(pty.output, kRestore));
}

TEST(TerminalDeviceTest, OnlyOneOpenDevice) {
  Pty a, b;
  TerminalDevice da(a.slave, a.slave);
  TerminalDevice db(b.slave, b.slave);
  da.Open();
  EXPECT_THROW(db.Open(), std::logic_error);
  da.Close();
  db.Open();
  EXPECT_TRUE(db.isOpen());
  db.Close();
  ExpectSameTermios(Current(a.slave), a.original);
  ExpectSameTermios(Current(b.slave), b.original);
}

// A signal that ends the program: the child restores the terminal, then dies
// of the very signal.
TEST(TerminalDeviceTest, EndingSignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(strsignal(sig));
    Pty pty;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      TerminalDevice d(pty.slave, pty.slave);
      d.Open();
      d.Pause(0);  // the probe's answers taken
      d.Present(MarkedScreen());
      raise(sig);
      _exit(99);
    }
    int status = zeva::testing::WaitForChild(pid, "the device in a child");
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    ExpectSameTermios(Current(pty.slave), pty.original);
    ASSERT_TRUE(pty.ReadUntil(kRestore));
    EXPECT_LT(pty.output.find("MARKE"), pty.output.find(kRestore));
  }
}

// Ctrl-Z from the shell: restore and stop; on continue set up and repaint.
TEST(TerminalDeviceTest, StopAndContinue) {
  Pty pty;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setpgid(0, 0);  // a group of its own that may stop
    TerminalDevice d(pty.slave, pty.slave);
    d.Open();
    d.Pause(0);  // the probe's answers taken
    d.Present(MarkedScreen());
    raise(SIGTSTP);
    int code = 1;
    try {
      code = d.WaitEvent() == Event::Key(KeyOfChar('q')) ? 0 : 2;
    } catch (...) {
      code = 3;
    }
    d.Close();
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
  ASSERT_TRUE(pty.ReadUntil(kRestore));
  ExpectSameTermios(Current(pty.slave), pty.original);

  const size_t stoppedAt = pty.output.size();
  kill(pid, SIGCONT);
  EXPECT_TRUE(pty.ReadUntil(kSetupStart, stoppedAt)) << "set up again";
  EXPECT_TRUE(pty.ReadUntil("MARKE", stoppedAt)) << "repainted";
  EXPECT_EQ(Current(pty.slave).c_lflag & ICANON, 0u) << "raw again";
  pty.Type("q");
  status = zeva::testing::WaitForChild(pid, "the device in a child");
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectSameTermios(Current(pty.slave), pty.original);
}

TEST(TerminalDeviceTest, KeysAndMouseFromTheTerminal) {
  Pty pty(30, 100);  // larger than the screen
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  pty.Type("a\x1b[A\xc3\xa4\x1b[<0;90;5M\x1b[<0;10;5M\x1b[<32;95;28M\x1b[<0;95;28m\x1b[21~");
  const std::vector<Event> want = {C('a'),           K(kKeyUp),          K(0x2884), Event::Down(5, 10),
                                   Event::Drag(25, 80), Event::Up(25, 80), K(kKeyF10)};
  for (const Event& e : want) EXPECT_EQ(d.WaitEvent(), e);
  EXPECT_FALSE(d.tooSmall());
}

TEST(TerminalDeviceTest, RefusedCharacterBeeps) {
  Pty pty;
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  const uint64_t before = d.bytesWritten();
  pty.Type("\xe2\x82\xac" "b");
  EXPECT_EQ(d.WaitEvent(), C('b'));
  EXPECT_EQ(d.bytesWritten(), before + 1);
  ASSERT_TRUE(pty.ReadUntil("\a"));
  d.Beep();
  EXPECT_EQ(d.bytesWritten(), before + 2);
}

// Shrinking shows the message and drops input; growing repaints the screen
// and input counts again.
TEST(TerminalDeviceTest, SmallTerminalShowsMessageAndDropsInput) {
  Pty pty;
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  d.Present(MarkedScreen());
  ASSERT_TRUE(pty.ReadUntil("MARKE"));

  pty.Resize(20, 70);
  kill(getpid(), SIGWINCH);
  pty.Type("x");

  std::string helperError;
  size_t messageAt = std::string::npos;
  size_t repaintAt = std::string::npos;
  std::thread helper([&] {
    const size_t from = pty.output.size();
    if (!pty.ReadUntil("vergr\xc3\xb6\xc3\x9f" "ern", from)) {
      helperError = "no message";
    } else {
      messageAt = pty.output.find("vergr", from);
      pty.Resize(25, 80);
      kill(getpid(), SIGWINCH);
      if (!pty.ReadUntil("MARKE", messageAt)) {
        helperError = "no repaint";
      } else {
        repaintAt = pty.output.find("MARKE", messageAt);
        pty.Type("y");
        return;
      }
    }
    close(pty.master);  // end the wait: WaitEvent throws
    pty.master = -1;
  });
  Event e{};
  try {
    e = d.WaitEvent();
  } catch (const TerminalClosed&) {
  }
  helper.join();
  ASSERT_EQ(helperError, "");
  EXPECT_EQ(e, C('y')) << "the x typed while too small is dropped";
  EXPECT_NE(messageAt, std::string::npos);
  EXPECT_NE(repaintAt, std::string::npos);
  EXPECT_FALSE(d.tooSmall());
}

TEST(TerminalDeviceTest, PresentWhileTooSmallWaitsForTheResize) {
  Pty pty(22, 80);
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  EXPECT_TRUE(d.tooSmall());
  ASSERT_TRUE(pty.ReadUntil("vergr\xc3\xb6\xc3\x9f" "ern")) << "the message from the start";
  const uint64_t before = d.bytesWritten();
  d.Present(MarkedScreen());
  EXPECT_EQ(d.bytesWritten(), before) << "nothing drawn over the message";
  pty.Resize(40, 120);
  kill(getpid(), SIGWINCH);
  d.Present(MarkedScreen("NEU"));
  EXPECT_FALSE(d.tooSmall());
  ASSERT_TRUE(pty.ReadUntil("NEU"));
}

// The device's room is the terminal's size; a resize comes as an event only
// while a screen follows the room.
TEST(TerminalDeviceTest, ResizeReachesAScreenThatFollowsTheRoom) {
  Pty pty(40, 120);
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  EXPECT_EQ(d.CurrentRoom(), (Room{40, 120}));
  d.Present(MarkedScreen());
  pty.Resize(30, 100);
  kill(getpid(), SIGWINCH);
  pty.Type("a");
  EXPECT_EQ(d.WaitEvent(), C('a')) << "no screen follows the room: no resize";
  EXPECT_EQ(d.CurrentRoom(), (Room{30, 100}));
  d.FollowRoom(true);
  pty.Resize(50, 160);
  kill(getpid(), SIGWINCH);
  pty.Type("b");
  EXPECT_EQ(d.WaitEvent(), Event::Resize(50, 160));
  EXPECT_EQ(d.WaitEvent(), C('b'));
  // A click in the larger screen's columns hits its cell.
  Screen s;
  s.Resize(50, 160);
  s.Locate(45, 150);
  s.Print("HIER");
  // The whole larger screen is more than the pseudo-terminal holds unread.
  std::thread reader([&] { EXPECT_TRUE(pty.ReadUntil("HIER")); });
  d.Present(s);
  reader.join();
  pty.Type("\x1b[<0;151;45M");
  EXPECT_EQ(d.WaitEvent(), Event::Down(45, 151));
  d.FollowRoom(false);
}

TEST(TerminalDeviceTest, EndOfInputThrows) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalDevice d(fds[0], fds[1]);
  ASSERT_EQ(write(fds[1], "k", 1), 1);
  EXPECT_EQ(d.WaitEvent(), C('k'));
  close(fds[1]);
  EXPECT_THROW(d.WaitEvent(), TerminalClosed);
  close(fds[0]);
}

// ===== Graphics screens on the device ====================================

const std::string kRestoreStart = "\x1b[?1036l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m";
const std::string kRestoreEnd = "\x1b[2J\x1b[H\x1b[?7h\x1b[?25h\x1b[?1049l";

// Runs fn while a helper thread reads everything the device writes, so a
// large frame never fills the pseudo-terminal; returns once all is read.
void WhileReading(Pty& pty, const TerminalDevice& d, const std::function<void()>& fn) {
  std::atomic<bool> done{false};
  std::atomic<uint64_t> total{0};
  std::thread reader([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(done && pty.output.size() >= total) && std::chrono::steady_clock::now() < deadline) {
      pollfd p{pty.master, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[8192];
      ssize_t n = read(pty.master, buf, sizeof buf);
      if (n <= 0) return;
      pty.output.append(buf, static_cast<size_t>(n));
    }
  });
  fn();
  total = d.bytesWritten();
  done = true;
  reader.join();
  EXPECT_EQ(pty.output.size(), d.bytesWritten());
}

// A terminal that answers the probe: kitty. The key typed before the replies
// is kept, the replies are no keys, the picture goes through kitty graphics
// and is deleted on the way back to text and on Close, after the mouse and
// colours are reset and before the cursor and the main screen come back.
TEST(TerminalGraphicsTest, ProbeAnsweredWithKitty) {
  Pty pty(25, 80, false);
  std::thread term([&] {
    if (!pty.ReadUntil(kProbe)) return;
    pty.Type(std::string("x") + kDa1);
    if (pty.ReadUntil(kGraphicsProbe)) pty.Type("\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c");
  });
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  term.join();
  EXPECT_EQ(d.pictureMode(), PictureMode::Kitty);
  EXPECT_EQ(d.WaitEvent(), C('x'));

  Screen g;
  g.mode = Screen::Mode::Graphics;
  WhileReading(pty, d, [&] {
    d.Present(g);
    d.Present(MarkedScreen());
    d.Close();
  });
  const std::string& out = pty.output;
  const size_t picture = out.find("\x1b_Ga=T,f=100,c=80,r=25,C=1,q=2,m=");
  ASSERT_NE(picture, std::string::npos);
  const size_t deleted = out.find(kKittyDelete, picture);
  ASSERT_NE(deleted, std::string::npos);
  EXPECT_LT(deleted, out.find("MARKE", picture));
  EXPECT_TRUE(EndsWith(out, kRestoreStart + std::string(kKittyDelete) + kRestoreEnd));
  ExpectSameTermios(Current(pty.slave), pty.original);
}

// A terminal that never answers: Open gives up soon, the graphics screen
// goes to cells, and a key typed during the wait is not lost.
TEST(TerminalGraphicsTest, ProbeUnansweredTimesOut) {
  Pty pty(25, 80, false);
  std::thread term([&] {
    if (pty.ReadUntil(kProbe)) pty.Type("k");
  });
  TerminalDevice d(pty.slave, pty.slave);
  const auto start = std::chrono::steady_clock::now();
  d.Open();
  d.Pause(0);  // the probe's answers taken
  const auto took = std::chrono::steady_clock::now() - start;
  term.join();
  EXPECT_GE(took, std::chrono::milliseconds(TerminalDevice::kProbeTimeoutMs));
  EXPECT_LT(took, std::chrono::milliseconds(TerminalDevice::kProbeTimeoutMs + 2000));
  EXPECT_EQ(d.pictureMode(), PictureMode::Cells);
  EXPECT_EQ(d.WaitEvent(), C('k'));
}

// Cells are drawn for 30 rows: a 25-row terminal is asked for them while
// the chart is shown and given its 25 back after; meanwhile the chart is
// drawn into the 25 rows. A picture mode needs no more rows, and in 24 rows
// its picture covers 24 of them.
TEST(TerminalGraphicsTest, ChartAsksForThirtyRowsAndGivesThemBack) {
  Pty pty(25, 80);
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  Screen g;
  g.mode = Screen::Mode::Graphics;
  g.textMarks[static_cast<size_t>(26 * Screen::kCols + 10)] = {'K', 15};
  size_t from = pty.output.size();
  d.Present(g);
  EXPECT_FALSE(d.tooSmall());
  ASSERT_TRUE(pty.ReadUntil("\x1b[8;30;80t", from)) << "asked for 30 rows";
  ASSERT_TRUE(pty.ReadUntil("K", from)) << "the chart drawn meanwhile";
  from = pty.output.size();
  d.Present(g);
  d.Present(MarkedScreen("WIEDER"));
  ASSERT_TRUE(pty.ReadUntil("WIEDER", from));
  EXPECT_EQ(pty.output.find("\x1b[8;30;80t", from), std::string::npos) << "asked once";
  EXPECT_NE(pty.output.find("\x1b[8;25;80t", from), std::string::npos) << "the rows given back";

  d.SetPictureMode(PictureMode::Sixel);
  from = pty.output.size();
  d.Present(g);
  EXPECT_FALSE(d.tooSmall());
  ASSERT_TRUE(pty.ReadUntil("\x1bPq\"1;1;640;384", from))
      << "8 x 16 pixels a cell when the terminal does not say, over 24 rows";
  EXPECT_EQ(pty.output.find("\x1b[8;", from), std::string::npos) << "a picture needs no more rows";
  pty.Resize(24, 80);
  kill(getpid(), SIGWINCH);
  from = pty.output.size();
  d.Present(MarkedScreen());
  d.Present(g);
  ASSERT_TRUE(pty.ReadUntil("\x1bPq\"1;1;640;368", from)) << "23 rows of 16 pixels in 24 rows";
  d.SetPictureMode(PictureMode::Kitty);
  from = pty.output.size();
  d.Present(MarkedScreen());
  d.Present(g);
  ASSERT_TRUE(pty.ReadUntil("\x1b_Ga=T,f=100,c=80,r=24,", from));
}

// End to end in a pseudo-terminal: the graphics screen in half blocks, in
// truecolour, with the texts as characters and no raw control byte.
TEST(TerminalGraphicsTest, HalfBlocksInAPseudoTerminal) {
  Pty pty(30, 80);
  TerminalDevice d(pty.slave, pty.slave);
  d.SetColorMode(ColorMode::Truecolor);
  const Screen g = GraphicsScreen();
  WhileReading(pty, d, [&] {
    d.Open();
    d.Pause(0);  // the probe's answers taken
    d.Present(g);
  });
  EXPECT_EQ(d.pictureMode(), PictureMode::Cells);
  EXPECT_FALSE(d.tooSmall());
  const size_t probe = pty.output.find(kGraphicsProbe);
  ASSERT_NE(probe, std::string::npos);
  const std::string frame = pty.output.substr(probe + kGraphicsProbe.size());
  EXPECT_NE(frame.find("\xe2\x96\x80"), std::string::npos) << "half blocks";
  EXPECT_NE(frame.find("38;2;"), std::string::npos) << "truecolour";
  EXPECT_NE(frame.find("48;2;"), std::string::npos) << "truecolour";
  EXPECT_NE(frame.find("Notenverteilung \xc3\xa4\xc3\xb6\xc3\xbc"), std::string::npos) << "the text as characters";
  for (size_t i = 0; i < frame.size(); ++i) {
    const auto c = static_cast<uint8_t>(frame[i]);
    ASSERT_FALSE((c < 0x20 && c != 0x1B) || c == 0x7F) << "raw control byte " << int(c) << " at " << i;
  }
  MiniTerm t(Screen::kGraphicsRows, Screen::kCols, true);
  t.Feed(frame);
  ExpectShowsCells(t, g, "terminal");
  d.Close();
}

// A signal that ends the program deletes a kitty picture too, in its place.
TEST(TerminalGraphicsTest, SignalDeletesTheKittyPicture) {
  Pty pty;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TerminalDevice d(pty.slave, pty.slave);
    d.Open();
    d.Pause(0);  // the probe's answers taken
    d.SetPictureMode(PictureMode::Kitty);
    raise(SIGTERM);
    _exit(99);
  }
  int status = zeva::testing::WaitForChild(pid, "the device in a child");
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string restore = kRestoreStart + std::string(kKittyDelete) + kRestoreEnd;
  ASSERT_TRUE(pty.ReadUntil(restore));
  ExpectSameTermios(Current(pty.slave), pty.original);
}


// WaitEvent, or TerminalClosed once ms passed without an event (the master
// is closed then): a device that drops every key cannot hang the test.
std::optional<Event> WaitEventWithin(Pty& pty, TerminalDevice& d, int ms) {
  std::atomic<bool> got{false};
  std::thread guard([&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!got && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!got) {
      close(pty.master);
      pty.master = -1;
    }
  });
  std::optional<Event> e;
  std::exception_ptr error;
  try {
    e = d.WaitEvent();
  } catch (const TerminalClosed&) {
  } catch (...) {
    error = std::current_exception();
  }
  got = true;
  guard.join();
  if (error) std::rethrow_exception(error);
  return e;
}

// A chart in an 80 x 20 terminal: the message names the size now and the
// keys; typing is dropped, but F1 and Esc reach the program.
TEST(TerminalGraphicsTest, TooSmallForTheChartStillTakesF1AndEsc) {
  Pty pty(20, 80);
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  Screen g;
  g.mode = Screen::Mode::Graphics;
  d.Present(g);
  ASSERT_TRUE(d.tooSmall());
  ASSERT_TRUE(pty.ReadUntil("Jetzt: 80 x 20 Zeichen."));
  ASSERT_TRUE(pty.ReadUntil("Esc: zur\xc3\xbc" "ck, F1: Titelbild, q: Beenden")) << pty.output;
  pty.Type("x\x1bOP");
  EXPECT_EQ(WaitEventWithin(pty, d, kGuardMs), K(kKeyF1)) << "the x is dropped, F1 counts";
  pty.Type("y\x1b");
  EXPECT_EQ(WaitEventWithin(pty, d, kGuardMs), K(kKeyEsc));
}

// A text screen in a terminal too small for it: F1 counts, Esc does not
// (nobody sees what it would cancel).
TEST(TerminalDeviceTest, TooSmallForTextTakesF1Only) {
  Pty pty(20, 70);
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  d.Present(MarkedScreen());
  ASSERT_TRUE(pty.ReadUntil("F1: Titelbild"));
  pty.Type("\x1b[27u");  // an Esc that needs no timeout
  pty.Type("\x1b[11~");
  EXPECT_EQ(WaitEventWithin(pty, d, kGuardMs), K(kKeyF1));
}

// The usual 80 x 24 terminal: asked to grow to 25 rows at once; one that is
// large enough, or a multiplexer's pane, is not asked. While it stays at 24
// a click hits the cell shown under the mouse, also when the view shows the
// screen's rows 2 to 25.
TEST(TerminalDeviceTest, TwentyFourRowsAskToGrowAndClicksHitTheirCell) {
  for (const char* sty : {static_cast<const char*>(nullptr), "1234.pts-0.host"}) {
    SCOPED_TRACE(sty ? "in GNU screen" : "plain");
    for (int rows : {24, 25}) {
      SCOPED_TRACE(rows);
      Pty pty(rows, 80);
      if (sty) setenv("STY", sty, 1);
      TerminalDevice d(pty.slave, pty.slave);
      unsetenv("STY");
      d.Open();
      d.Pause(0);  // the probe's answers taken
      d.Present(MarkedScreen());
      ASSERT_TRUE(pty.ReadUntil("MARKE"));
      EXPECT_FALSE(d.tooSmall());
      EXPECT_EQ(pty.output.find("\x1b[8;25;80t") != std::string::npos, rows == 24 && !sty);
    }
  }
  Pty pty(24, 80);
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  Screen s = MarkedScreen();
  d.Present(s);
  pty.Type("\x1b[<0;10;3M");
  EXPECT_EQ(d.WaitEvent(), Event::Down(3, 10)) << "rows 1 to 24: row 3 is row 3";
  s.Locate(25, 62);
  s.Print("Weiter");
  d.Present(s);
  pty.Type("\x1b[<0;63;24M\x1b[<0;10;2M\x1b[<0;10;25M");
  EXPECT_EQ(d.WaitEvent(), Event::Down(25, 63)) << "rows 2 to 25: the button in terminal row 24";
  EXPECT_EQ(d.WaitEvent(), Event::Down(3, 10));
  pty.Type("x");
  EXPECT_EQ(d.WaitEvent(), C('x')) << "a press below the terminal's rows is on nothing";
}

// q in a terminal smaller than 80 x 24 ends the program as the window's
// close button does; a program that asks first gets its question shown in
// the message, and only the answers count.
TEST(TerminalDeviceTest, TooSmallQuitsAndShowsTheQuestion) {
  Pty pty(20, 70);
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  d.Present(MarkedScreen());
  ASSERT_TRUE(pty.ReadUntil("F1: Titelbild, q: Beenden"));
  pty.Type("xq");
  EXPECT_THROW(WaitEventWithin(pty, d, kGuardMs), CloseRequest);
  // The box stands over an open menu: only what is inside its frame is the
  // question.
  Screen asking;
  asking.Locate(7, 6);
  asking.Print("K   \xBA  Der Test ist nicht gespeichert. Trotzdem beenden ? (j/n)  \xBA Z");
  d.Present(asking);
  const size_t from = pty.output.size();
  pty.Type("xj");
  EXPECT_EQ(WaitEventWithin(pty, d, kGuardMs), C('j'));
  ASSERT_TRUE(pty.ReadUntil("Der Test ist nicht gespeichert. Trotzdem beenden ? (j/n)", from));
  // Nothing but blanks between the question and what was beside its box.
  const size_t question = pty.output.find("Der Test", from);
  const size_t before = pty.output.find_last_not_of(' ', question - 1);
  EXPECT_NE(pty.output[before], 'K') << pty.output.substr(from);
  const size_t after = pty.output.find_first_not_of(' ', pty.output.find("(j/n)", from) + 5);
  EXPECT_NE(pty.output[after], 'Z') << pty.output.substr(from);
  ASSERT_TRUE(pty.ReadUntil("F1: Titelbild, q: Beenden", pty.output.find("(j/n)", from)))
      << "the keys again once answered";
  pty.Type("\x03");
  EXPECT_THROW(WaitEventWithin(pty, d, kGuardMs), CloseRequest) << "Ctrl-C as q";
}

// tmux and GNU screen tell what they are in the secondary device attributes,
// also where $TMUX and $STY stayed behind (ssh): the probe then sends
// nothing they would show (the kitty graphics query, the colour query) and
// asks for no size. Another terminal, or one that does not answer that
// question, gets the whole probe.
TEST(TerminalDeviceTest, AMultiplexerThatNamesItselfGetsNoQueryItWouldShow) {
  const struct {
    const char* name;
    const char* secondary;  // the answer to CSI > c
    bool multiplexer;
  } cases[] = {
      {"tmux", "\x1b[>84;0;0c", true},
      {"GNU screen", "\x1b[>83;40900;0c", true},
      {"xterm", "\x1b[>41;379;0c", false},
      {"no answer to it", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty(24, 80, false);
    std::thread term([&] {
      if (!pty.ReadUntil(kProbe)) return;
      pty.Type(std::string(c.secondary) + kDa1);
      if (!c.multiplexer && pty.ReadUntil(kGraphicsProbe)) pty.Type(kDa1);
    });
    TerminalDevice d(pty.slave, pty.slave);
    d.Open();
    d.Pause(0);  // the probe's answers taken
    term.join();
    d.Present(MarkedScreen());
    d.Close();
    ASSERT_TRUE(pty.ReadUntil(kRestoreEnd));
    const std::string& out = pty.output;
    EXPECT_EQ(out.find("\x1b_G") != std::string::npos, !c.multiplexer) << "the kitty graphics query";
    EXPECT_EQ(out.find("\x1bP$q") != std::string::npos, !c.multiplexer) << "the colour query";
    EXPECT_EQ(out.find("\x1b[8;25;80t") != std::string::npos, !c.multiplexer) << "the size request";
    EXPECT_NE(out.find("MARKE"), std::string::npos);
  }
}

// The first screen does not wait for the terminal's answers: this terminal
// answers only once it has shown the screen, and its answers still count
// (its colours, the second step of the probe), with the screen drawn anew
// in them and the key typed meanwhile kept.
TEST(TerminalDeviceTest, TheFirstScreenComesBeforeTheAnswers) {
  const char* savedTerm = std::getenv("TERM");
  const std::string keepTerm = savedTerm ? savedTerm : "";
  setenv("TERM", "xterm", 1);
  unsetenv("COLORTERM");
  Pty pty(25, 80, false);
  std::thread term([&] {
    if (!pty.ReadUntil("MARKE")) return;
    pty.Type(std::string("k") + kDa1);
    if (pty.ReadUntil(kGraphicsProbe)) pty.Type(std::string("\x1bP1$r0;38:5:255;48:2::1:2:3m\x1b\\") + kDa1);
  });
  TerminalDevice d(pty.slave, pty.slave);
  d.Open();
  d.Present(MarkedScreen());
  EXPECT_EQ(d.colorMode(), ColorMode::Ansi16) << "drawn before any answer";
  EXPECT_EQ(d.WaitEvent(), C('k'));
  term.join();
  EXPECT_EQ(d.colorMode(), ColorMode::Truecolor);
  const size_t second = pty.output.find(kGraphicsProbe);
  ASSERT_NE(second, std::string::npos);
  ASSERT_TRUE(pty.ReadUntil("MARKE", second)) << "drawn anew in the terminal's colours";
  EXPECT_NE(pty.output.find("38;2;", second), std::string::npos);
  setenv("TERM", keepTerm.c_str(), 1);
}

// A terminal that answers late (a slow link): the answer still counts.
TEST(TerminalGraphicsTest, ProbeAnsweredLate) {
  Pty pty(25, 80, false);
  std::thread term([&] {
    if (!pty.ReadUntil(kProbe)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    pty.Type(std::string("k") + kDa1);
    if (pty.ReadUntil(kGraphicsProbe)) pty.Type("\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
  });
  TerminalDevice d(pty.slave, pty.slave);
  const auto start = std::chrono::steady_clock::now();
  d.Open();
  d.Pause(0);  // the probe's answers taken
  const auto took = std::chrono::steady_clock::now() - start;
  term.join();
  EXPECT_EQ(d.pictureMode(), PictureMode::Kitty);
  EXPECT_LT(took, std::chrono::milliseconds(TerminalDevice::kProbeTimeoutMs)) << "ended by the answer";
  EXPECT_EQ(d.WaitEvent(), C('k'));
}

// A terminal that tells no size (0 x 0): asked where the cursor ends up after
// moving it as far as it goes; without an answer, 80 x 24.
TEST(TerminalDeviceTest, SizeAskedWhenTheTerminalTellsNone) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answers" : "silent");
    Pty pty(0, 0, false);
    std::thread term([&] {
      if (!pty.ReadUntil(kProbe)) return;
      pty.Type(std::string(answers ? "\x1b[30;100R" : "") + kDa1 + kDa1);
    });
    TerminalDevice d(pty.slave, pty.slave);
    d.Open();
    d.Pause(0);  // the probe's answers taken
    term.join();
    EXPECT_NE(pty.output.find(std::string(kSizeQuery) + std::string(kProbe)), std::string::npos);
    EXPECT_EQ(d.rows(), answers ? 30 : 24);
    EXPECT_EQ(d.cols(), answers ? 100 : 80);
    EXPECT_FALSE(d.tooSmall());
  }
}

// A terminal that answers the kitty keyboard query: the disambiguation is
// pushed after the probe and popped on Close and on an ending signal; the
// Esc key it sends is delivered at once.
TEST(TerminalDeviceTest, KittyKeyboardPushedAndPopped) {
  {
    Pty pty(25, 80, false);
    std::thread term([&] {
      if (pty.ReadUntil(kProbe)) pty.Type(std::string("\x1b[?0u") + kDa1 + kDa1);
    });
    TerminalDevice d(pty.slave, pty.slave);
    d.Open();
    d.Pause(0);  // the probe's answers taken
    term.join();
    EXPECT_TRUE(d.kittyKeys());
    ASSERT_TRUE(pty.ReadUntil(kKittyKeysOn));
    pty.Type("\x1b[27u\x1b[101;3u");
    EXPECT_EQ(d.WaitEvent(), K(kKeyEsc));
    EXPECT_EQ(d.WaitEvent(), K(0x1200));
    d.Close();
    ASSERT_TRUE(pty.ReadUntil(kRestoreEnd));
    EXPECT_TRUE(EndsWith(pty.output, std::string(kKittyKeysOff) + kRestoreEnd));
  }
  Pty pty(25, 80, false);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::thread term([&] {
      if (pty.ReadUntil(kProbe)) pty.Type(std::string("\x1b[?0u") + kDa1 + kDa1);
    });
    TerminalDevice d(pty.slave, pty.slave);
    d.Open();
    d.Pause(0);  // the probe's answers taken
    term.join();
    raise(SIGTERM);
    _exit(99);
  }
  int status = zeva::testing::WaitForChild(pid, "the device in a child");
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(pty.ReadUntil(std::string(kKittyKeysOff) + kRestoreEnd));
}

// What TERM does not say, the terminal's answer to the colour query does.
TEST(TerminalDeviceTest, ColoursFromTheTerminalsAnswer) {
  const struct {
    const char* name;
    const char* answer;
    ColorMode mode;
  } cases[] = {
      {"xterm", "\x1bP1$r0;38:5:255;48:2::1:2:3m\x1b\\", ColorMode::Truecolor},
      {"mlterm", "\x1bP1$r0;38;5;255;48;5;16m\x1b\\", ColorMode::Palette256},
      {"no answer", "", ColorMode::Ansi16},
      {"refused", "\x1bP0$r\x1b\\", ColorMode::Ansi16},
  };
  const char* savedTerm = std::getenv("TERM");
  const std::string keepTerm = savedTerm ? savedTerm : "";
  setenv("TERM", "xterm", 1);
  unsetenv("COLORTERM");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty(25, 80, false);
    std::thread term([&] {
      if (!pty.ReadUntil(kProbe)) return;
      pty.Type(kDa1);
      if (pty.ReadUntil(kGraphicsProbe)) pty.Type(std::string(c.answer) + "\x1b[?64;22c");
    });
    TerminalDevice d(pty.slave, pty.slave);
    EXPECT_EQ(d.colorMode(), ColorMode::Ansi16);
    d.Open();
    d.Pause(0);  // the probe's answers taken
    term.join();
    EXPECT_EQ(d.colorMode(), c.mode);
    EXPECT_FALSE(d.EventWaiting());
  }
  setenv("TERM", keepTerm.c_str(), 1);
}

// A terminal in a Latin-9 locale: frames in DEC line drawing, umlauts in
// their bytes both ways, and the line drawing switched off on the way out.
TEST(TerminalDeviceTest, Latin9LocaleBothWays) {
  setenv("LC_ALL", "de_DE.ISO-8859-15", 1);
  Pty pty;
  TerminalDevice d(pty.slave, pty.slave);
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(d.charset(), Charset::Latin9);
  d.Open();
  d.Pause(0);  // the probe's answers taken
  Screen s;
  s.Locate(2, 2);
  s.Print("\xda\xc4\xbf M\x84rz");
  d.Present(s);
  ASSERT_TRUE(pty.ReadUntil("\x1b(0lqk\x1b(B M\xe4rz"));
  pty.Type("\xfc");
  EXPECT_EQ(d.WaitEvent(), K(0x1A81));
  d.Close();
  ASSERT_TRUE(pty.ReadUntil(kRestoreEnd));
  EXPECT_TRUE(EndsWith(pty.output, std::string(kLineDrawingOff) + kRestoreEnd));
}

}  // namespace
}  // namespace zeva::ui
