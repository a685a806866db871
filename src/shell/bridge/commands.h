// The shell's own commands, "<area>|<name>", as rows of the program's one command table. Each
// area registers its rows in its own folder: events/ ("event|..."), windows/ ("window|..."),
// bridge/ ("app|..." and the URL opener's "opener|..."), menus/ (the pages' pop-up menus,
// "menu|...", and their release, "resources|close"). Every row takes any webview: the shell's
// command access has admitted each call before the table sees it. They run on the main thread.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/app_config.h"
#include "shell/app_handle.h"
#include "shell/desktop/menus/menu_items.h"
#include "shell/desktop/menus/popup_menu.h"
#include "shell/dispatch/command_row.h"
#include "shell/events/events.h"
#include "shell/main_thread.h"
#include "shell/windows/windows.h"

namespace vantrel::rt {
class Runtime;
}

namespace vantrel::shell {

// Every area's rows, as the shell adds them to the program's table.
std::vector<std::span<const dispatch::CommandRow>> shell_command_areas();

}  // namespace vantrel::shell

namespace vantrel::shell::detail {

inline constexpr dispatch::CallerRule admitted_pages{.any_webview = true};

// What the shell's own commands work on; the shell manages it for as long as it lives.
struct ShellCommandServices {
    std::function<AppHandle()> app;
    Windows& windows;
    Events& events;
    const AppConfig& config;
    rt::Runtime& runtime;
    MainThread& main;
};

// Shows `items` at (x, y) of the page in `webview`; `on_closed` is called once, later, when the
// menu has closed. Gives what dismisses the shown menu.
using ShowPopupMenu = std::function<ErrorOr<std::function<void()>>(
    const std::string& webview, int x, int y, std::span<const desktop::MenuItem> items,
    desktop::OnPopupClosed on_closed)>;

// How the pages' pop-up menus are shown; managed by the shell beside its PageMenus.
struct PopupMenus {
    ShowPopupMenu show;
};

// Shows a page's menu over its webview; dismissing cancels the GTK menu, which then closes as
// a dismissed menu does.
ShowPopupMenu popup_over_webview(Windows& windows);

std::span<const dispatch::CommandRow> event_commands();
std::span<const dispatch::CommandRow> window_commands();
std::span<const dispatch::CommandRow> app_commands();
std::span<const dispatch::CommandRow> menu_commands();

}  // namespace vantrel::shell::detail
