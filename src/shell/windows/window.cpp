// Window operations by label, carried out on the main loop.
#include "shell/windows/window.h"

#include <algorithm>

#include "shell/shell_core.h"
#include "shell/shell_texts.h"

namespace vantrel::shell {
namespace {

using detail::Core;
using detail::WindowEntry;

using Action = std::function<void(Core&, WindowEntry&)>;

// Called on the main thread, at once; from another thread, posted (the window must exist now).
ErrorOr<void> act(const AppHandle& app, const std::string& label, Action action) {
    const auto& core = app.core();
    // On the main thread the action runs before the call returns, so a following query sees its
    // effect, and one lookup is enough because nothing can run in between.
    if (core->main->is_current()) {
        WindowEntry* entry = core->windows->find_window(label);
        if (!entry) return make_error(texts::window_not_found(label));
        action(*core, *entry);
        return {};
    }
    if (!app.get_webview_window(label)) return make_error(texts::window_not_found(label));
    // The closure keeps a label, not the entry: the window may be destroyed before the loop gets
    // here. The lookup then finds nothing and the action is dropped, while the caller already has
    // its success.
    auto run = [core, label, action = std::move(action)] {
        if (WindowEntry* entry = core->windows->find_window(label)) action(*core, *entry);
    };
    if (!core->main->invoke(std::move(run))) return make_error(std::string(texts::loop_ended));
    return {};
}

// The reading counterpart of act: the value comes back through the loop's call, so a missing
// window is reported even when it went after the caller asked. T is named at each use, because it
// cannot be deduced from a lambda passed as a std::function.
template <class T>
ErrorOr<T> query(const AppHandle& app, const std::string& label, std::function<T(WindowEntry&)> read) {
    auto core = app.core();
    return core->main->call<T>([core, label, read = std::move(read)]() -> ErrorOr<T> {
        WindowEntry* entry = core->windows->find_window(label);
        if (!entry) return make_error(texts::window_not_found(label));
        return read(*entry);
    });
}

}  // namespace

ErrorOr<void> Window::show() const {
    return act(app_, label_, [](Core&, WindowEntry& w) { gtk_widget_show(GTK_WIDGET(w.window)); });
}

ErrorOr<void> Window::hide() const {
    return act(app_, label_, [](Core&, WindowEntry& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}

ErrorOr<void> Window::set_focus() const {
    // Presenting does more than focus: GTK also shows a hidden window and restores a minimized
    // one.
    return act(app_, label_, [](Core&, WindowEntry& w) { gtk_window_present(w.window); });
}

ErrorOr<void> Window::minimize() const {
    // A request to the window manager. Window::is_minimized changes only when the window-state
    // signal reports the new state.
    return act(app_, label_, [](Core&, WindowEntry& w) { gtk_window_iconify(w.window); });
}

ErrorOr<void> Window::unminimize() const {
    return act(app_, label_, [](Core&, WindowEntry& w) { gtk_window_deiconify(w.window); });
}

ErrorOr<void> Window::toggle_maximize() const {
    return act(app_, label_, [](Core&, WindowEntry& w) {
        if (gtk_window_is_maximized(w.window)) {
            gtk_window_unmaximize(w.window);
        } else {
            gtk_window_maximize(w.window);
        }
    });
}

ErrorOr<void> Window::start_dragging() const {
    return act(app_, label_, [](Core&, WindowEntry& w) {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        // The position is in root coordinates, as the move drag expects. It is read from the
        // pointer because there is no button event at hand here, which is also why the time is
        // GDK_CURRENT_TIME.
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(w.window, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
    });
}

ErrorOr<void> Window::close() const {
    // The label is a copy held by the closure, since the window's entry can be erased while
    // request_close is still running. Its answer is not passed on: a close that a handler
    // prevented also counts as success here.
    return act(app_, label_, [label = label_](Core& core, WindowEntry&) { core.windows->request_close(label); });
}

ErrorOr<void> Window::destroy() const {
    return act(app_, label_, [](Core&, WindowEntry& w) {
        // Set before the widget goes, so that a request_close made during the teardown returns at
        // once instead of sending a close request. The destroy signal then erases this entry
        // through forget_window, so w must not be used after the next call.
        w.closing = true;
        gtk_widget_destroy(GTK_WIDGET(w.window));
    });
}

ErrorOr<void> Window::maximize() const {
    return act(app_, label_, [](Core&, WindowEntry& w) { gtk_window_maximize(w.window); });
}

ErrorOr<void> Window::set_title(std::string title) const {
    return act(app_, label_, [title = std::move(title)](Core&, WindowEntry& w) {
        gtk_window_set_title(w.window, title.c_str());
    });
}

ErrorOr<void> Window::set_inner_size(PhysicalSize size) const {
    return act(app_, label_, [size](Core&, WindowEntry& w) {
        // GTK sizes windows in logical points. The factor is held at 1 or more, which also keeps
        // the division below from dividing by zero.
        const unsigned scale = static_cast<unsigned>(std::max(gtk_widget_get_scale_factor(GTK_WIDGET(w.window)), 1));
        const auto points = [scale](unsigned pixels) {
            // The division drops the remainder: 1601 pixels at scale 2 become 800 points. A size
            // of 0 becomes 1, since GTK wants a positive size, and the upper bound keeps the cast
            // to int in range.
            return static_cast<int>(std::clamp(pixels / scale, 1u, static_cast<unsigned>(G_MAXINT)));
        };
        gtk_window_resize(w.window, points(size.width), points(size.height));
    });
}

ErrorOr<void> Window::set_outer_position(int x, int y) const {
    return act(app_, label_, [x, y](Core&, WindowEntry& w) {
        const int scale = std::max(gtk_widget_get_scale_factor(GTK_WIDGET(w.window)), 1);
        // Takes back an earlier centring, which would otherwise place the window anew when it is
        // shown.
        gtk_window_set_position(w.window, GTK_WIN_POS_NONE);
        // Negative places are kept, for monitors left of or above the origin. Division rounds
        // toward zero: -101 at scale 2 becomes -50.
        gtk_window_move(w.window, x / scale, y / scale);
    });
}

ErrorOr<void> Window::center() const {
    return act(app_, label_, [](Core&, WindowEntry& w) {
        gtk_window_set_position(w.window, GTK_WIN_POS_CENTER);
        if (!gtk_widget_get_visible(GTK_WIDGET(w.window))) return;
        // A window on screen is moved now: the position only applies when it is shown.
        GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(w.window));
        GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface) : nullptr;
        if (!monitor) return;
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        int width = 0, height = 0;
        gtk_window_get_size(w.window, &width, &height);
        // The work area leaves out panels, and its origin counts because the monitor need not
        // start at 0. With area.x 1920, a work area 1920 wide and a window 800 wide, x is 1920 +
        // 560 = 2480. A window larger than the area gets an offset before its start.
        gtk_window_move(w.window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
    });
}

ErrorOr<double> Window::scale_factor() const {
    return query<double>(app_, label_, [](WindowEntry& w) {
        return static_cast<double>(std::max(gtk_widget_get_scale_factor(GTK_WIDGET(w.window)), 1));
    });
}

ErrorOr<PhysicalSize> Window::inner_size() const {
    return query<PhysicalSize>(app_, label_, [](WindowEntry& w) {
        const int scale = std::max(gtk_widget_get_scale_factor(GTK_WIDGET(w.window)), 1);
        int width = 0, height = 0;
        gtk_window_get_size(w.window, &width, &height);
        // The reverse of set_inner_size: 800 by 600 points at scale 2 answer 1600 by 1200 pixels.
        // A remainder dropped there does not come back, so 1601 set reads as 1600.
        return PhysicalSize{static_cast<unsigned>(std::max(width, 0) * scale),
                            static_cast<unsigned>(std::max(height, 0) * scale)};
    });
}

ErrorOr<std::optional<PhysicalSize>> Window::current_monitor_size() const {
    return query<std::optional<PhysicalSize>>(app_, label_, [](WindowEntry& w) -> std::optional<PhysicalSize> {
        GtkWidget* widget = GTK_WIDGET(w.window);
        // A window that was never shown has no surface yet; making one does not show it.
        gtk_widget_realize(widget);
        GdkWindow* surface = gtk_widget_get_window(widget);
        if (!surface) return std::nullopt;
        GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(surface), surface);
        if (!monitor) return std::nullopt;
        GdkRectangle geometry;
        gdk_monitor_get_geometry(monitor, &geometry);
        // The monitor's own factor, not the window's, because the geometry belongs to the monitor:
        // 1920 by 1080 at scale 2 gives 3840 by 2160.
        const int scale = std::max(gdk_monitor_get_scale_factor(monitor), 1);
        return PhysicalSize{static_cast<unsigned>(std::max(geometry.width, 0) * scale),
                            static_cast<unsigned>(std::max(geometry.height, 0) * scale)};
    });
}

ErrorOr<bool> Window::is_visible() const {
    return query<bool>(app_, label_, [](WindowEntry& w) { return gtk_widget_get_visible(GTK_WIDGET(w.window)) != 0; });
}

ErrorOr<bool> Window::is_focused() const {
    return query<bool>(app_, label_, [](WindowEntry& w) { return gtk_window_is_active(w.window) != 0; });
}

ErrorOr<bool> Window::is_maximized() const {
    return query<bool>(app_, label_, [](WindowEntry& w) { return gtk_window_is_maximized(w.window) != 0; });
}

ErrorOr<bool> Window::is_minimized() const {
    // Read from the entry, where on_window_state keeps the last state that GDK reported.
    return query<bool>(app_, label_, [](WindowEntry& w) { return w.minimized; });
}

ErrorOr<bool> Window::is_resizable() const {
    return query<bool>(app_, label_, [](WindowEntry& w) { return gtk_window_get_resizable(w.window) != 0; });
}

ErrorOr<std::string> Window::title() const {
    return query<std::string>(app_, label_, [](WindowEntry& w) {
        const char* title = gtk_window_get_title(w.window);
        // GTK gives null for a window without a title, and a std::string must not be built from
        // null.
        return std::string(title ? title : "");
    });
}

ErrorOr<std::vector<std::string>> Window::webview_labels() const {
    // The list is copied on the main loop, so the caller holds no reference into the entry. Labels
    // stand in the order in which the webviews were added.
    return query<std::vector<std::string>>(app_, label_, [](WindowEntry& w) { return w.webviews; });
}

}  // namespace vantrel::shell
