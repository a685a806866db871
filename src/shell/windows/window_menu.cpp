/*
 * Turns the list of submenus into GTK objects in two separate passes: a menu bar to click on and
 * an accelerator group for the keys. Both give GTK a heap copy of the callback and the item's id
 * for each item, so nothing built here refers back to the list afterwards. A click and a key press
 * end in the same callback with the same id.
 */
#include "shell/windows/window_menu.h"

namespace vantrel::shell::detail {
namespace {

struct ItemTarget {
    OnAppMenuItem on_item;
    std::string id;
};

// GTK runs this when it lets go of the closure, so a target lives exactly as long as the handler
// that uses it.
void drop_item_target(gpointer data, GClosure*) { delete static_cast<ItemTarget*>(data); }

void on_activate(GtkMenuItem*, ItemTarget* target) { target->on_item(target->id); }

gboolean on_accelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, ItemTarget* target) {
    target->on_item(target->id);
    // TRUE tells GTK that the key press has been dealt with.
    return TRUE;
}

}  // namespace

GtkWidget* build_menu_bar(const std::vector<AppSubmenu>& menu, GtkAccelGroup* accelerators, OnAppMenuItem on_item) {
    GtkWidget* bar = gtk_menu_bar_new();
    for (const auto& submenu : menu) {
        GtkWidget* top = gtk_menu_item_new_with_label(submenu.text.c_str());
        gtk_widget_set_sensitive(top, submenu.enabled);
        GtkWidget* items = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(items), accelerators);
        for (const auto& item : submenu.items) {
            GtkWidget* entry = gtk_menu_item_new_with_label(item.text.c_str());
            gtk_widget_set_sensitive(entry, item.enabled);
            guint key = 0;
            GdkModifierType modifiers{};
            // Text that cannot be parsed leaves `key` at 0; the entry then shows no shortcut but
            // can still be chosen.
            if (!item.accelerator.empty()) gtk_accelerator_parse(item.accelerator.c_str(), &key, &modifiers);
            // Shown next to the text; the window's group is what reacts to the keys.
            if (key != 0) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(entry))), key, modifiers);
            g_signal_connect_data(entry, "activate", G_CALLBACK(on_activate), new ItemTarget{on_item, item.id},
                                  drop_item_target, GConnectFlags{});
            gtk_menu_shell_append(GTK_MENU_SHELL(items), entry);
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    gtk_widget_show_all(bar);
    return bar;
}

GtkAccelGroup* build_accelerators(const std::vector<AppSubmenu>& menu, OnAppMenuItem on_item) {
    GtkAccelGroup* group = gtk_accel_group_new();
    for (const auto& submenu : menu) {
        // A disabled submenu takes the keys of its enabled items with it, since the group knows
        // nothing of the menu's widgets.
        if (!submenu.enabled) continue;
        for (const auto& item : submenu.items) {
            if (!item.enabled || item.accelerator.empty()) continue;
            guint key = 0;
            GdkModifierType modifiers{};
            gtk_accelerator_parse(item.accelerator.c_str(), &key, &modifiers);
            if (key == 0) continue;
            GClosure* closure =
                g_cclosure_new(G_CALLBACK(on_accelerator), new ItemTarget{on_item, item.id}, drop_item_target);
            // The group takes over the closure, and with it the target.
            gtk_accel_group_connect(group, key, modifiers, GTK_ACCEL_VISIBLE, closure);
        }
    }
    return group;
}

}  // namespace vantrel::shell::detail
