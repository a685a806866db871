// The window commands' shell: application windows made and driven through the desktop shell.
// A "native" window holds one webview labelled like the window; a framed window has no
// platform decorations and two webviews, the title bar page ("frame-<id>", 36 points high) and
// the entry below it ("content-<id>"), laid out by the window itself as it changes size.
#pragma once

#include "sdk/window/window_shell.h"
#include "shell/app_handle.h"

namespace vantrel::sdk::window {

class ShellWindowHost final : public WindowShell {
public:
    explicit ShellWindowHost(shell::AppHandle app) : app_(std::move(app)) {}

    ErrorOr<void> create(const WindowPlan& plan, WindowCallbacks callbacks) override;
    ErrorOr<void> show(std::string_view id) override;
    [[nodiscard]] bool has_window(std::string_view id) const override;
    ErrorOr<void> close(std::string_view id) override;
    ErrorOr<void> focus(std::string_view id) override;
    [[nodiscard]] bool has_webview(std::string_view label) const override;
    ErrorOr<void> evaluate_script(std::string_view webview_label, std::string script) override;
    void emit_to_main(std::string_view event, json::OrderedValue payload) override;

private:
    shell::AppHandle app_;
};

}  // namespace vantrel::sdk::window
