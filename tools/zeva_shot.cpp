// SPDX-License-Identifier: GPL-3.0-or-later
// zeva-shot: runs ZEVA on the headless device in the current folder with a
// script of keys and writes the final screen as a PNG and as UTF-8 text.
//
//   zeva-shot [--script FILE] [--png OUT.png] [--text OUT.txt] [KEY|TEXT|Click:ROW,COL]...
//
// Each argument (and each line of the script file, which come first) is a
// key name (Enter, Esc, Tab, ShiftTab, Up, Down, Left, Right, Home, End,
// PgUp, PgDn, Ins, Del, Backspace, F1..F10), a mouse click at a cell
// (Click:ROW,COL), or else text typed character by character. Empty lines
// and lines starting with '#' in the script file are skipped.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "shell/shell.h"
#include "app/zeva.h"
#include "ui/device.h"
#include "ui/graphics.h"
#include "ui/keys.h"
#include "ui/kit.h"
#include "ui/png.h"
#include "ui/render.h"

namespace {

using zeva::ui::Event;
using zeva::ui::Screen;

const std::map<std::string, uint16_t>& KeyNames() {
  namespace ui = zeva::ui;
  static const std::map<std::string, uint16_t> names = {
      {"Enter", ui::kKeyEnter}, {"Esc", ui::kKeyEsc},   {"Tab", ui::kKeyTab},       {"ShiftTab", ui::kKeyShiftTab},
      {"Up", ui::kKeyUp},       {"Down", ui::kKeyDown}, {"Left", ui::kKeyLeft},     {"Right", ui::kKeyRight},
      {"Home", ui::kKeyHome},   {"End", ui::kKeyEnd},   {"PgUp", ui::kKeyPgUp},     {"PgDn", ui::kKeyPgDn},
      {"Ins", ui::kKeyIns},     {"Del", ui::kKeyDel},   {"Backspace", ui::kKeyBackspace},
      {"F1", ui::kKeyF1},       {"F2", ui::kKeyF2},     {"F3", ui::kKeyF3},         {"F4", ui::kKeyF4},
      {"F5", ui::kKeyF5},       {"F6", ui::kKeyF6},     {"F7", ui::kKeyF7},         {"F8", ui::kKeyF8},
      {"F9", ui::kKeyF9},       {"F10", ui::kKeyF10},
  };
  return names;
}

// The events of one script item.
std::vector<Event> EventsOf(const std::string& item) {
  if (auto it = KeyNames().find(item); it != KeyNames().end()) return {Event::Key(it->second)};
  int row = 0, col = 0;
  char end = 0;
  if (item.starts_with("Click:") && std::sscanf(item.c_str() + 6, "%d,%d%c", &row, &col, &end) == 2) {
    return {Event::Down(row, col), Event::Up(row, col)};
  }
  std::vector<Event> events;
  for (char c : zeva::base::Utf8ToCp437(item)) events.push_back(Event::Key(zeva::ui::KeyOfChar(static_cast<uint8_t>(c))));
  return events;
}

// The screen's text as UTF-8, one line a row, trailing blanks dropped.
std::string Text(const Screen& s) {
  std::string out;
  const bool graphics = s.mode == Screen::Mode::Graphics;
  const int rows = graphics ? Screen::kGraphicsRows : Screen::kRows;
  for (int r = 1; r <= rows; ++r) {
    std::string line;
    if (graphics) {
      for (int c = 1; c <= Screen::kCols; ++c) {
        const uint8_t ch = s.textMarks[static_cast<size_t>((r - 1) * Screen::kCols + (c - 1))].ch;
        zeva::base::AppendUtf8(line, ch == 0 ? U' ' : zeva::base::Cp437ToUnicode(ch));
      }
    } else {
      line = s.RowText(r);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out += '\n';
  }
  return out;
}

bool WriteFile(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
  f.close();
  if (!f) std::cerr << "zeva-shot: cannot write " << path << "\n";
  return static_cast<bool>(f);
}

int Usage() {
  std::cerr << "usage: zeva-shot [--script FILE] [--png OUT.png] [--text OUT.txt] [KEY|TEXT|Click:ROW,COL]...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scriptFile, pngFile, textFile;
  std::vector<std::string> items;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--script") {
      if (!value(scriptFile)) return Usage();
    } else if (arg == "--png") {
      if (!value(pngFile)) return Usage();
    } else if (arg == "--text") {
      if (!value(textFile)) return Usage();
    } else if (arg == "--help" || arg == "-h") {
      return Usage();
    } else {
      items.push_back(arg);
    }
  }

  std::vector<std::string> script;
  if (!scriptFile.empty()) {
    std::ifstream f(scriptFile);
    if (!f) {
      std::cerr << "zeva-shot: cannot read " << scriptFile << "\n";
      return 1;
    }
    for (std::string line; std::getline(f, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line.starts_with('#')) continue;
      script.push_back(line);
    }
  }
  script.insert(script.end(), items.begin(), items.end());

  zeva::ui::HeadlessDevice device;
  for (const std::string& item : script) {
    for (const Event& e : EventsOf(item)) device.Push(e);
  }
  zeva::ui::Kit kit(device);
  zeva::app::Zeva z(kit);
  try {
    zeva::shell::RunZeva(z);
    std::cerr << "zeva-shot: ZEVA ended before the script did\n";
  } catch (const zeva::ui::ScriptEnd&) {
    // The script is used up: the screen is as the user would see it now.
  } catch (const std::exception& e) {
    std::cerr << "zeva-shot: " << e.what() << "\n";
    return 1;
  }

  const Screen& screen = kit.screen();
  bool ok = true;
  if (!pngFile.empty()) {
    // Blinking text shown, no cursor: the picture of a still moment.
    const zeva::ui::Picture p = zeva::ui::RenderScreen(screen, {.textOn = true, .cursorOn = false});
    ok = WriteFile(pngFile, zeva::ui::EncodePng(p.rgb.data(), p.width, p.height)) && ok;
  }
  if (!textFile.empty()) ok = WriteFile(textFile, Text(screen)) && ok;
  if (pngFile.empty() && textFile.empty()) std::cout << Text(screen);
  return ok ? 0 : 1;
}
