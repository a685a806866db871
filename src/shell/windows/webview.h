// A webview found by label: where it goes, its zoom and its developer tools. Operations run on
// the main loop (see AppHandle); a webview that is gone answers texts::webview_not_found.
#pragma once

#include <string>

#include "base/error.h"
#include "shell/app_handle.h"

namespace vantrel::shell {

class Webview {
public:
    Webview(AppHandle app, std::string label) : app_(std::move(app)), label_(std::move(label)) {}

    [[nodiscard]] const std::string& label() const { return label_; }

    // Loads `url` as it is, with the webview's own load call: no script is made from it.
    ErrorOr<void> load_url(std::string url) const;
    // 1.0 is unscaled; the page is laid out for its size divided by the factor.
    ErrorOr<void> set_zoom(double factor) const;

    // Only for webviews made with developer tools (WindowConfig::devtools).
    [[nodiscard]] ErrorOr<bool> is_devtools_open() const;
    ErrorOr<void> open_devtools() const;
    ErrorOr<void> close_devtools() const;

private:
    AppHandle app_;
    std::string label_;
};

}  // namespace vantrel::shell
