/*
 * Lays eight invisible event boxes over a window's content, one for each edge and corner, and
 * turns a primary press on one into a resize drag. Each box carries a pointer to its row in a
 * constant table, set before its signals are connected; the handlers read the edge and cursor from
 * it, and raising and showing use it to tell zones from webviews. No other state is kept, so the
 * overlay's children are the only record of the zones.
 */
#include "shell/windows/resize_borders.h"

#include <array>

namespace vantrel::shell::detail {
namespace {

// Marks the overlay's zones, so that they are found again among its children.
constexpr const char* zone_key = "vantrel-resize-edge";

struct Zone {
    GdkWindowEdge edge;
    const char* cursor;
    GtkAlign halign;
    GtkAlign valign;
    int width;   // -1: the window's whole width
    int height;  // -1: the window's whole height
};

// The corners come after the edges because later overlay children lie on top: at the top left, the
// 12 by 12 corner covers the first 12 points of the 5 deep north and west strips, so a press there
// resizes both ways.
constexpr std::array<Zone, 8> zones{{
    {GDK_WINDOW_EDGE_NORTH, "n-resize", GTK_ALIGN_FILL, GTK_ALIGN_START, -1, resize_edge_depth},
    {GDK_WINDOW_EDGE_SOUTH, "s-resize", GTK_ALIGN_FILL, GTK_ALIGN_END, -1, resize_edge_depth},
    {GDK_WINDOW_EDGE_WEST, "w-resize", GTK_ALIGN_START, GTK_ALIGN_FILL, resize_edge_depth, -1},
    {GDK_WINDOW_EDGE_EAST, "e-resize", GTK_ALIGN_END, GTK_ALIGN_FILL, resize_edge_depth, -1},
    {GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize", GTK_ALIGN_START, GTK_ALIGN_START, resize_corner_reach, resize_corner_reach},
    {GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize", GTK_ALIGN_END, GTK_ALIGN_START, resize_corner_reach, resize_corner_reach},
    {GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize", GTK_ALIGN_START, GTK_ALIGN_END, resize_corner_reach, resize_corner_reach},
    {GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize", GTK_ALIGN_END, GTK_ALIGN_END, resize_corner_reach, resize_corner_reach},
}};

const Zone* zone_of(GtkWidget* widget) {
    return static_cast<const Zone*>(g_object_get_data(G_OBJECT(widget), zone_key));
}

gboolean on_press(GtkWidget* widget, GdkEventButton* press, gpointer) {
    // GTK also sends double and triple presses to this handler; only the plain press may start a
    // drag. FALSE lets the event go on to others.
    if (press->type != GDK_BUTTON_PRESS || press->button != GDK_BUTTON_PRIMARY) return FALSE;
    const Zone* zone = zone_of(widget);
    auto* window = GTK_WINDOW(gtk_widget_get_toplevel(widget));
    // For a widget outside any window, gtk_widget_get_toplevel returns its topmost ancestor, hence
    // the check.
    if (zone == nullptr || !gtk_widget_is_toplevel(GTK_WIDGET(window))) return FALSE;
    gtk_window_begin_resize_drag(window, zone->edge, static_cast<int>(press->button), static_cast<int>(press->x_root),
                                 static_cast<int>(press->y_root), press->time);
    return TRUE;
}

// The window that the overlay made for the zone exists once the zone is realized.
void on_realize(GtkWidget* widget, gpointer) {
    const Zone* zone = zone_of(widget);
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (zone == nullptr || surface == nullptr) return;
    GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), zone->cursor);
    gdk_window_set_cursor(surface, cursor);
    // The GDK window holds its own reference to the cursor.
    if (cursor != nullptr) g_object_unref(cursor);
}

template <class Each>
void for_each_zone(GtkOverlay* overlay, Each each) {
    // The list is a copy, so the callback may reorder the overlay's children during the walk.
    GList* children = gtk_container_get_children(GTK_CONTAINER(overlay));
    for (GList* child = children; child != nullptr; child = child->next) {
        if (zone_of(GTK_WIDGET(child->data)) != nullptr) each(GTK_WIDGET(child->data));
    }
    g_list_free(children);
}

}  // namespace

void add_resize_borders(GtkOverlay* overlay) {
    for (const Zone& zone : zones) {
        // The overlay gives each of its children a window of its own, above the webviews, which
        // carries the cursor; the event box takes the presses there and draws nothing.
        GtkWidget* box = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
        // Stores the row's address without a destroy function, so the table must outlive the
        // widgets; the const_cast only suits the C signature.
        g_object_set_data(G_OBJECT(box), zone_key, const_cast<Zone*>(&zone));
        gtk_widget_set_halign(box, zone.halign);
        gtk_widget_set_valign(box, zone.valign);
        gtk_widget_set_size_request(box, zone.width, zone.height);
        gtk_widget_add_events(box, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(box, "button-press-event", G_CALLBACK(on_press), nullptr);
        g_signal_connect_after(box, "realize", G_CALLBACK(on_realize), nullptr);
        gtk_overlay_add_overlay(overlay, box);
        gtk_widget_show(box);
    }
}

void raise_resize_borders(GtkOverlay* overlay) {
    // Position -1 is the top. Moving the zones there one by one in their present order keeps the
    // corners above the edges.
    for_each_zone(overlay, [overlay](GtkWidget* zone) { gtk_overlay_reorder_overlay(overlay, zone, -1); });
}

void show_resize_borders(GtkOverlay* overlay, bool shown) {
    for_each_zone(overlay, [shown](GtkWidget* zone) { gtk_widget_set_visible(zone, shown); });
}

}  // namespace vantrel::shell::detail
