// SPDX-License-Identifier: GPL-3.0-or-later
// The menu of the title screen: one table of its titles and items, from
// which the menu bar, the help of each item and the dispatch are made.
#pragma once

#include <span>
#include <string>
#include <type_traits>

#include "shell/layer.h"
#include "app/zeva.h"

namespace zeva::shell {

// One item of a menu: its text ("^" before the hot letter), the help that
// Esc shows for it, and what choosing it does. An item without an action
// does not build.
struct MenuItem {
  using Action = void (*)(Zeva& z);
  // The action is a function or a lambda without captures; there is no
  // item without one (no null, no default).
  constexpr MenuItem(const char* text, const char* help, void (&action)(Zeva&))
      : text(text), help(help), action(&action) {}
  template <typename Lambda>
    requires(std::is_class_v<Lambda> && std::is_convertible_v<Lambda, Action>)
  constexpr MenuItem(const char* text, const char* help, Lambda action) : text(text), help(help), action(action) {}
  const char* text;  // UTF-8
  const char* help;  // UTF-8
  Action action;
};

// One title of the menu bar ("^" before the hot letter) and its items.
struct MenuTitle {
  const char* text;  // UTF-8
  std::span<const MenuItem> items;
};

// The titles of the menu bar, left to right.
std::span<const MenuTitle> MenuTitles();

// The help of item (1-based) under title (1-based), CP437; a title with one
// item answers for any item; empty when there is no such item.
std::string HelpTextOf(int title, int item);

// The question before ending the program with an unsaved test.
std::string QuitQuestion();

// Runs the action of item under title; nothing for an item that is not there.
void RunMenuItem(Zeva& z, int title, int item);

}  // namespace zeva::shell
