// The tray icon vantrel shows while it runs, with its "Show" and "Quit" items.
#pragma once

#include <memory>
#include <string_view>

#include "shell/app_handle.h"
#include "shell/desktop/tray.h"

namespace vantrel::startup {

inline constexpr std::string_view tray_show_item = "vantrel.tray.show";
inline constexpr std::string_view tray_quit_item = "vantrel.tray.quit";

// Holds the tray icon for the life of the program; applications add items later.
struct TrayManager {
    std::shared_ptr<shell::desktop::Tray> tray;
};

// "Show" brings the main window back; "Quit" asks to exit with code 0.
void handle_tray_menu_event(const shell::AppHandle& app, std::string_view item_id);


}  // namespace vantrel::startup
