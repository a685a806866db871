// The two services every window command works with: the record of the applications' windows
// and the shell that makes and drives them.
#pragma once

#include <memory>
#include <utility>

#include "shell/dispatch/command_call.h"
#include "sdk/window/application_window_service.h"
#include "sdk/window/window_shell.h"

namespace vantrel::sdk::window {

struct WindowServices {
    std::shared_ptr<ApplicationWindowService> windows;
    std::shared_ptr<WindowShell> shell;
};

// Fails with the dispatcher's text when either is not managed.
inline ErrorOr<WindowServices> window_services(const dispatch::CommandCall& call) {
    auto windows = TRY(call.service<ApplicationWindowService>("ApplicationWindowService"));
    auto shell = TRY(call.service<WindowShell>("WindowShell"));
    return WindowServices{std::move(windows), std::move(shell)};
}

}  // namespace vantrel::sdk::window
