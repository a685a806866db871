// The pages' native pop-up menus: a menu of items shown at the pointer or at a point of a
// widget. Main loop only.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include <gtk/gtk.h>

#include "shell/desktop/menus/gtk_menu.h"
#include "shell/desktop/menus/menu_items.h"

namespace vantrel::shell::desktop {

// Called once, on the main loop, when the menu closes: with the chosen item's id, or nothing when
// it was dismissed.
using OnPopupClosed = std::function<void(std::optional<std::string> chosen)>;

// Shows the menu at the pointer over `parent` (any widget of the calling window; it only places
// the menu). `trigger` is the event that asked for the menu, or null for the current event. The
// menu keeps itself alive until it has closed. Refuses items that do not pass check_menu_items.
ErrorOr<void> popup_menu_at_pointer(GtkWidget* parent, std::span<const MenuItem> items, const GdkEvent* trigger,
                                    OnPopupClosed on_closed);

// Shows the menu with its top-left corner at (x, y) of `parent`, in logical pixels from the
// widget's top-left corner (GTK moves it where it would leave the screen). Gives a reference to
// the shown menu: gtk_menu_shell_cancel on it dismisses the menu, which then answers as any
// dismissed menu does. Refuses items that do not pass check_menu_items.
ErrorOr<GObjectPtr<GtkMenu>> popup_menu_at_point(GtkWidget* parent, int x, int y, std::span<const MenuItem> items,
                                                 OnPopupClosed on_closed);

// The menu behind the most recent popup while it is open, else null. For tests.
GtkMenu* open_popup_menu();

}  // namespace vantrel::shell::desktop
