// SPDX-License-Identifier: GPL-3.0-or-later
// The pull-down menu bar.
#include <algorithm>

#include "base/error.h"
#include "ui/kit.h"
#include "ui/kit_internal.h"

namespace zeva::ui {

void Kit::MenuInit(std::string_view name) {
  CloseMenuList();
  titles_.clear();
  menuName_ = std::string(name);
  MenuTitle = 1;
  MenuItem.fill(0);
  MenuItem[1] = 1;
  DrawMenuBar();
}

void Kit::MenuAdd(std::string& title, std::string& list) {
  MenuTitleDef def;
  def.title = ParseCaption(title);
  // "{dh[]" then items each ended by ':', then "}".
  std::string_view body = list;
  if (!body.empty() && body.front() == '{') body.remove_prefix(std::min<size_t>(5, body.size()));
  if (!body.empty() && body.back() == '}') body.remove_suffix(1);
  while (!body.empty()) {
    size_t colon = body.find(':');
    std::string_view item = body.substr(0, colon);
    def.items.push_back(ParseCaption(item));
    if (colon == std::string_view::npos) break;
    body.remove_prefix(colon + 1);
  }
  if (titles_.empty()) {
    def.col = static_cast<int>(menuName_.size()) + menu.spacing + 1;
  } else {
    const MenuTitleDef& prev = titles_.back();
    def.col = prev.col + static_cast<int>(prev.title.text.size()) + menu.spacing;
  }
  titles_.push_back(std::move(def));
  title.clear();
  list.clear();
  DrawMenuBar();
}

void Kit::DrawMenuBar() {
  for (int c = 1; c <= Screen::kCols; ++c) screen_.Put(MenuRow, c, ' ', static_cast<uint8_t>(menu.barColor));
  for (size_t i = 0; i < menuName_.size(); ++i)
    screen_.Put(MenuRow, 1 + static_cast<int>(i), static_cast<uint8_t>(menuName_[i]), static_cast<uint8_t>(menu.nameColor));
  for (size_t t = 0; t < titles_.size(); ++t) {
    const MenuTitleDef& d = titles_[t];
    bool current = static_cast<int>(t) + 1 == MenuTitle && menuList_;
    int len = static_cast<int>(d.title.text.size());
    uint8_t a = static_cast<uint8_t>(current ? menu.currentTitleColor : menu.titleColor);
    if (current) {
      screen_.Put(MenuRow, d.col - 1, ' ', a);
      screen_.Put(MenuRow, d.col + len, ' ', a);
    }
    for (int i = 0; i < len; ++i)
      screen_.Put(MenuRow, d.col + i, static_cast<uint8_t>(d.title.text[static_cast<size_t>(i)]),
                  static_cast<uint8_t>(i == d.title.hot ? menu.titleHotColor : a));
  }
}

void Kit::OpenMenuList() {
  if (menuList_ || titles_.empty()) return;
  MenuTitleDef& d = titles_[static_cast<size_t>(MenuTitle - 1)];
  int maxLen = 0;
  for (const Caption& c : d.items) maxLen = std::max(maxLen, static_cast<int>(c.text.size()));
  const int shadowW = menu.shadow ? 2 : 0, shadowH = menu.shadow ? 1 : 0;
  menuListW_ = maxLen + 4;
  menuListH_ = static_cast<int>(d.items.size()) + 2;
  menuListRow_ = MenuRow + 1;
  menuListCol_ = d.col - 2;
  if (menuListCol_ + menuListW_ - 1 + shadowW > menu.lastCol) menuListCol_ = menu.lastCol - shadowW - menuListW_ + 1;
  menuListCol_ = std::max(1, menuListCol_);
  if (menuListRow_ + menuListH_ - 1 + shadowH > menu.lastRow)
    menuListRow_ = std::max(1, menu.lastRow - shadowH - menuListH_ + 1);
  auto w = std::make_unique<Window>();
  *w = Window{menuListRow_, menuListCol_, menuListH_, menuListW_, menu.bodyColor, menu.frame, menu.shadow, false,
              menuListRow_, menuListCol_, menuListH_ + shadowH, menuListW_ + shadowW, {}};
  SaveUnder(*w);
  menuList_ = std::move(w);
  Box(menuListRow_, menuListCol_, menuListH_, menuListW_, menu.bodyColor, menu.frame, menu.shadow, -1);
  if (menu.frameColor != menu.bodyColor) DrawFrame(menuListRow_, menuListCol_, menuListH_, menuListW_, menu.frameColor, menu.frame);
  DrawMenuBar();
}

void Kit::CloseMenuList() {
  if (!menuList_) return;
  RestoreUnder(*menuList_);
  menuList_.reset();
  DrawMenuBar();
}

void Kit::DrawMenuList() {
  if (!menuList_) return;
  const MenuTitleDef& d = titles_[static_cast<size_t>(MenuTitle - 1)];
  for (size_t i = 0; i < d.items.size(); ++i) {
    const int row = menuListRow_ + 1 + static_cast<int>(i);
    const bool hl = static_cast<int>(i) == d.last;
    const uint8_t a = static_cast<uint8_t>(hl ? menu.highlightColor : menu.bodyColor);
    for (int c = menuListCol_ + 1; c < menuListCol_ + menuListW_ - 1; ++c) screen_.Put(row, c, ' ', a);
    const Caption& item = d.items[i];
    for (size_t k = 0; k < item.text.size(); ++k) {
      uint8_t ka = (!hl && static_cast<int>(k) == item.hot) ? static_cast<uint8_t>(menu.itemHotColor) : a;
      screen_.Put(row, menuListCol_ + 2 + static_cast<int>(k), static_cast<uint8_t>(item.text[k]), ka);
    }
  }
}

int Kit::MenuTitleAt(int row, int col) const {
  if (row != MenuRow) return 0;
  for (size_t t = 0; t < titles_.size(); ++t) {
    const MenuTitleDef& d = titles_[t];
    if (col >= d.col - 1 && col <= d.col + static_cast<int>(d.title.text.size())) return static_cast<int>(t) + 1;
  }
  return 0;
}

void Kit::MenuRun() {
  if (titles_.empty()) return;
  const int nTitles = static_cast<int>(titles_.size());
  MenuTitle = std::clamp(MenuTitle, 1, nTitles);
  screen_.cursorVisible = false;
  auto current = [&]() -> MenuTitleDef& { return titles_[static_cast<size_t>(MenuTitle - 1)]; };
  auto switchTo = [&](int t) {
    t = ((t - 1) % nTitles + nTitles) % nTitles + 1;
    if (t == MenuTitle && menuList_) return;
    CloseMenuList();
    MenuTitle = t;
    OpenMenuList();
  };
  auto finish = [&](uint16_t key) {
    lastKey_ = key;
    MenuItem[1] = current().last + 1;
    if (menu.keepOpen == 0) CloseMenuList();
  };
  OpenMenuList();
  for (;;) {
    MenuTitleDef& d = current();
    const int nItems = static_cast<int>(d.items.size());
    if (nItems > 0) d.last = std::clamp(d.last, 0, nItems - 1);
    DrawMenuList();
    Present();
    Event e = NextEvent();
    if (e.kind == Event::Kind::Key) {
      uint16_t key = e.key;
      if (key == kKeyF1) throw Restart{};
      if (key == kKeyEnter) { if (nItems > 0) { finish(key); return; } continue; }
      if (key == kKeyEsc || key == kKeyF10 || (menu.endKey != 0 && key == menu.endKey)) { finish(key); return; }
      if (key == kKeyLeft || key == kKeyShiftTab) { switchTo(MenuTitle - 1); continue; }
      if (key == kKeyRight || key == kKeyTab) { switchTo(MenuTitle + 1); continue; }
      if (key == kKeyPgUp) { switchTo(1); continue; }
      if (key == kKeyPgDn) { switchTo(nTitles); continue; }
      if (nItems > 0) {
        if (key == kKeyUp) { d.last = (d.last + nItems - 1) % nItems; continue; }
        if (key == kKeyDown) { d.last = (d.last + 1) % nItems; continue; }
        if (key == kKeyHome) { d.last = 0; continue; }
        if (key == kKeyEnd) { d.last = nItems - 1; continue; }
      }
      uint8_t alt = AltLetter(key);
      uint8_t ch = alt ? alt : KeyChar(key);
      if (ch == 0) continue;
      const uint8_t folded = FoldCase(ch);
      if (!alt) {
        bool chosen = false;
        for (int i = 0; i < nItems; ++i) {
          const Caption& item = d.items[static_cast<size_t>(i)];
          if (item.hot >= 0 && FoldCase(static_cast<uint8_t>(item.text[static_cast<size_t>(item.hot)])) == folded) {
            d.last = i;
            chosen = true;
            break;
          }
        }
        if (chosen) {
          DrawMenuList();
          finish(kKeyEnter);
          return;
        }
      }
      for (int t = 0; t < nTitles; ++t) {
        const Caption& title = titles_[static_cast<size_t>(t)].title;
        if (title.hot >= 0 && FoldCase(static_cast<uint8_t>(title.text[static_cast<size_t>(title.hot)])) == folded) {
          switchTo(t + 1);
          break;
        }
      }
      continue;
    }
    // Mouse: a title opens its list, a click on an item chooses it.
    if (int t = MenuTitleAt(e.row, e.col); t != 0) {
      if (e.kind == Event::Kind::MouseDown || e.kind == Event::Kind::MouseDrag) switchTo(t);
      continue;
    }
    if (menuList_ && e.row > menuListRow_ && e.row < menuListRow_ + menuListH_ - 1 && e.col > menuListCol_ &&
        e.col < menuListCol_ + menuListW_ - 1) {
      d.last = e.row - menuListRow_ - 1;
      if (e.kind == Event::Kind::MouseUp || e.kind == Event::Kind::MouseDown) {
        if (e.kind == Event::Kind::MouseDown) {
          DrawMenuList();
          finish(kKeyEnter);
          return;
        }
      }
    }
  }
}

}  // namespace zeva::ui
