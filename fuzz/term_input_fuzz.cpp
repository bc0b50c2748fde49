// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal input decoder: random bytes fed in random pieces with random
// pauses. Every event it yields is one the program can take: a mouse event
// at a 1-based cell, a key whose character is a typed CP437 character, a
// control character or none (a key known by its scan code), and after a
// pause past the Esc timeout nothing is held back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz_check.h"
#include "ui/keys.h"
#include "term/term_input.h"

using namespace zeva::ui;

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

void Drain(InputParser& p) {
  while (std::optional<Event> e = p.Next()) CheckEvent(*e);
  FUZZ_CHECK(p.TakeBeeps() >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each piece: one control byte (the length of the piece in the low five
  // bits, the pause after it from the top three), then the piece itself.
  InputParser p;
  size_t pos = 0;
  while (pos < size) {
    const uint8_t control = data[pos++];
    const size_t len = std::min<size_t>(control & 0x1F, size - pos);
    p.Feed(std::string_view(reinterpret_cast<const char*>(data + pos), len));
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
  }
  p.Elapsed(InputParser::kEscTimeoutMs);
  Drain(p);
  FUZZ_CHECK(!p.Waiting());

  // The same bytes at once must give the events of one piece fed whole.
  InputParser whole;
  whole.Feed(std::string_view(reinterpret_cast<const char*>(data), size));
  whole.Elapsed(InputParser::kEscTimeoutMs);
  Drain(whole);
  FUZZ_CHECK(!whole.Waiting());
  return 0;
}
