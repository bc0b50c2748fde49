// SPDX-License-Identifier: GPL-3.0-or-later
// Forms edit a copy: a sequence of forms works on a draft of the value and
// hands it back when the user accepts it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/layer.h"
#include "core/exam.h"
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

// Whether a form's draft is open.
bool DraftOpen();

// Where the program ends in the middle of a form, a draft goes into the value
// it edits. Any value but the test goes in as it stands.
template <typename T>
void StoreOnEnd(T& value, T& draft) {
  value = draft;
}

// A draft of the test goes in only where it is a test that opens again (a
// form half filled may hold maxima of 0 or more columns than a test has);
// otherwise the test stays as it was before the form, and what the form held
// is set aside in words, for the rescue to keep beside the test.
void StoreOnEnd(Exam& value, Exam& draft);

// Sets aside what a form held that cannot go into the test, in words (UTF-8
// lines), for the rescue to keep beside the test.
void SetAsideDraft(std::string words);

// Sets aside a draft of the test in words: its basic data and, with
// students, every student's points.
void SetAsideExamDraft(const Exam& draft, bool students);

// The words set aside since the last call, oldest first.
std::vector<std::string> TakeSetAsideDrafts();

// Calls edit(draft) on a copy of value and stores the copy when edit
// returns true; any other way out (F1, a run-time error, a close request)
// drops it. When the device ends the program in the middle (a signal, the
// terminal or window gone) onEnd(value, draft) takes what it may of the
// draft, so that the rescue of an unsaved test keeps what was typed;
// StoreOpenDrafts does the same for a rescue made before the program unwinds.
template <typename T, typename Edit, typename End>
bool EditDraft(T& value, Edit&& edit, End&& onEnd) {
  T draft = value;
  bool accepted = false;
  {
    const OpenDraft open([&value, &draft, &onEnd] { onEnd(value, draft); });
    try {
      accepted = std::forward<Edit>(edit)(draft);
    } catch (const ui::CloseRequest&) {
      throw;  // asked, not ended: nothing the form holds is taken
    } catch (const ui::DeviceClosed&) {
      onEnd(value, draft);
      throw;
    }
  }
  if (accepted) value = std::move(draft);
  return accepted;
}

// The same, the draft stored at the end as StoreOnEnd says.
template <typename T, typename Edit>
bool EditDraft(T& value, Edit&& edit) {
  return EditDraft(value, std::forward<Edit>(edit), [](T& v, T& d) { StoreOnEnd(v, d); });
}

// Runs a form inside an edit whose fields hold texts that go into the draft
// only when the form ends: where the program ends in the middle, `fill`
// puts them into the draft first, so the draft holds what the form shows.
template <typename Run>
void FillOnEnd(const std::function<void()>& fill, Run&& run) {
  const OpenDraft open(fill);
  try {
    std::forward<Run>(run)();
  } catch (const ui::CloseRequest&) {
    throw;
  } catch (const ui::DeviceClosed&) {
    fill();
    throw;
  }
}

}  // namespace zeva::app
