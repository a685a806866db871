/*
 * Turns the yes-or-no result of the readiness wait into one of two window changes. The coroutine
 * hands the wait its two hooks, suspends until it ends, then takes either the fallback or the
 * ready path, so one run changes the windows once.
 */
#include "web_api/ready_windows.h"

#include <cstdio>

#include "shell/windows/window.h"

namespace vantrel::client {

void on_ready(ReadyWaitState& state) {
    std::lock_guard lock(state.mutex);
    auto main = state.app.get_webview_window("main");
    if (auto splash = state.app.get_webview_window("splash")) (void)splash->close();
    if (!main) return;
    (void)main->show();
    if (state.maximized) (void)main->maximize();
}

void show_fallback(const shell::AppHandle& app) {
    if (auto main = app.get_webview_window("main")) (void)main->show();
    if (auto splash = app.get_webview_window("splash")) (void)splash->close();
}

boost::asio::awaitable<void> wait_for_server_ready(shell::AppHandle app, bool maximized, ReadyWaitOptions options,
                                                   std::function<void()> upgrade_settled) {
    ReadyWaitHooks hooks;
    hooks.upgrade_settled = std::move(upgrade_settled);
    hooks.report = [](const std::string& line) {
        std::fprintf(stdout, "%s\n", line.c_str());
        // When standard output is a pipe or a file it is fully buffered, so without the flush the
        // line could stay unseen for long.
        std::fflush(stdout);
    };
    const bool ready = co_await wait_for_readiness(std::move(options), std::move(hooks));
    if (!ready) {
        show_fallback(app);
        co_return;
    }
    ReadyWaitState state;
    state.app = std::move(app);
    state.maximized = maximized;
    on_ready(state);
}

}  // namespace vantrel::client
