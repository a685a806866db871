// The SDK modules that application code imports from "/sdk/<name>": a fixed list of names,
// whose bytes come from the program's embedded build.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace vantrel::packages {

inline constexpr std::array<std::string_view, 24> sdk_module_names{
    // The SDK's script modules.
    "runtime.js", "fs.js", "os.js", "http.js", "dialog.js", "window.js", "process.js", "secrets.js", "shortcut.js",
    "terminal.js", "tray.js", "help.js", "notification.js", "appbar.js",
    // Its page modules, stylesheets, and the icon set's stylesheet and font.
    "icons.js", "theme.js", "view-api.js", "form.css", "list.css", "icons.css", "codicon.ttf",
    // The page that runs an application's worker in the application's own origin, its script,
    // and the worker (module workers must be same-origin with their page).
    "application-worker.html", "application-worker-frame.js", "application-worker.js"};

// Exact and case-sensitive; a name with a folder in it is none of them.
inline bool is_sdk_module_name(std::string_view name) {
    return std::ranges::find(sdk_module_names, name) != sdk_module_names.end();
}

// By the name's ending: ".css", ".ttf" and ".html" have their own, the rest are scripts.
inline std::string_view sdk_module_content_type(std::string_view name) {
    if (name.ends_with(".css")) return "text/css; charset=utf-8";
    if (name.ends_with(".ttf")) return "font/ttf";
    if (name.ends_with(".html")) return "text/html; charset=utf-8";
    return "text/javascript; charset=utf-8";
}

}  // namespace vantrel::packages
