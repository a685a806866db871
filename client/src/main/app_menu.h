// The application menu: "View" with "Toggle Developer Tools" (Ctrl+Alt+I in every window),
// which opens and closes the developer tools of the main window.
#pragma once

#include <string>
#include <string_view>

#include "shell/app_config.h"
#include "shell/app_handle.h"

namespace vantrel::client {

inline constexpr std::string_view toggle_devtools_id = "toggle-devtools";

shell::AppSubmenu view_menu();

// For every chosen menu item; only "toggle-devtools" does anything.
void on_menu_event(const shell::AppHandle& app, const std::string& id);

}  // namespace vantrel::client
