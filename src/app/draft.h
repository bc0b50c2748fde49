// SPDX-License-Identifier: GPL-3.0-or-later
// Forms edit a copy: a sequence of forms works on a draft of the value and
// hands it back when the user accepts it.
#pragma once

#include <functional>
#include <utility>

#include "app/layer.h"
#include "ui/device.h"

namespace zeva::app {

// A draft that is being edited, known while its edit runs, so that a rescue
// the program must make before it can unwind stores it.
class OpenDraft {
 public:
  explicit OpenDraft(std::function<void()> store);
  ~OpenDraft();
  OpenDraft(const OpenDraft&) = delete;
  OpenDraft& operator=(const OpenDraft&) = delete;
};

// Stores every open draft into the value it edits, innermost first, as
// leaving the forms because the device ended does.
void StoreOpenDrafts();

// Calls edit(draft) on a copy of value and stores the copy when edit
// returns true; any other way out (F1, a run-time error) drops it. When the
// device ends the program in the middle (a signal, the terminal or window
// gone, the window's close button) the copy is stored as it stands, so that
// the rescue of an unsaved test keeps what was typed; StoreOpenDrafts does
// the same for a rescue made before the program unwinds.
template <typename T, typename Edit>
bool EditDraft(T& value, Edit&& edit) {
  T draft = value;
  bool accepted = false;
  {
    const OpenDraft open([&value, &draft] { value = draft; });
    try {
      accepted = std::forward<Edit>(edit)(draft);
    } catch (const ui::DeviceClosed&) {
      value = std::move(draft);
      throw;
    }
  }
  if (accepted) value = std::move(draft);
  return accepted;
}

}  // namespace zeva::app
