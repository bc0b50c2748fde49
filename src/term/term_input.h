// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal input: the bytes a terminal sends, turned into PC key codes and
// mouse events.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "term/layer.h"
#include "ui/device.h"

namespace zeva::term {

// The character set the terminal works in, after the locale's codeset.
enum class Charset { Utf8, Latin1, Latin9, Ascii };

// The charset for a codeset name as nl_langinfo(CODESET) gives it ("UTF-8",
// "ISO-8859-1", "ISO-8859-15", "ANSI_X3.4-1968" ...). Unknown names count as
// ASCII, a null name as UTF-8.
Charset CharsetFor(const char* codeset);
// The charset of the environment's locale (LC_ALL, LC_CTYPE, LANG), read
// without changing the program's own locale.
Charset LocaleCharset();
// The Unicode character of a byte >= 0x80 in Latin-1 or Latin-9.
char32_t LatinToUnicode(uint8_t byte, Charset charset);

// What the terminal said about itself in answer to the capability probe.
struct TerminalReplies {
  bool kittyOk = false;    // an OK to the kitty graphics query before its DA1 reply
  bool da1 = false;        // the primary device attributes arrived
  int da1Count = 0;        // ... so many times
  bool multiplexer = false;  // the secondary device attributes named tmux (84) or GNU screen (83)
  bool sixel = false;      // ... and one of their parameters is 4
  int cellWidth = 0;       // pixels of a character cell (CSI 16 t), 0 unknown
  int cellHeight = 0;
  int cursorRow = 0;       // a cursor position report, 0 none
  int cursorCol = 0;
  bool kittyKeys = false;  // it answered the kitty keyboard query CSI ? u
  bool colors256 = false;    // it keeps a 256-colour index (DECRQSS of the SGR)
  bool directColor = false;  // it keeps an RGB colour
};

// A parser for terminal input. It reads no clock: the caller tells it how much
// time has passed without new bytes (Elapsed), which is how a lone Esc is told
// from the start of an escape sequence. Reports may arrive split across any
// number of Feed calls.
class InputParser {
 public:
  // An Esc with nothing after it for this long is the Esc key.
  static constexpr int kEscTimeoutMs = 30;

  // The charset typed characters come in (UTF-8 unless told).
  void SetCharset(Charset charset) { charset_ = charset; }
  // A cursor position report is awaited: the next CSI row ; col R is that,
  // not Shift-F3.
  void ExpectCursorReport() { ++cursorReports_; }
  // The probe is over: ESC P is Alt-Shift-P again, not the start of an answer.
  void EndProbe() { probing_ = false; }
  // The kitty graphics query was sent after the device attributes seen so
  // far: its OK counts until the next ones.
  void ExpectGraphicsAnswer() { kittyBefore_ = replies_.da1Count + 1; }

  // Takes bytes read from the terminal.
  void Feed(std::string_view bytes);
  // Reports that ms milliseconds passed since the last bytes or the last call.
  void Elapsed(int ms);

  // True while the start of a sequence is held back, waiting for the rest.
  bool Waiting() const { return !pending_.empty(); }
  // How long to wait for more bytes before Elapsed decides (only when Waiting).
  int MsUntilTimeout() const;

  // The next complete event, in the order typed.
  std::optional<Event> Next();
  // How many refused characters (CP437 cannot hold them) came since the last call.
  int TakeBeeps();

  // The terminal's answers seen so far. They are taken out of the input
  // (never keys), whenever they arrive.
  const TerminalReplies& replies() const { return replies_; }

 private:
  void Parse(bool timedOut);
  size_t ParseOne(std::string_view b, bool timedOut);
  size_t ParseEsc(std::string_view b, bool timedOut);
  size_t ParseCsi(std::string_view b, bool timedOut);
  size_t ParseSs3(std::string_view b, bool timedOut);
  size_t ParseApc(std::string_view b, bool timedOut);
  size_t ParseDcs(std::string_view b, bool timedOut);
  void CapabilityReply(std::string_view body);
  void UnicodeKey(std::string_view params);
  void ModifiedKey(int code, int mods);
  void DeviceAttributes(std::string_view params);
  void SecondaryAttributes(std::string_view params);
  void CsiKey(std::string_view params, char final);
  void SgrMouse(std::string_view params, char final);
  void Key(uint16_t code) { events_.push_back(Event::Key(code)); }

  std::string pending_;
  int idleMs_ = 0;
  std::deque<Event> events_;
  int beeps_ = 0;
  TerminalReplies replies_;
  Charset charset_ = Charset::Utf8;
  int cursorReports_ = 0;
  bool probing_ = true;
  int kittyBefore_ = 1;  // a kitty OK counts before this many device attributes
};

}  // namespace zeva::term
