/*
 * Carries out window and exit requests by looking each window up by its label in the shell's
 * application handle at every call, so no window is kept between calls. A label without a window
 * becomes an error that names it, and the result of the window operation itself is passed on
 * unchanged.
 */
#include "bin/vantrel/startup/shell_host_application.h"

#include "lib/settings/settings_at_start.h"
#include "lib/settings/settings_manager.h"
#include "runtime/runtime.h"
#include "shell/windows/window.h"

namespace vantrel::startup {

namespace asio = boost::asio;

namespace {

Error window_missing(std::string_view label) {
    return Error(std::string(label) + " window is not available");
}

}  // namespace

asio::any_io_executor ShellHostApplication::executor() { return app_.runtime().executor(); }

void ShellHostApplication::request_exit(int code) { app_.exit(code); }

bool ShellHostApplication::has_window(std::string_view label) { return app_.get_webview_window(label).has_value(); }

// The label is taken by value because an asio awaitable does not start until it is awaited, when a
// view into the caller's string might already dangle.
asio::awaitable<ErrorOr<void>> ShellHostApplication::show_window(std::string label) {
    auto window = app_.get_webview_window(label);
    if (!window) co_return std::unexpected(window_missing(label));
    co_return window->show();
}

asio::awaitable<ErrorOr<void>> ShellHostApplication::focus_window(std::string label) {
    auto window = app_.get_webview_window(label);
    if (!window) co_return std::unexpected(window_missing(label));
    co_return window->set_focus();
}

asio::awaitable<ErrorOr<void>> ShellHostApplication::hide_window(std::string label) {
    auto window = app_.get_webview_window(label);
    if (!window) co_return std::unexpected(window_missing(label));
    co_return window->hide();
}

// Also false when the application holds no settings manager.
bool ShellHostApplication::read_minimized() {
    auto settings = app_.state<settings::SettingsManager>();
    return settings && settings::settings_say_minimized(settings->path());
}

}  // namespace vantrel::startup
