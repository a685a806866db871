// A GtkMenu built from menu items. Main loop only.
#pragma once

#include <functional>
#include <span>
#include <string>

#include <gtk/gtk.h>

#include "shell/desktop/menus/menu_editor.h"
#include "shell/desktop/menus/menu_items.h"
#include "shell/gobject_ptr.h"

namespace vantrel::shell::desktop {

using OnMenuItem = std::function<void(const std::string& id)>;

// The menu, owned by the caller (its floating reference is sunk). Choosing an enabled item calls
// `on_item` with its id on the main loop. Item texts are shown as they are: "_" is no mnemonic.
GObjectPtr<GtkMenu> build_gtk_menu(std::span<const MenuItem> items, OnMenuItem on_item);

// An entry that can show an icon before its text, with a reference of the caller's (not
// floating), shown. Choosing it while enabled calls `on_item` with its id.
GObjectPtr<GtkWidget> new_icon_menu_item(const IconMenuEntry& entry, OnMenuItem on_item);
// Shows `icon` before the entry's text, or no icon.
void set_menu_item_icon(GtkWidget* item, const std::optional<RgbaIcon>& icon);
// The icon the entry shows, if any (for tests and diagnostics).
std::optional<RgbaIcon> menu_item_icon(GtkWidget* item);
// An item with an empty submenu, with a reference of the caller's, shown.
GObjectPtr<GtkWidget> new_submenu_item(const std::string& text, bool enabled);

// The ids and texts of the menu's entries, in order, as the menu shows them; separators are
// MenuItem::line(). For tests and diagnostics.
std::vector<MenuItem> describe_gtk_menu(GtkMenu* menu);

}  // namespace vantrel::shell::desktop
