// SPDX-License-Identifier: GPL-3.0-or-later
// Forms edit a copy: a sequence of forms works on a draft of the value and
// hands it back when the user accepts it.
#pragma once

#include <utility>

#include "app/layer.h"
#include "ui/device.h"

namespace zeva::app {

// Calls edit(draft) on a copy of value and stores the copy when edit
// returns true; any other way out (F1, a run-time error) drops it. When the
// device ends the program in the middle (a signal, the terminal or window
// gone, the window's close button) the copy is stored as it stands, so that
// the rescue of an unsaved test keeps what was typed.
template <typename T, typename Edit>
bool EditDraft(T& value, Edit&& edit) {
  T draft = value;
  bool accepted = false;
  try {
    accepted = std::forward<Edit>(edit)(draft);
  } catch (const ui::DeviceClosed&) {
    value = std::move(draft);
    throw;
  }
  if (accepted) value = std::move(draft);
  return accepted;
}

}  // namespace zeva::app
