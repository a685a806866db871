/*
 * Fetches the record, then the shell, by service name; the first lookup that fails ends it with
 * its own error.
 */
#include "sdk/window/window_services.h"

namespace vantrel::sdk::window {

ErrorOr<WindowServices> window_services(const dispatch::CommandCall& call) {
    auto windows = TRY(call.service<ApplicationWindowService>("ApplicationWindowService"));
    auto shell = TRY(call.service<WindowShell>("WindowShell"));
    return WindowServices{std::move(windows), std::move(shell)};
}

}  // namespace vantrel::sdk::window
