// The tray menu's fixed items, "Show" and "Quit", and what choosing them does.
#pragma once

#include <string_view>

#include "shell/app_handle.h"

namespace vantrel::startup {

inline constexpr std::string_view tray_show_item = "vantrel.tray.show";
inline constexpr std::string_view tray_quit_item = "vantrel.tray.quit";

// "Show" brings the main window back; "Quit" asks to exit with code 0.
void handle_tray_menu_event(const shell::AppHandle& app, std::string_view item_id);

}  // namespace vantrel::startup
