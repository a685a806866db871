/*
 * Turns a list of menu items into a GTK menu and reads such a menu back into a list of the same
 * type. Each entry widget carries its id as object data: the activate handler passes it to a
 * callback shared by the whole menu, and the read-back rebuilds the entry from it. GObject's
 * destroy notifiers free the ids and the callback.
 */
#include "shell/desktop/gtk_menu.h"

namespace vantrel::shell::desktop {

namespace {

// Separators get no data under this key, so looking it up on one gives null.
constexpr const char* kItemIdKey = "vantrel-menu-item-id";

void delete_string(gpointer data) { delete static_cast<std::string*>(data); }
void delete_callback(gpointer data) { delete static_cast<OnMenuItem*>(data); }

void on_activate(GtkMenuItem* item, gpointer data) {
    const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
    const auto& callback = *static_cast<const OnMenuItem*>(data);
    // Calling an empty std::function throws, so a menu built without a callback ignores its
    // activations.
    if (id != nullptr && callback) callback(*id);
}

}  // namespace

GObjectPtr<GtkMenu> build_gtk_menu(std::span<const MenuItem> items, OnMenuItem on_item) {
    GtkWidget* menu = gtk_menu_new();
    // A new widget has a floating reference; sinking makes it a strong one that no container can
    // take over.
    g_object_ref_sink(menu);
    // The callback lives as long as the menu; every item points at the one copy.
    auto* callback = new OnMenuItem(std::move(on_item));
    g_object_set_data_full(G_OBJECT(menu), "vantrel-menu-callback", callback, delete_callback);
    for (const auto& item : items) {
        GtkWidget* widget = nullptr;
        if (item.separator) {
            widget = gtk_separator_menu_item_new();
        } else {
            widget = gtk_menu_item_new_with_label(item.text.c_str());
            gtk_widget_set_sensitive(widget, item.enabled);
            g_object_set_data_full(G_OBJECT(widget), kItemIdKey, new std::string(item.id), delete_string);
            g_signal_connect(widget, "activate", G_CALLBACK(on_activate), callback);
        }
        // GTK 3 widgets start hidden; without this the item would be missing from the opened menu.
        gtk_widget_show(widget);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    return GObjectPtr<GtkMenu>(GTK_MENU(menu));
}

std::vector<MenuItem> describe_gtk_menu(GtkMenu* menu) {
    std::vector<MenuItem> out;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = children; l != nullptr; l = l->next) {
        auto* widget = GTK_WIDGET(l->data);
        if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
            out.push_back(MenuItem::line());
            continue;
        }
        const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(widget), kItemIdKey));
        const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
        out.push_back(MenuItem::entry(id != nullptr ? *id : std::string(), label != nullptr ? label : "",
                                      gtk_widget_get_sensitive(widget) != FALSE));
    }
    // Frees the list cells only; the widgets still belong to the menu.
    g_list_free(children);
    return out;
}

}  // namespace vantrel::shell::desktop
