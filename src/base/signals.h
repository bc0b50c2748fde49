// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the process by a signal as if it had not been caught.
#pragma once

#include "base/layer.h"

namespace zeva::base {

// Restores the default action of sig, unblocks it and raises it: the
// process ends (or stops, for SIGTSTP) as the signal says, and the parent
// sees the signal. Only async-signal-safe calls, so a handler may use it.
void RaiseDefaultAction(int sig) noexcept;

}  // namespace zeva::base
