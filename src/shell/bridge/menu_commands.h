// The pages' pop-up menus as shell commands, each on the calling page's own menus:
//   "menu|new" {items: [{id, text, enabled (default true)}]}   the new menu's id
//   "menu|set_enabled" {menuId, itemId, enabled}                null
//   "menu|popup" {menuId, x, y}                                 the chosen item's id, or null when
//       the menu was dismissed; answered once the menu has closed. (x, y) is a point of the page
//       in logical pixels. A page shows one menu at a time: a menu it still shows is dismissed.
//   "resources|close" {rid}                                     releases the menu of that id
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "shell/desktop/menu_items.h"
#include "shell/desktop/popup_menu.h"
#include "shell/invocation.h"
#include "shell/menus/page_menus.h"

namespace vantrel::shell::detail {

// Shows `items` at (x, y) of the page in `webview`; `on_closed` is called once, later, when the
// menu has closed. Gives what dismisses the shown menu.
using ShowPopupMenu = std::function<ErrorOr<std::function<void()>>(
    const std::string& webview, int x, int y, std::span<const desktop::MenuItem> items,
    desktop::OnPopupClosed on_closed)>;

// Main thread. Every call is answered, the pop-up's once its menu has closed.
void run_menu_command(const std::shared_ptr<PageMenus>& menus, const ShowPopupMenu& show, Invocation& call,
                      std::string_view name);
void run_resources_command(PageMenus& menus, Invocation& call, std::string_view name);

}  // namespace vantrel::shell::detail
