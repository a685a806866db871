// The exit: the first exit request is held back while everything the program started is
// stopped; then the program exits with that request's code.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "bin/vantrel/boot/boot_coordinator.h"
#include "bin/vantrel/boot/host_application.h"

namespace vantrel::boot {

// The shell's code for an exit that restarts the program; never held back.
inline constexpr int restart_exit_code = 2147483647;

// A stop that the shutdown runs beside the system's (application processes, terminals).
using ServiceStop = std::function<boost::asio::awaitable<void>()>;

struct ShutdownPlan {
    BootCoordinator* coordinator = nullptr;  // null: not managed yet
    std::vector<ServiceStop> service_stops;
};

// Called on the main loop for each exit request. Returns true when the exit is to be held
// back. The first held request starts the shutdown on the application's runtime.
bool handle_exit_request(HostApplication& app, ShutdownPlan plan, std::optional<int> code);

// Runs the stops together, marks the shutdown finished and asks to exit with `code`
// (0 when absent). Never fails; the stops' results are dropped.
boost::asio::awaitable<void> shutdown_services(HostApplication* app, ShutdownPlan plan, std::optional<int> code);

}  // namespace vantrel::boot
