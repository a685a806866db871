// The SDK modules that application code imports from "/sdk/<name>": a fixed list of names,
// whose bytes come from the program's embedded build.
#pragma once

#include <array>
#include <string_view>

namespace vantrel::packages {

inline constexpr std::array<std::string_view, 21> sdk_module_names{
    // The SDK's script modules.
    "runtime.js", "fs.js", "os.js", "http.js", "dialog.js", "window.js", "process.js", "secrets.js", "shortcut.js",
    "terminal.js", "tray.js", "help.js", "notification.js", "appbar.js",
    // Its page modules, stylesheets, and the icon set's stylesheet and font.
    "icons.js", "theme.js", "view-api.js", "form.css", "list.css", "icons.css", "codicon.ttf"};

// Exact and case-sensitive; a name with a folder in it is none of them.
bool is_sdk_module_name(std::string_view name);

// By the name's last four characters: ".css" and ".ttf" have their own, the rest are scripts.
std::string_view sdk_module_content_type(std::string_view name);

}  // namespace vantrel::packages
