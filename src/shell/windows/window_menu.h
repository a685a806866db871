// The application menu in a window: its menu bar, and the accelerators of its items, which
// every window carries whether or not it shows the bar. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "shell/app_config.h"

namespace vantrel::shell::detail {

using OnAppMenuItem = std::function<void(const std::string& id)>;

// A menu bar of the submenus; choosing an enabled item calls `on_item` with its id. The bar
// belongs to the caller (floating, as GTK makes it). Texts are shown as they are.
GtkWidget* build_menu_bar(const std::vector<AppSubmenu>& menu, GtkAccelGroup* accelerators, OnAppMenuItem on_item);

// The accelerators of every enabled item that has one, as a group for a window (a new reference).
// An accelerator that GTK cannot read is left out.
GtkAccelGroup* build_accelerators(const std::vector<AppSubmenu>& menu, OnAppMenuItem on_item);

}  // namespace vantrel::shell::detail
