// The two services every window command works with: the record of the applications' windows
// and the shell that makes and drives them.
#pragma once

#include <memory>

#include "shell/dispatch/command_call.h"
#include "sdk/window/application_window_service.h"
#include "sdk/window/window_shell.h"

namespace vantrel::sdk::window {

struct WindowServices {
    std::shared_ptr<ApplicationWindowService> windows;
    std::shared_ptr<WindowShell> shell;
};

// Fails with the dispatcher's text when either is not managed.
ErrorOr<WindowServices> window_services(const dispatch::CommandCall& call);

}  // namespace vantrel::sdk::window
