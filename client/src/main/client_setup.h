// The set-up step: the tray icon, the command line into the shared Config, the main window's
// size, zoom, place and title, then the readiness wait, the main window's address (loaded once
// the readiness socket's upgrade has settled, so the local server knows the page's origin
// before the page can call it) and the zoom task.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "api/zoom.h"
#include "base/error.h"
#include "runtime/channel.h"
#include "shell/app_handle.h"
#include "web_api/ready_wait.h"

namespace vantrel::client {

struct SetupInputs {
    // The receiving end of the main window's sizes; its sender is with the window's handler.
    std::shared_ptr<rt::Receiver<SizeConfig>> sizes;
    ReadyWaitOptions ready;
};

ErrorOr<void> setup_client_window(shell::AppHandle app, SetupInputs& inputs);

// The line printed for the address: "window.location.replace('<url>')".
std::string navigation_line(std::string_view url);

}  // namespace vantrel::client
