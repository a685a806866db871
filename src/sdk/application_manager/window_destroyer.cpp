/*
 * Closes a window by looking its label up in the shell at each call, keeping no window between
 * calls.
 */
#include "sdk/application_manager/window_destroyer.h"

#include "shell/windows/window.h"

namespace vantrel::sdk::application_manager {

ErrorOr<bool> ShellWindowDestroyer::destroy(std::string_view label) {
    auto window = app_.get_webview_window(label);
    if (!window) return false;
    TRY(window->destroy());
    return true;
}

}  // namespace vantrel::sdk::application_manager
