/*
 * Holds the default permission set as constant arrays of full command keys and exposes them by
 * area through one span. permission_manifests.cpp strips the area from these keys and turns them
 * into "allow-..." identifiers, so each key must also exist in its area's full command list there.
 */
#include "lib/capabilities/shell_commands.h"

#include <array>

namespace vantrel::capabilities {

namespace {

constexpr std::array<std::string_view, 8> kPath = {
    "path|resolve_directory", "path|resolve",  "path|normalize", "path|join",
    "path|dirname",           "path|extname",  "path|basename",  "path|is_absolute",
};

constexpr std::array<std::string_view, 4> kEvent = {"event|listen", "event|unlisten", "event|emit", "event|emit_to"};

// The array size must follow the entries: too many do not compile, but too few leave empty keys at
// the end. An empty key would become the identifier "allow-", which is not defined, and
// "core:default" would fail to resolve.
constexpr std::array<std::string_view, 28> kWindow = {
    "window|get_all_windows",
    "window|scale_factor",
    "window|inner_position",
    "window|outer_position",
    "window|inner_size",
    "window|outer_size",
    "window|title",
    "window|theme",
    "window|is_fullscreen",
    "window|is_minimized",
    "window|is_maximized",
    "window|is_focused",
    "window|is_decorated",
    "window|is_resizable",
    "window|is_maximizable",
    "window|is_minimizable",
    "window|is_closable",
    "window|is_visible",
    "window|is_enabled",
    "window|is_always_on_top",
    "window|current_monitor",
    "window|primary_monitor",
    "window|monitor_from_point",
    "window|available_monitors",
    "window|cursor_position",
    "window|activity_name",
    "window|scene_identifier",
    "window|internal_toggle_maximize",
};

// Reads webviews and toggles the devtools; creating, closing, moving or resizing a webview needs a
// permission of its own.
constexpr std::array<std::string_view, 4> kWebview = {
    "webview|get_all_webviews",
    "webview|webview_position",
    "webview|webview_size",
    "webview|internal_toggle_devtools",
};

// Leaves out the commands that show or hide the application, change its theme or dock visibility,
// or handle data stores.
constexpr std::array<std::string_view, 8> kApp = {
    "app|version",          "app|name",          "app|identifier",        "app|bundle_type",
    "app|shell_version",    "app|supports_multiple_windows", "app|register_listener", "app|remove_listener",
};

constexpr std::array<std::string_view, 5> kImage = {"image|new", "image|from_bytes", "image|from_path", "image|rgba",
                                                    "image|size"};

constexpr std::array<std::string_view, 1> kResources = {"resources|close"};

constexpr std::array<std::string_view, 22> kMenu = {
    "menu|new",
    "menu|append",
    "menu|prepend",
    "menu|insert",
    "menu|remove",
    "menu|remove_at",
    "menu|items",
    "menu|get",
    "menu|popup",
    "menu|create_default",
    "menu|set_as_app_menu",
    "menu|set_as_window_menu",
    "menu|set_as_windows_menu_for_nsapp",
    "menu|set_as_help_menu_for_nsapp",
    "menu|text",
    "menu|set_text",
    "menu|is_enabled",
    "menu|set_enabled",
    "menu|is_checked",
    "menu|set_checked",
    "menu|set_accelerator",
    "menu|set_icon",
};

constexpr std::array<std::string_view, 12> kTray = {
    "tray|new",
    "tray|get_by_id",
    "tray|remove_by_id",
    "tray|set_icon",
    "tray|set_menu",
    "tray|set_tooltip",
    "tray|set_title",
    "tray|set_visible",
    "tray|set_temp_dir_path",
    "tray|set_icon_as_template",
    "tray|set_icon_with_as_template",
    "tray|set_show_menu_on_left_click",
};

// The sets add up as 8 + 4 + 28 + 4 + 8 + 5 + 1 + 22 + 12 = 92.
constexpr std::array<CommandArea, 9> kAreas = {{
    {"path", kPath},
    {"event", kEvent},
    {"window", kWindow},
    {"webview", kWebview},
    {"app", kApp},
    {"image", kImage},
    {"resources", kResources},
    {"menu", kMenu},
    {"tray", kTray},
}};

}  // namespace

// The span refers to constants with static storage, so callers may keep it and the views in it.
std::span<const CommandArea> default_permission_areas() { return kAreas; }

}  // namespace vantrel::capabilities
