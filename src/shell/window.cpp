// Window operations by label, carried out on the main loop.
#include "shell/window.h"

#include "shell/shell_core.h"
#include "shell/shell_texts.h"

namespace vantrel::shell {
namespace {

using detail::Core;
using detail::WindowEntry;

using Action = std::function<void(Core&, WindowEntry&)>;

// Called on the main thread, at once; from another thread, posted (the window must exist now).
ErrorOr<void> act(const AppHandle& app, const std::string& label, Action action) {
    // The main-thread path looks the window up and acts within this call, so its success means
    // that the action has run.
    const auto& core = app.core();
    if (core->main->is_current()) {
        WindowEntry* entry = core->windows->find_window(label);
        if (!entry) return make_error(texts::window_not_found(label));
        action(*core, *entry);
        return {};
    }
    // Off the main thread the label is checked through the app handle, so that an unknown window
    // is reported now; the posted action has no way to return an error.
    if (!app.get_webview_window(label)) return make_error(texts::window_not_found(label));
    // Holds its own copies of core and label, because it may run after this call and its arguments
    // are gone.
    auto run = [core, label, action = std::move(action)] {
        // Looked up again, as the window can go between the check and the run; the action is then
        // dropped, though the caller was told of success.
        if (WindowEntry* entry = core->windows->find_window(label)) action(*core, *entry);
    };
    if (!core->main->invoke(std::move(run))) return make_error(std::string(texts::loop_ended));
    return {};
}

// Unlike act, hands back what the main loop read: a missing window and the value itself both come
// through call's result. The value is returned by value, so no pointer into the entry leaves the
// lambda.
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
    // Presenting does more than focus: GTK also shows a hidden window and may raise or deiconify
    // it.
    return act(app_, label_, [](Core&, WindowEntry& w) { gtk_window_present(w.window); });
}

ErrorOr<void> Window::minimize() const {
    return act(app_, label_, [](Core&, WindowEntry& w) { gtk_window_iconify(w.window); });
}

ErrorOr<void> Window::unminimize() const {
    return act(app_, label_, [](Core&, WindowEntry& w) { gtk_window_deiconify(w.window); });
}

ErrorOr<void> Window::toggle_maximize() const {
    return act(app_, label_, [](Core&, WindowEntry& w) {
        // The state is read when the action runs, so a posted toggle goes by the window as it is
        // then.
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
        // No press event is at hand here, so the drag starts from the pointer's present position
        // in root coordinates, which GTK expects, with GDK_CURRENT_TIME in place of an event's
        // time.
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(w.window, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
    });
}

ErrorOr<void> Window::close() const {
    // Only asks for the close, which a handler can prevent, so success does not mean that the
    // window is gone.
    return act(app_, label_, [label = label_](Core& core, WindowEntry&) { core.windows->request_close(label); });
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
    return query<std::vector<std::string>>(app_, label_, [](WindowEntry& w) { return w.webviews; });
}

}  // namespace vantrel::shell
