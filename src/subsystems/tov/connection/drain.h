// The drain of the server's socket connections at shutdown: the once-only start of the closing,
// and the signal that wakes the shutdown's wait whenever a connection loop starts or ends.
#pragma once

#include "runtime/notify.h"

namespace vantrel::tov {

// True for the one call that starts the drain; false for every later one.
bool start_draining();

rt::Notify& handler_drain_signal();

}  // namespace vantrel::tov
