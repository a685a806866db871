// A window found by label. Operations run on the main loop (see AppHandle); a window that is
// gone answers texts::window_not_found.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/app_handle.h"

namespace vantrel::shell {

// A size in physical pixels (logical points times the scale factor).
struct PhysicalSize {
    unsigned width = 0;
    unsigned height = 0;
    friend bool operator==(const PhysicalSize&, const PhysicalSize&) = default;
};

class Window {
public:
    Window(AppHandle app, std::string label) : app_(std::move(app)), label_(std::move(label)) {}

    [[nodiscard]] const std::string& label() const { return label_; }
    [[nodiscard]] const AppHandle& app_handle() const { return app_; }

    ErrorOr<void> show() const;
    ErrorOr<void> hide() const;
    ErrorOr<void> set_focus() const;
    ErrorOr<void> minimize() const;
    ErrorOr<void> unminimize() const;
    ErrorOr<void> toggle_maximize() const;
    ErrorOr<void> start_dragging() const;
    // Like the close button: CloseRequested first, which a handler may prevent.
    ErrorOr<void> close() const;
    // Closes at once, without a close request that a handler could prevent.
    ErrorOr<void> destroy() const;
    ErrorOr<void> maximize() const;
    ErrorOr<void> set_title(std::string title) const;
    // Sizes and places in physical pixels; the window manager has the last word.
    ErrorOr<void> set_inner_size(PhysicalSize size) const;
    ErrorOr<void> set_outer_position(int x, int y) const;
    // Centred on its monitor when it is shown next.
    ErrorOr<void> center() const;

    // Physical pixels per logical point.
    [[nodiscard]] ErrorOr<double> scale_factor() const;
    [[nodiscard]] ErrorOr<PhysicalSize> inner_size() const;
    // The size of the monitor that holds the window (or would, once shown); nothing when the
    // display names no monitor for it.
    [[nodiscard]] ErrorOr<std::optional<PhysicalSize>> current_monitor_size() const;

    [[nodiscard]] ErrorOr<bool> is_visible() const;
    [[nodiscard]] ErrorOr<bool> is_focused() const;
    [[nodiscard]] ErrorOr<bool> is_maximized() const;
    [[nodiscard]] ErrorOr<bool> is_minimized() const;
    [[nodiscard]] ErrorOr<bool> is_resizable() const;
    [[nodiscard]] ErrorOr<std::string> title() const;
    [[nodiscard]] ErrorOr<std::vector<std::string>> webview_labels() const;

private:
    AppHandle app_;
    std::string label_;
};

}  // namespace vantrel::shell
