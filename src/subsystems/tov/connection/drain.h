// The drain of the server's socket connections at shutdown: the once-only start of the closing,
// and the signal that wakes the shutdown's wait whenever a connection loop starts or ends.
#pragma once

#include <atomic>

#include "runtime/notify.h"

namespace vantrel::tov {

class ConnectionDrain {
public:
    // True for the one call that starts the drain; false for every later one.
    bool start() { return !draining_.exchange(true); }
    rt::Notify& signal() { return signal_; }

private:
    std::atomic<bool> draining_{false};
    rt::Notify signal_;
};

}  // namespace vantrel::tov
