// What the shell is built with: the product's identity, the windows it creates when the loop
// starts, and the assets its app scheme serves.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dispatch/command_access.h"
#include "shell/schemes/uri_scheme.h"
#include "shell/windows/window_event.h"

namespace vantrel::shell {

struct Size {
    int width = 0;
    int height = 0;
};

// Where a webview sits in its window. Absent width or height: up to the window's edge.
struct WebviewPlacement {
    int x = 0;
    int y = 0;
    std::optional<int> width;
    std::optional<int> height;
};

struct WebviewConfig {
    std::string label;
    std::string page;  // "index.html" (app scheme) or a URL
    WebviewPlacement placement;
    bool drag_drop = true;  // the shell takes file drops; off: drag events reach the page
    // The label of a webview whose web process this one's page runs in, when that webview
    // exists by then; empty, or gone: a process of its own. Scripts, user content and the
    // bridge's caller label stay this webview's own either way.
    std::string share_web_process_with;
    bool devtools = false;  // its developer tools can be opened
    // When set, no navigation of the webview reaches this port on a loopback address or
    // "localhost": neither its own page's, nor a frame's, nor a redirect's; it is dropped.
    std::optional<std::uint16_t> refused_loopback_port;
    // Main thread: a page of this webview started loading, or finished; for every page.
    std::function<void()> on_page_load;
};

struct WindowConfig {
    std::string label;
    std::string page;  // the page of its webview (labelled like the window)
    std::string title;
    Size inner_size{800, 600};  // never below 1 x 1
    std::optional<Size> min_size;
    std::optional<Size> max_size;
    bool resizable = true;
    bool decorations = true;
    bool always_on_top = false;
    bool center = false;
    bool visible = true;
    bool focus = true;  // takes the focus when shown
    bool drag_drop = true;
    std::string share_web_process_with;  // as WebviewConfig's, for its webview
    bool create = true;  // created when the loop starts
    bool menu_bar = false;  // shows the application menu above its webviews
    bool devtools = false;  // its webview's developer tools can be opened
    std::optional<std::uint16_t> refused_loopback_port;  // as WebviewConfig's, for its webview
    bool maximized = false;  // maximized before it is first shown
    // Main thread: this window's own events, from the moment it stands with all its webviews
    // (a window that fails while being made tells it nothing); its destruction is the last.
    std::function<void(WindowEvent&)> on_event;
};

// An entry of the application menu. Its accelerator (GTK's notation, "<Primary><Alt>i") works
// in every window, whether or not the window shows the menu.
struct AppMenuItem {
    std::string id;  // handed to the menu-event handlers when chosen
    std::string text;
    std::string accelerator;  // empty: none
    bool enabled = true;
};

struct AppSubmenu {
    std::string text;
    std::vector<AppMenuItem> items;
    bool enabled = true;
};

// One asset of the app scheme: its bytes and the MIME type it is served with.
struct ServedAsset {
    std::string bytes;
    std::string mime_type;
};
using AssetLookup = std::function<std::optional<ServedAsset>(std::string_view key)>;
// The app scheme's answer for a request path that names no asset.
using MissingAssetAnswer = std::function<SchemeResponse(std::string_view path)>;

// A square image of 8-bit RGBA pixels, row by row, that lives as long as the program.
struct WindowIcon {
    std::span<const std::uint8_t> rgba;
    int size = 0;  // width and height in pixels
};

struct AppConfig {
    std::string product_name;
    std::string identifier;
    std::string version;
    std::vector<WindowConfig> windows;
    AssetLookup assets;  // empty: the app scheme answers 404 to everything
    // For a path that names no asset; empty: 404 with an empty body.
    MissingAssetAnswer missing_asset;
    // Shown by the windows with a menu bar; empty: no menu and no accelerators.
    std::vector<AppSubmenu> menu;
    // The webview that a WebDriver session drives; absent: the webview with the lowest label.
    std::string automation_webview;
    // The icon of every window; absent: the desktop's default.
    std::optional<WindowIcon> default_window_icon;
    // The page command table compiled into the configuration; the builder's own
    // (Builder::command_access), when it is given one, is asked instead. Neither: every shell
    // command is refused.
    std::shared_ptr<const CommandAccess> command_access;
};

}  // namespace vantrel::shell
