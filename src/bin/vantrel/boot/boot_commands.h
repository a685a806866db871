// The boot coordinator's native commands and the reveal of the main window.
#pragma once

#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "bin/vantrel/boot/boot_coordinator.h"
#include "bin/vantrel/boot/host_application.h"

namespace vantrel::boot {

inline constexpr std::string_view start_system_refused = "system startup can only be requested by the splash window";
inline constexpr std::string_view close_failure_refused = "startup failure can only be closed by the splash window";
inline constexpr std::string_view no_startup_failure = "the platform has not reported a startup failure";
inline constexpr std::string_view main_ready_refused = "main readiness can only be reported by the main window";
inline constexpr std::string_view main_window_missing = "main window is not available";
inline constexpr std::string_view splash_window_missing = "splash window is not available";

// The first call from the splash window starts the system start task; later calls do
// nothing. Never waits for the start.
ErrorOr<void> start_system(BootCoordinator& coordinator, HostApplication& app, std::string_view caller_label);

// After a reported start failure, asks the application to exit with code 1.
ErrorOr<void> close_startup_failure(BootCoordinator& coordinator, HostApplication& app, std::string_view caller_label);

// The main window's page has rendered; reveals the main window if the system runs.
boost::asio::awaitable<ErrorOr<void>> main_ready(BootCoordinator* coordinator, HostApplication* app,
                                                 std::string caller_label);

// Shows and focuses "main" (unless the settings say minimised) and hides "splash", once,
// when the main interface is ready and the system runs and no shutdown has started.
boost::asio::awaitable<ErrorOr<void>> reveal_main_window(BootCoordinator* coordinator, HostApplication* app);

}  // namespace vantrel::boot
