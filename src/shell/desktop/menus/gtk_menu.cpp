/*
 * Builds GTK menus and single entries from the item model, and reads them back into it. Each entry
 * carries its id as object data, and its "activate" signal leads to on_activate, which looks the
 * id up and passes it to the callback. Strings and callbacks hang on GTK objects with destroy
 * functions, so GTK's reference counts decide when they go. Icons cross over as pixbufs, in both
 * directions.
 */
#include "shell/desktop/menus/gtk_menu.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace vantrel::shell::desktop {

namespace {

constexpr const char* kItemIdKey = "vantrel-menu-item-id";

void delete_string(gpointer data) { delete static_cast<std::string*>(data); }
void delete_callback(gpointer data) { delete static_cast<OnMenuItem*>(data); }

// The id comes from the item and the callback from the signal's data, so one handler serves both
// whole menus and single entries. An item without an id, or an empty callback, makes the choice do
// nothing.
void on_activate(GtkMenuItem* item, gpointer data) {
    const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
    const auto& callback = *static_cast<const OnMenuItem*>(data);
    if (id != nullptr && callback) callback(*id);
}

GdkPixbuf* new_pixbuf(const RgbaIcon& icon) {
    GBytes* bytes = g_bytes_new(icon.pixels.data(), icon.pixels.size());
    // The pixels are packed RGBA, so a row takes width * 4 bytes: 16 pixels make a rowstride of
    // 64. The buffer has to hold height such rows.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
    // g_bytes_new copied the pixels and the pixbuf holds its own reference to that copy, so
    // neither this reference nor the caller's icon is needed any longer.
    g_bytes_unref(bytes);
    return pixbuf;
}

}  // namespace

// GtkImageMenuItem is deprecated, but it is the item whose image the tray host's menu export
// (dbusmenu) reads and sends as the entry's icon.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

GObjectPtr<GtkWidget> new_icon_menu_item(const IconMenuEntry& entry, OnMenuItem on_item) {
    GtkWidget* item = gtk_image_menu_item_new_with_label(entry.text.c_str());
    // A new widget starts with a floating reference. Sinking it makes it an ordinary one, which
    // the returned pointer takes over; otherwise the first container would claim it.
    g_object_ref_sink(item);
    // Without this, the desktop's setting for images in menus could hide the icon.
    gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(item), TRUE);
    gtk_widget_set_sensitive(item, entry.enabled);
    set_menu_item_icon(item, entry.icon);
    auto* callback = new OnMenuItem(std::move(on_item));
    // The item owns its callback here, unlike in build_gtk_menu where the menu does, because this
    // entry is made on its own and can move between menus.
    g_object_set_data_full(G_OBJECT(item), "vantrel-menu-callback", callback, delete_callback);
    g_object_set_data_full(G_OBJECT(item), kItemIdKey, new std::string(entry.id), delete_string);
    g_signal_connect(item, "activate", G_CALLBACK(on_activate), callback);
    gtk_widget_show(item);
    return GObjectPtr<GtkWidget>(item);
}

// Swaps the whole image widget: a null image takes the icon away, and setting a new one drops the
// item's reference to the one before.
void set_menu_item_icon(GtkWidget* item, const std::optional<RgbaIcon>& icon) {
    GtkWidget* image = nullptr;
    if (icon) {
        GdkPixbuf* pixbuf = new_pixbuf(*icon);
        image = gtk_image_new_from_pixbuf(pixbuf);
        // The image holds its own reference to the pixbuf, so this one is given back.
        g_object_unref(pixbuf);
        gtk_widget_show(image);
    }
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), image);
}

// Gives nothing for items of another kind, for entries without an image, and for images that are
// not held as a pixbuf.
std::optional<RgbaIcon> menu_item_icon(GtkWidget* item) {
    if (!GTK_IS_IMAGE_MENU_ITEM(item)) return std::nullopt;
    GtkWidget* image = gtk_image_menu_item_get_image(GTK_IMAGE_MENU_ITEM(item));
    if (image == nullptr || gtk_image_get_storage_type(GTK_IMAGE(image)) != GTK_IMAGE_PIXBUF) return std::nullopt;
    GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(image));
    RgbaIcon icon{gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), {}};
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            // Rows may be padded, so the offset uses the rowstride and not width * channels. With
            // 3 channels and a rowstride of 16, the pixel at x 2, y 1 starts at byte 1 * 16 + 2 *
            // 3 = 22. Pixels without alpha become opaque.
            const guchar* p = pixels + y * stride + x * channels;
            icon.pixels.insert(icon.pixels.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : guchar{255}});
        }
    return icon;
}

G_GNUC_END_IGNORE_DEPRECATIONS

GObjectPtr<GtkWidget> new_submenu_item(const std::string& text, bool enabled) {
    GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
    g_object_ref_sink(item);
    gtk_widget_set_sensitive(item, enabled);
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
    gtk_widget_show(item);
    return GObjectPtr<GtkWidget>(item);
}

GObjectPtr<GtkMenu> build_gtk_menu(std::span<const MenuItem> items, OnMenuItem on_item) {
    GtkWidget* menu = gtk_menu_new();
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
        gtk_widget_show(widget);
        // The menu sinks the item's floating reference, so the items belong to the menu and go
        // with it.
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
        // A submenu item from new_submenu_item carries no id and is described with an empty one.
        const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(widget), kItemIdKey));
        const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
        out.push_back(MenuItem::entry(id != nullptr ? *id : std::string(), label != nullptr ? label : "",
                                      gtk_widget_get_sensitive(widget) != FALSE));
    }
    // Frees only the list cells; the widgets still belong to the menu.
    g_list_free(children);
    return out;
}

}  // namespace vantrel::shell::desktop
