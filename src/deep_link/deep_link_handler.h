// What the program does with the "vantrel:" links it is opened with: bring the main window
// forward, then, for a link that asks for one, start the client window program.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "deep_link/platform_client_launch.h"

namespace vantrel::deep_link {

struct DeepLinkActions {
    // Brings the "main" window forward (focus_main_window over the shell's window).
    std::function<void()> focus_main_window;
    // Starts the client off the caller's thread (submit_platform_client_launch) and does not wait.
    std::function<void(PlatformClientLaunch)> launch;
    // Writes a command line to the running tov-subsystem's standard input, off the caller's
    // thread, and does not wait.
    std::function<void(std::string)> send_to_tov;
};

// Brings the main window forward for every link; hands a login callback link to tov-subsystem
// (login_callback_line); launches the client when the link parses (parse_deep_link) and passes
// check_client_launch. Everything else is ignored silently.
void handle_deep_link(std::string_view url, const DeepLinkActions& actions);

// The deep-link facility's new-URL notification: a JSON array of absolute URLs. Each URL, in
// its serialised form, goes to handle_deep_link in order; a notification that is not such an
// array, or holds one element that is no string or no absolute URL, is ignored as a whole.
void on_deep_link_event(std::string_view payload, const DeepLinkActions& actions);

}  // namespace vantrel::deep_link
