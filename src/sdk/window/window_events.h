// What happens to an application window after it is made: every page its entry webview loads
// gets the published theme, and its end is announced to the main window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sdk/window/application_window_service.h"
#include "sdk/window/window_shell.h"

namespace vantrel::sdk::window {

// The webviews of a framed window: the title bar and the entry.
std::string frame_webview_label(std::string_view window_id);
std::string content_webview_label(std::string_view window_id);

// The webview that shows a window's entry: the content webview of a framed window, else the
// window's only webview; nothing when the shell has neither.
std::optional<std::string> entry_webview(const WindowShell& shell, std::string_view window_id);

// The window is gone: it is forgotten, and "application://window-closed" with
// {"applicationId", "windowId"} goes to the main window; nothing for a window not registered.
void handle_application_window_event(ApplicationWindowService& service, WindowShell& shell, std::string_view window_id);

// Hands the stored theme to the page that the webview loads; failures are dropped.
void apply_theme_on_page_load(const ApplicationWindowService& service, WindowShell& shell,
                              std::string_view webview_label);

}  // namespace vantrel::sdk::window
