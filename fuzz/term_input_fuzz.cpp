// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal input decoder: random bytes fed in random pieces with random
// pauses, in each charset, during the start-up probe and after it, with and
// without a cursor position report awaited (the size report).
//
// Every event it yields is one the program can take: a mouse event at a
// 1-based cell, a key whose character is a typed CP437 character, a control
// character or none (a key known by its scan code), and after a pause past
// the Esc timeout nothing is held back. A size report, where one arrives, is
// a cell; none is taken that was not awaited; after the probe no colour
// answer is taken any more. Typed text (no Esc, no control bytes) gives one
// key or one refusal per character of its charset, the same whether it comes
// whole or byte by byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp437.h"
#include "fuzz_check.h"
#include "term/term_input.h"
#include "ui/keys.h"

using namespace zeva::term;

namespace {

// The most a terminal can report, with the parameters the decoder allows.
constexpr int kMaxCoordinate = 1000000;

void CheckEvent(const Event& e) {
  switch (e.kind) {
    case Event::Kind::Key: {
      FUZZ_CHECK(e.key != 0);
      FUZZ_CHECK(e.row == 0 && e.col == 0);
      const uint8_t ch = KeyChar(e.key);
      if (ch == 0) {
        FUZZ_CHECK(KeyScan(e.key) != 0);
      } else if (ch >= 0x20 && ch != 0x7F) {
        FUZZ_CHECK(e.key == KeyOfChar(ch));  // typed characters carry their own key
      } else {
        FUZZ_CHECK(ch != 0x7F);
      }
      break;
    }
    case Event::Kind::MouseDown:
    case Event::Kind::MouseDrag:
    case Event::Kind::MouseUp:
      FUZZ_CHECK(e.key == 0);
      FUZZ_CHECK(e.row >= 1 && e.row <= kMaxCoordinate);
      FUZZ_CHECK(e.col >= 1 && e.col <= kMaxCoordinate);
      break;
    default:
      FUZZ_CHECK(false);
  }
}

void CheckReplies(const TerminalReplies& r, bool reportAwaited) {
  FUZZ_CHECK((r.cursorRow == 0) == (r.cursorCol == 0));
  FUZZ_CHECK(r.cursorRow >= 0 && r.cursorRow <= kMaxCoordinate);
  FUZZ_CHECK(r.cursorCol >= 0 && r.cursorCol <= kMaxCoordinate);
  if (!reportAwaited) FUZZ_CHECK(r.cursorRow == 0);
  FUZZ_CHECK((r.cellWidth == 0) == (r.cellHeight == 0));
  FUZZ_CHECK(r.cellWidth >= 0 && r.cellWidth <= kMaxCoordinate);
  FUZZ_CHECK(r.cellHeight >= 0 && r.cellHeight <= kMaxCoordinate);
}

void Drain(InputParser& p) {
  while (std::optional<Event> e = p.Next()) CheckEvent(*e);
  FUZZ_CHECK(p.TakeBeeps() >= 0);
}

// The keys typed text gave, and how many characters were refused.
struct Typing {
  std::vector<uint16_t> keys;
  int refused = 0;
  bool operator==(const Typing&) const = default;
};

void Take(InputParser& p, Typing& into) {
  while (std::optional<Event> e = p.Next()) {
    FUZZ_CHECK(e->kind == Event::Kind::Key);
    into.keys.push_back(e->key);
  }
  into.refused += p.TakeBeeps();
}

// What a typed character gives: the key of its CP437 character, or a refusal
// where CP437 has none or only a control code's picture (¶, §, ...).
uint16_t KeyFor(char32_t cp) {
  const std::optional<uint8_t> ch = UnicodeToCp437(cp);
  if (!ch || *ch < 0x20 || *ch == 0x7F) return 0;
  return KeyOfChar(*ch);
}

// ISO 8859-15 where it differs from ISO 8859-1.
char32_t Latin9(uint8_t b) {
  switch (b) {
    case 0xA4: return 0x20AC;
    case 0xA6: return 0x0160;
    case 0xA8: return 0x0161;
    case 0xB4: return 0x017D;
    case 0xB8: return 0x017E;
    case 0xBC: return 0x0152;
    case 0xBD: return 0x0153;
    case 0xBE: return 0x0178;
    default: return b;
  }
}

// The keys typed text gives in a charset; nullopt where the text is not
// one character a byte and not valid UTF-8 either (no reference then).
std::optional<Typing> Expected(std::string_view text, Charset charset) {
  Typing t;
  auto add = [&t](uint16_t k) {
    if (k == 0)
      ++t.refused;
    else
      t.keys.push_back(k);
  };
  if (charset == Charset::Latin1 || charset == Charset::Latin9) {
    for (char c : text) {
      const auto b = static_cast<uint8_t>(c);
      add(KeyFor(charset == Charset::Latin9 ? Latin9(b) : b));
    }
  } else {
    while (!text.empty()) {
      const Utf8Step step = DecodeUtf8(text);
      if (step.length == 0 || step.cp == 0xFFFD) return std::nullopt;
      add(KeyFor(step.cp));
      text.remove_prefix(step.length);
    }
  }
  return t;
}

// Typed text fed byte by byte and whole: the same keys, and where there is a
// reference, the keys it says. A broken character at the end is decided at
// the timeout.
void CheckTyping(std::string_view input, Charset charset) {
  std::string text;
  for (char c : input)
    if (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) text += c;
  InputParser bytewise, whole;
  for (InputParser* p : {&bytewise, &whole}) {
    p->SetCharset(charset);
    p->EndProbe();
  }
  Typing fromBytes, fromWhole;
  for (char c : text) {
    bytewise.Feed(std::string_view(&c, 1));
    Take(bytewise, fromBytes);
  }
  whole.Feed(text);
  Take(whole, fromWhole);
  for (auto [p, typing] : {std::pair{&bytewise, &fromBytes}, std::pair{&whole, &fromWhole}}) {
    p->Elapsed(InputParser::kEscTimeoutMs);
    Take(*p, *typing);
    FUZZ_CHECK(!p->Waiting());
  }
  FUZZ_CHECK(fromBytes == fromWhole);
  if (const std::optional<Typing> expected = Expected(text, charset)) FUZZ_CHECK(fromWhole == *expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets the scene: the charset (bits 0-1), after which piece
  // the probe ends (bits 2-4: 0 before any, 7 never) and how many cursor
  // position reports are awaited (bits 5-6).
  static constexpr Charset kCharsets[4] = {Charset::Utf8, Charset::Latin1, Charset::Latin9, Charset::Ascii};
  const Charset charset = kCharsets[data[0] & 3];
  const int probeEnd = (data[0] >> 2) & 7;
  const int reports = (data[0] >> 5) & 3;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  // Each piece: one control byte (the length of the piece in the low five
  // bits, the pause after it from the top three), then the piece itself.
  InputParser p;
  p.SetCharset(charset);
  for (int i = 0; i < reports; ++i) p.ExpectCursorReport();
  std::optional<TerminalReplies> atProbeEnd;
  auto endProbe = [&] {
    p.EndProbe();
    atProbeEnd = p.replies();
  };
  if (probeEnd == 0) endProbe();
  size_t pos = 0;
  int piece = 0;
  while (pos < input.size()) {
    const auto control = static_cast<uint8_t>(input[pos++]);
    const size_t len = std::min<size_t>(control & 0x1F, input.size() - pos);
    p.Feed(input.substr(pos, len));
    pos += len;
    Drain(p);
    static constexpr int kPauses[8] = {0, 0, 1, 5, 29, 30, 31, 1000};
    const int pause = kPauses[control >> 5];
    if (pause > 0) {
      if (p.Waiting()) FUZZ_CHECK(p.MsUntilTimeout() >= 1 && p.MsUntilTimeout() <= InputParser::kEscTimeoutMs);
      p.Elapsed(pause);
      Drain(p);
      if (pause >= InputParser::kEscTimeoutMs) FUZZ_CHECK(!p.Waiting());
    }
    if (++piece == probeEnd && probeEnd != 7) endProbe();
    CheckReplies(p.replies(), reports > 0);
  }
  p.Elapsed(InputParser::kEscTimeoutMs);
  Drain(p);
  FUZZ_CHECK(!p.Waiting());
  CheckReplies(p.replies(), reports > 0);
  if (atProbeEnd) {
    // The colour answers come only during the probe.
    FUZZ_CHECK(p.replies().colors256 == atProbeEnd->colors256);
    FUZZ_CHECK(p.replies().directColor == atProbeEnd->directColor);
  }

  // The same bytes at once.
  InputParser whole;
  whole.SetCharset(charset);
  if (probeEnd == 0) whole.EndProbe();
  whole.Feed(input);
  whole.Elapsed(InputParser::kEscTimeoutMs);
  Drain(whole);
  FUZZ_CHECK(!whole.Waiting());

  CheckTyping(input, charset);
  return 0;
}
