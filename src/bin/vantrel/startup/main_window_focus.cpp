/*
 * Looks up the window labelled "main" and lends it to the deep-link code through that code's
 * MainWindow interface, which decides the order of the calls.
 */
#include "bin/vantrel/startup/main_window_focus.h"

#include "deep_link/main_window.h"
#include "shell/windows/window.h"

namespace vantrel::startup {

namespace {

class ShellMainWindow final : public deep_link::MainWindow {
public:
    explicit ShellMainWindow(shell::Window window) : window_(std::move(window)) {}
    ErrorOr<void> show() override { return window_.show(); }
    ErrorOr<void> unminimize() override { return window_.unminimize(); }
    ErrorOr<void> set_focus() override { return window_.set_focus(); }

private:
    shell::Window window_;
};

}  // namespace

void focus_main_window(const shell::AppHandle& app) {
    auto window = app.get_webview_window("main");
    if (!window) return;
    // The adapter lives on the stack, so its pointer is good only during the call below.
    ShellMainWindow main(std::move(*window));
    deep_link::focus_main_window(&main);
}

}  // namespace vantrel::startup
