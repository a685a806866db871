// The shell's and the facilities' commands that pages may be granted, named "<area>|<name>"
// the way pages name them, and the shell's default permission set.
#pragma once

#include <span>
#include <string_view>

namespace vantrel::capabilities {

struct CommandArea {
    std::string_view area;                           // "window"
    std::span<const std::string_view> default_set;  // "window|title", ...
};

// The default sets of the nine shell areas (paths, events, windows, webviews, application,
// images, resources, menus, tray): 92 commands in all.
std::span<const CommandArea> default_permission_areas();

// Window operations outside the default set that the main window and application title bars
// are granted.
inline constexpr std::string_view kWindowClose = "window|close";
inline constexpr std::string_view kWindowMinimize = "window|minimize";
inline constexpr std::string_view kWindowToggleMaximize = "window|toggle_maximize";
inline constexpr std::string_view kWindowStartDragging = "window|start_dragging";
inline constexpr std::string_view kWindowIsFocused = "window|is_focused";
inline constexpr std::string_view kWindowIsMaximized = "window|is_maximized";
inline constexpr std::string_view kWindowIsResizable = "window|is_resizable";
inline constexpr std::string_view kWindowTitle = "window|title";
// The URL opener facility.
inline constexpr std::string_view kOpenerOpenUrl = "opener|open_url";
inline constexpr std::string_view kOpenerRevealItemInDir = "opener|reveal_item_in_dir";
// The event area's commands (its default set).
inline constexpr std::string_view kEventArea = "event";

}  // namespace vantrel::capabilities
