#include "shell/desktop/popup_menu.h"

#include <memory>

#include "shell/desktop/gtk_menu.h"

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

}  // namespace

ErrorOr<void> popup_menu_at_pointer(GtkWidget* parent, std::span<const MenuItem> items, const GdkEvent* trigger,
                                    OnPopupClosed on_closed) {
    TRY(check_menu_items(items));
    auto* popup = new Popup;
    popup->on_closed = std::move(on_closed);
    popup->menu = build_gtk_menu(items, [popup](const std::string& id) { popup->chosen = id; });
    GtkMenu* menu = popup->menu.get();
    if (parent != nullptr) gtk_menu_attach_to_widget(menu, parent, nullptr);
    g_signal_connect(menu, "deactivate", G_CALLBACK(on_deactivate), popup);
    g_open_menu = menu;
    GdkWindow* window = parent != nullptr ? gtk_widget_get_window(parent) : nullptr;
    GdkEvent* current = gtk_get_current_event();
    GdkDevice* pointer =
        window != nullptr ? gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))) : nullptr;
    if (trigger != nullptr || current != nullptr || pointer == nullptr) {
        gtk_menu_popup_at_pointer(menu, trigger);
    } else {
        // A page asks for its menu through a message, with no input event at hand: stand in a
        // click where the pointer is over the parent's window.
        GdkEvent* click = gdk_event_new(GDK_BUTTON_PRESS);
        click->button.window = GDK_WINDOW(g_object_ref(window));  // the event's free drops it
        click->button.send_event = TRUE;
        click->button.time = GDK_CURRENT_TIME;
        click->button.button = GDK_BUTTON_SECONDARY;
        gdk_event_set_device(click, pointer);
        gdk_window_get_device_position_double(window, pointer, &click->button.x, &click->button.y, nullptr);
        gtk_menu_popup_at_pointer(menu, click);
        gdk_event_free(click);
    }
    if (current != nullptr) gdk_event_free(current);
    // With no pointer (no grab could be had) the menu does not open and says nothing: answer now.
    if (!gtk_widget_get_visible(GTK_WIDGET(menu))) on_deactivate(GTK_MENU_SHELL(menu), popup);
    return {};
}

GtkMenu* open_popup_menu() { return g_open_menu; }

}  // namespace vantrel::shell::desktop
