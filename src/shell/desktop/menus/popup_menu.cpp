#include "shell/desktop/menus/popup_menu.h"

#include <memory>

namespace vantrel::shell::desktop {

namespace {

// One shown menu: the choice is made before the menu reports that it closed, but GTK reports the
// close ("deactivate") before the item's "activate", so the answer waits for the next idle turn.
struct Popup {
    GObjectPtr<GtkMenu> menu;
    std::optional<std::string> chosen;
    OnPopupClosed on_closed;
    bool answered = false;
};

GtkMenu* g_open_menu = nullptr;

gboolean answer(gpointer data) {
    auto* popup = static_cast<Popup*>(data);
    if (g_open_menu == popup->menu.get()) g_open_menu = nullptr;
    auto callback = std::move(popup->on_closed);
    auto chosen = std::move(popup->chosen);
    if (gtk_menu_get_attach_widget(popup->menu.get()) != nullptr) gtk_menu_detach(popup->menu.get());
    delete popup;
    if (callback) callback(std::move(chosen));
    return G_SOURCE_REMOVE;
}

void on_deactivate(GtkMenuShell*, gpointer data) {
    auto* popup = static_cast<Popup*>(data);
    if (popup->answered) return;
    popup->answered = true;
    g_idle_add(answer, popup);
}

// The menu of the items, attached to `parent` and answering `on_closed` once it has closed.
ErrorOr<Popup*> prepare(GtkWidget* parent, std::span<const MenuItem> items, OnPopupClosed on_closed) {
    TRY(check_menu_items(items));
    auto* popup = new Popup;
    popup->on_closed = std::move(on_closed);
    popup->menu = build_gtk_menu(items, [popup](const std::string& id) { popup->chosen = id; });
    GtkMenu* menu = popup->menu.get();
    if (parent != nullptr) gtk_menu_attach_to_widget(menu, parent, nullptr);
    g_signal_connect(menu, "deactivate", G_CALLBACK(on_deactivate), popup);
    g_open_menu = menu;
    return popup;
}

// With no pointer (no grab could be had) the menu does not open and says nothing: answer now.
void answer_if_not_shown(Popup* popup) {
    GtkMenu* menu = popup->menu.get();
    if (!gtk_widget_get_visible(GTK_WIDGET(menu))) on_deactivate(GTK_MENU_SHELL(menu), popup);
}

// A page asks for its menu through a message, with no input event at hand: a click where the
// pointer is over `window` stands in for one. Null without a pointer.
GdkEvent* stand_in_click(GdkWindow* window) {
    if (window == nullptr) return nullptr;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window)));
    if (pointer == nullptr) return nullptr;
    GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
    click->button.window = GDK_WINDOW(g_object_ref(window));  // the event's free drops it
    click->button.send_event = TRUE;
    click->button.time = GDK_CURRENT_TIME;
    click->button.button = GDK_BUTTON_SECONDARY;
    gdk_event_set_device(click, pointer);
    gdk_window_get_device_position_double(window, pointer, &click->button.x, &click->button.y, nullptr);
    return click;
}

struct EventFree {
    void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using EventPtr = std::unique_ptr<GdkEvent, EventFree>;

}  // namespace

ErrorOr<void> popup_menu_at_pointer(GtkWidget* parent, std::span<const MenuItem> items, const GdkEvent* trigger,
                                    OnPopupClosed on_closed) {
    Popup* popup = TRY(prepare(parent, items, std::move(on_closed)));
    GdkWindow* window = parent != nullptr ? gtk_widget_get_window(parent) : nullptr;
    const EventPtr current(gtk_get_current_event());
    const EventPtr click(trigger == nullptr && current == nullptr ? stand_in_click(window) : nullptr);
    gtk_menu_popup_at_pointer(popup->menu.get(), click ? click.get() : trigger);
    answer_if_not_shown(popup);
    return {};
}

ErrorOr<GObjectPtr<GtkMenu>> popup_menu_at_point(GtkWidget* parent, int x, int y, std::span<const MenuItem> items,
                                                 OnPopupClosed on_closed) {
    GdkWindow* window = gtk_widget_get_window(parent);
    if (window == nullptr) return make_error("the menu's widget is not shown");
    Popup* popup = TRY(prepare(parent, items, std::move(on_closed)));
    GObjectPtr<GtkMenu> shown(GTK_MENU(g_object_ref(popup->menu.get())));
    // A widget without a window of its own is placed within its parent's.
    if (!gtk_widget_get_has_window(parent)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(parent, &allocation);
        x += allocation.x;
        y += allocation.y;
    }
    const GdkRectangle point{x, y, 1, 1};
    const EventPtr current(gtk_get_current_event());
    const EventPtr click(current == nullptr ? stand_in_click(window) : nullptr);
    gtk_menu_popup_at_rect(shown.get(), window, &point, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           click ? click.get() : current.get());
    answer_if_not_shown(popup);
    return shown;
}

GtkMenu* open_popup_menu() { return g_open_menu; }

}  // namespace vantrel::shell::desktop
