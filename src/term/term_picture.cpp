// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/term_picture.h"

#include <algorithm>
#include <array>
#include <vector>

#include "ui/graphics.h"
#include "ui/png.h"

namespace zeva::term {

namespace {

// Turns a graphics screen's palette indices into one string of escape sequences that a terminal
// draws as a picture, either a PNG in base64 for kitty or bands of sixels. Which of the two is
// used, if either, follows from the terminal's replies. Both encoders take their colours from
// PixelRgb and use only the low four bits of a pixel, so no index leaves the 16 colours. Nothing
// is kept between calls: each result is a whole picture, not a difference.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// One sixel character repeated n times, run-length coded where that is shorter.
void AppendRun(std::string& out, char ch, int n) {
  // A run of 3 costs three bytes either way; from 4 on the coded form is shorter.
  if (n >= 4) {
    out += '!';
    AppendNumber(out, n);
    out += ch;
  } else {
    out.append(static_cast<size_t>(n), ch);
  }
}

}  // namespace

PictureMode PictureModeFor(const TerminalReplies& replies) {
  // Kitty wins where both work; a sixel reply counts only together with da1.
  if (replies.kittyOk) return PictureMode::Kitty;
  if (replies.da1 && replies.sixel) return PictureMode::Sixel;
  return PictureMode::Cells;
}

std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Without the casts a byte above 127 could be sign-extended and push v >> 18 past the table's
    // 64 entries.
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  const size_t left = bytes.size() - i;
  if (left > 0) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (left == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    // One byte left gives two characters and "==", two give three and "=": "M" (77) becomes
    // "TQ==".
    out += left == 2 ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// rgb must have room for as many entries as screen.pixels.
void PictureRgb(const Screen& screen, uint32_t* rgb) {
  std::array<uint32_t, 16> palette{};
  for (int i = 0; i < 16; ++i) palette[static_cast<size_t>(i)] = PixelRgb(screen, i);
  for (size_t i = 0; i < screen.pixels.size(); ++i) rgb[i] = palette[screen.pixels[i] & 15];
}

std::string KittyPicture(const Screen& screen, int rows) {
  std::vector<uint32_t> rgb(screen.pixels.size());
  PictureRgb(screen, rgb.data());
  const std::string data = Base64(EncodePng(rgb.data(), Screen::kWidth, Screen::kHeight));

  std::string out;
  out.reserve(data.size() + data.size() / kKittyChunk * 16 + 64);
  for (size_t pos = 0; pos < data.size() || pos == 0; pos += kKittyChunk) {
    const bool last = pos + kKittyChunk >= data.size();
    // The first chunk carries the command; the rest only say whether more follow.
    if (pos == 0) {
      out += "\x1b_Ga=T,f=100,c=80,r=";
      out += std::to_string(rows);
      // C=1 leaves the cursor where it is; q=2 silences the terminal's answers, which would
      // otherwise arrive as input.
      out += ",C=1,q=2,m=";
    } else {
      out += "\x1b_Gm=";
    }
    out += last ? '0' : '1';
    out += ';';
    out.append(data, pos, kKittyChunk);
    out += "\x1b\\";
    if (last) break;
  }
  return out;
}

std::string SixelPicture(const Screen& screen, int width, int height) {
  // At least 1, since both sizes are divisors below.
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);

  // Which source column and row every target pixel shows.
  std::vector<int> srcX(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) srcX[static_cast<size_t>(x)] = x * Screen::kWidth / width;

  std::string out = "\x1bPq\"1;1;";
  AppendNumber(out, width);
  out += ';';
  AppendNumber(out, height);
  for (int i = 0; i < 16; ++i) {
    const uint32_t rgb = PixelRgb(screen, i);
    out += '#';
    AppendNumber(out, i);
    out += ";2";
    for (int shift : {16, 8, 0}) {
      out += ';';
      // Sixel colours are percentages, rounded here: 170 becomes 17127 / 255 = 67.
      AppendNumber(out, (static_cast<int>((rgb >> shift) & 0xFF) * 100 + 127) / 255);
    }
  }

  // Per band of six rows, each colour's bits per column; then one pass per
  // colour that occurs in the band.
  std::vector<uint8_t> bits(static_cast<size_t>(16 * width));
  // Rounded up: 400 rows make 67 bands, the last with only 4 rows.
  const int bands = (height + 5) / 6;
  for (int band = 0; band < bands; ++band) {
    std::fill(bits.begin(), bits.end(), 0);
    std::array<bool, 16> used{};
    for (int k = 0; k < 6; ++k) {
      const int y = band * 6 + k;
      if (y >= height) break;
      // Nearest source row: at height 400, row 4 shows source row 4 and row 5 shows 6.
      const uint8_t* row = screen.pixels.data() + static_cast<size_t>(y * Screen::kHeight / height) * Screen::kWidth;
      for (int x = 0; x < width; ++x) {
        const int c = row[srcX[static_cast<size_t>(x)]] & 15;
        // Bit 0 is the band's top row.
        bits[static_cast<size_t>(c * width + x)] |= static_cast<uint8_t>(1 << k);
        used[static_cast<size_t>(c)] = true;
      }
    }
    bool firstPass = true;
    for (int c = 0; c < 16; ++c) {
      if (!used[static_cast<size_t>(c)]) continue;
      if (!firstPass) out += '$';  // back to the start of the band
      firstPass = false;
      out += '#';
      AppendNumber(out, c);
      const uint8_t* b = bits.data() + static_cast<size_t>(c * width);
      int end = width;
      while (end > 0 && b[end - 1] == 0) --end;  // empty columns at the end need nothing
      for (int x = 0; x < end;) {
        int run = 1;
        while (x + run < end && b[x + run] == b[x]) ++run;
        // '?' sets no pixel, so colours from earlier passes stay; all six bits give '~'.
        AppendRun(out, static_cast<char>('?' + b[x]), run);
        x += run;
      }
    }
    // Not after the last band, where it would move the terminal down one more band.
    if (band + 1 < bands) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace zeva::term
