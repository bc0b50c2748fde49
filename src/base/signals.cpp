// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/signals.h"

#include <signal.h>

namespace zeva::base {

// Puts the default action in place before unblocking sig, since a pending signal is delivered as
// soon as it is unblocked.
void RaiseDefaultAction(int sig) noexcept {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

}  // namespace zeva::base
