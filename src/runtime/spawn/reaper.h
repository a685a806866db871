// The process-wide background reaper: children that nobody waits for any more
// (a dropped Child, a detached start) are handed here and reaped when they exit.
// It watches each child's pidfd, so it never calls waitpid(-1) and needs no SIGCHLD
// handler; children reaped through other means are left alone.
#pragma once

#include <memory>

#include "runtime/spawn/child_state.h"

namespace vantrel::process::detail {

// Reaps `child` once it exits. Starts the reaper thread on first use.
void reap_in_background(std::shared_ptr<ChildState> child);

}  // namespace vantrel::process::detail
