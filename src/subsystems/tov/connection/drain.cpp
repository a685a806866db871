/*
 * Keeps the drain state in function-local statics, so all callers share one flag and one signal.
 */
#include "subsystems/tov/connection/drain.h"

#include <atomic>

namespace vantrel::tov {

bool start_draining() {
    static std::atomic<bool> draining{false};
    return !draining.exchange(true);
}

rt::Notify& handler_drain_signal() {
    static rt::Notify signal;
    return signal;
}

}  // namespace vantrel::tov
