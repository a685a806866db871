// What the end of the readiness wait does to the windows: on readiness the splash closes, then
// the main window shows (maximised when asked); on a fallback the main window shows, never
// maximised, then the splash closes. A window that is gone by then is skipped.
#pragma once

#include <functional>
#include <mutex>

#include <boost/asio/awaitable.hpp>

#include "shell/app_handle.h"
#include "web_api/ready_wait.h"

namespace vantrel::client {

struct ReadyWaitState {
    std::mutex mutex;
    shell::AppHandle app;
    bool maximized = false;
};

void on_ready(ReadyWaitState& state);
void show_fallback(const shell::AppHandle& app);

// The whole wait, on the runtime: `upgrade_settled` runs once when the upgrade is answered or
// has failed; the diagnostic line goes to standard output.
boost::asio::awaitable<void> wait_for_server_ready(shell::AppHandle app, bool maximized, ReadyWaitOptions options,
                                                   std::function<void()> upgrade_settled);

}  // namespace vantrel::client
