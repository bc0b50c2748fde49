// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/draft.h"

#include <vector>

namespace zeva::app {

namespace {

// The open drafts, innermost last.
std::vector<std::function<void()>>& Open() {
  static std::vector<std::function<void()>> open;
  return open;
}

}  // namespace

OpenDraft::OpenDraft(std::function<void()> store) { Open().push_back(std::move(store)); }

OpenDraft::~OpenDraft() { Open().pop_back(); }

void StoreOpenDrafts() {
  // An inner draft's value may be an outer one's draft: the inner goes in first.
  const std::vector<std::function<void()>>& open = Open();
  for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)();
}

}  // namespace zeva::app
