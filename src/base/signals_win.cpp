// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/signals.h"

#include <csignal>
#include <cstdlib>

namespace zeva::base {

// Resets sig to its default action first, so that raise enters no handler.
void RaiseDefaultAction(int sig) noexcept {
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace zeva::base
