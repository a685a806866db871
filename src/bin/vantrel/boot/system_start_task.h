// The start of the system, spawned once when the splash page asks for it. Nobody waits
// for it: its outcome is left in the coordinator's flags and told by lifecycle events.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "bin/vantrel/boot/boot_coordinator.h"

namespace vantrel::boot {

// What the start needs of the desktop application once the system runs.
class SystemStartHost {
public:
    virtual ~SystemStartHost() = default;
    // Shows the main window if the main interface is ready too.
    virtual boost::asio::awaitable<ErrorOr<void>> reveal_main_window() = 0;
    // Asks the application to exit with `code`, through its exit handling.
    virtual void request_exit(int code) = 0;
};

// Starts every subsystem under the system lock (rolling back on failure), releases the
// lock, then sets system_running and reveals the main window, or sets startup_failed;
// neither happens once the shutdown has started. A failed reveal exits with code 1.
boost::asio::awaitable<void> run_system_start(BootCoordinator* coordinator, SystemStartHost* host);

// The stop at exit: waits for a start still running, then stops the system. The result
// is reported by the stop's own lifecycle events.
boost::asio::awaitable<system::SubsystemResult<void>> run_system_stop(BootCoordinator* coordinator);

}  // namespace vantrel::boot
