// What choosing an item of the tray menu does: "Show" brings the main window back, "Quit" asks
// to exit with code 0, and an application's item is announced to every window as
// "application://tray" with the application's id and the item's id. Every failure is ignored.
#pragma once

#include <string_view>

#include "shell/app_handle.h"

namespace vantrel::startup {

inline constexpr std::string_view tray_show_item = "vantrel.tray.show";
inline constexpr std::string_view tray_quit_item = "vantrel.tray.quit";

// On the main loop, for every menu event of the program.
void handle_tray_menu_event(const shell::AppHandle& app, std::string_view item_id);

}  // namespace vantrel::startup
