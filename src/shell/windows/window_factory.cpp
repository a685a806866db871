// Creating windows and their webviews, and the GTK signals that turn into window events.
#include <algorithm>

#include "base/log/log.h"
#include "net/loopback_port_guard.h"
#include "shell/schemes/app_url.h"
#include "shell/link_click_script.h"
#include "shell/page_interface_script.h"
#include "shell/shell_texts.h"
#include "shell/windows/page_notifications.h"
#include "shell/windows/preload_style_script.h"
#include "shell/windows/resize_borders.h"
#include "shell/windows/view_settings.h"
#include "shell/windows/window_menu.h"
#include "shell/windows/windows.h"

namespace vantrel::shell::detail {
namespace {

constexpr log::Category category("vantrel::shell");

// What a GTK or WebKit signal needs to find its window or webview again.
struct SignalTarget {
    // Not owned: the Windows object must outlive the widgets whose signals point to it. The label
    // beside it stands in for an entry pointer, which would dangle once forget_window has erased
    // the entry.
    Windows* windows;
    std::string label;
};

// GObject calls this when a connection ends, by disconnecting or with its instance, so each
// connection frees its own target.
void drop_target(gpointer data, GClosure*) { delete static_cast<SignalTarget*>(data); }

// G_CALLBACK casts the function type away, so the compiler does not check a handler against its
// signal. The handler must take the signal's own arguments first and the SignalTarget last.
template <class Callback>
void connect(gpointer instance, const char* signal, Callback callback, Windows* windows, const std::string& label) {
    g_signal_connect_data(instance, signal, G_CALLBACK(callback), new SignalTarget{windows, label}, drop_target,
                          GConnectFlags{});
}

gboolean on_delete(GtkWidget*, GdkEvent*, SignalTarget* target) {
    // Always handled here: request_close destroys the window itself when nobody holds it back.
    target->windows->request_close(target->label);
    // TRUE stops GTK's default for this signal, which is to destroy the window. Without it a
    // prevented close would still take the window away.
    return TRUE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, SignalTarget* target) {
    WindowEvent event(WindowEvent::Kind::focused, true);
    target->windows->emit_window_event(target->label, event);
    // FALSE lets GTK go on with its own focus handling; the event is only observed here.
    return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, SignalTarget* target) {
    WindowEvent event(WindowEvent::Kind::focused, false);
    target->windows->emit_window_event(target->label, event);
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* state, SignalTarget* target) {
    if (auto* entry = target->windows->find_window(target->label)) {
        // The mask holds the whole new state, so a cleared bit means the window was restored.
        entry->minimized = (state->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        entry->maximized = (state->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        // A maximized or fullscreen window has no edges to drag, so its resize borders are hidden
        // until it leaves that state.
        const bool fills_screen = entry->maximized || (state->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
        if (entry->resize_borders) show_resize_borders(entry->overlay, !fills_screen);
    }
    return FALSE;
}

// The one way out for a window's entry while the loop runs: request_close, Window::destroy,
// destroy_all_windows and a failed create_window all destroy the widget, and the cleanup follows
// from this signal.
void on_destroy(GtkWidget*, SignalTarget* target) { target->windows->forget_window(target->label); }

void on_load_changed(WebKitWebView*, WebKitLoadEvent load_event, SignalTarget* target) {
    if (load_event == WEBKIT_LOAD_STARTED || load_event == WEBKIT_LOAD_FINISHED) {
        // The start and the end of a load both arrive here, so one ordinary load calls the
        // webview's page-load handler twice, with nothing to tell the two apart.
        target->windows->page_load(target->label);
        return;
    }
    // A new page starts without listeners; the old page's are gone with it.
    if (load_event != WEBKIT_LOAD_COMMITTED) return;
    target->windows->page_committed(target->label);
}

// window.close() of a page, or an automation session closing its browsing context.
void on_webview_close(WebKitWebView*, SignalTarget* target) { target->windows->page_asked_to_close(target->label); }

// Every navigation, of the page or of a frame in it, redirects and new windows included, asks
// here before a request goes out.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          SignalTarget* target) {
    // Only these two kinds carry a navigation decision, so the cast below is valid for them alone.
    // Others, such as response decisions, are left to WebKit.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!target->windows->navigation_refused(target->label, url)) return FALSE;
    // Ignoring the decision cancels the navigation, and TRUE tells WebKit that it has been
    // decided. FALSE above leaves it to WebKit's default.
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           SignalTarget* target) {
    target->windows->script_message(target->label, value, reply);
    // TRUE says that the message is handled and that the answer comes through the reply object,
    // not through this return value.
    return TRUE;
}

gboolean on_link_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                         SignalTarget* target) {
    target->windows->link_message(target->label, value, reply);
    return TRUE;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, SignalTarget* target) {
    // Other permissions, such as camera or location, are not decided here and fall to WebKit's
    // default.
    if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
    if (target->windows->page_may_notify(target->label)) {
        webkit_permission_request_allow(request);
    } else {
        webkit_permission_request_deny(request);
    }
    return TRUE;
}

// Always handled here: the shell's own notifications are the only ones a page may show.
gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, SignalTarget* target) {
    target->windows->page_notification(target->label, notification);
    return TRUE;
}

void on_size_allocate(GtkWidget*, GtkAllocation* allocation, SignalTarget* target) {
    // Connected only for the webview that fills the window, so webviews placed over it cause no
    // resize events.
    target->windows->webview_resized(target->label, allocation);
}

gboolean on_inspector_closed(WebKitWebInspector*, SignalTarget* target) {
    // Also reached when the user closes the inspector by hand, which Webview::close_devtools would
    // not notice.
    target->windows->devtools_closed(target->label);
    return FALSE;
}

// Keeps configured sizes positive: 0 and -5 both become 1. To GTK, -1 as a size means "not set",
// so a negative number could otherwise pass as no size at all.
int at_least_one(int value) { return std::max(value, 1); }

// `pages`: the URL patterns the script is added to; null: every page.
void add_top_frame_script(WebKitUserContentManager* content, const std::string& source,
                          const char* const* pages) {
    // Injected at document start, so it runs before the page's own scripts. A null `pages` is
    // WebKit's form for no restriction.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, pages, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The manager holds its own reference, so the one from creation is given back here.
    webkit_user_script_unref(script);
}

// A script of every frame of every page, in a script world of its own.
void add_isolated_script(WebKitUserContentManager* content, std::string_view source, std::string_view world) {
    // Variables of this script stay out of the page's sight and the page's out of its own, while
    // both work on the same document. The views are copied into strings because WebKit reads up to
    // a terminating zero, which a string_view does not promise.
    WebKitUserScript* script = webkit_user_script_new_for_world(
        std::string(source).c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        std::string(world).c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void add_user_scripts(WebKitUserContentManager* content, const std::string& source) {
    // The list ends with null, as WebKit requires. Scripts added this way, the interface script
    // built with the key among them, do not run on a page from elsewhere that the same webview has
    // moved to.
    static const char* const app_pages[] = {"vantrel-app://*/*", nullptr};
    add_top_frame_script(content, source, app_pages);
}

}  // namespace

// Creates nothing yet: the context, scripts and menu are used as windows and webviews are made,
// and the hooks as their signals arrive.
Windows::Windows(WebKitWebContext* context, std::string key, std::vector<std::string> page_scripts,
                 bool automation, WindowHooks hooks, std::vector<AppSubmenu> menu)
    : context(context), key(std::move(key)), page_scripts(std::move(page_scripts)), automation(automation),
      hooks_(std::move(hooks)), menu_(std::move(menu)) {}

// Null for an unknown label. The pointer is into the map and ends with the entry, so look it up
// again after running a handler, which may close the window. The maps are not under labels_mutex
// and belong to the main thread.
WindowEntry* Windows::find_window(const std::string& label) {
    const auto found = windows.find(label);
    return found == windows.end() ? nullptr : &found->second;
}

WebviewEntry* Windows::find_webview(const std::string& label) {
    const auto found = webviews.find(label);
    return found == webviews.end() ? nullptr : &found->second;
}

// For callers that have only WebKit's object: the map is keyed by label, so this walks all
// entries.
WebviewEntry* Windows::find_webview(WebKitWebView* view) {
    for (auto& [label, entry] : webviews) {
        if (entry.view == view) return &entry;
    }
    return nullptr;
}

// Null when there are none. The order is the map's, which need not be the order of creation.
WebviewEntry* Windows::first_webview() { return webviews.empty() ? nullptr : &webviews.begin()->second; }

ErrorOr<void> Windows::create_window(const WindowConfig& config, const std::vector<WebviewConfig>& webview_configs) {
    {
        // Windows and webviews share one set of names: with a window "main" open, a new window may
        // not bring a webview "main". The lock ends with this block because add_webview takes the
        // same mutex. A label given twice within webview_configs passes here and is caught by
        // add_webview.
        std::lock_guard lock(labels_mutex);
        if (window_labels.contains(config.label) || webview_labels.contains(config.label)) {
            return make_error(texts::label_taken(config.label));
        }
        for (const auto& webview : webview_configs) {
            if (webview_labels.contains(webview.label) || window_labels.contains(webview.label)) {
                return make_error(texts::label_taken(webview.label));
            }
        }
    }

    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, config.title.c_str());
    const int width = at_least_one(config.inner_size.width);
    const int height = at_least_one(config.inner_size.height);
    gtk_window_set_default_size(window, width, height);
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_keep_above(window, config.always_on_top);
    gtk_window_set_focus_on_map(window, config.focus);
    if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);

    GdkGeometry geometry{};
    // GTK reads only the fields whose flag is set. With just a minimum of 400 by 300, the zero
    // maximum in the geometry is ignored instead of being taken as a limit.
    int hints = 0;
    if (config.min_size) {
        geometry.min_width = at_least_one(config.min_size->width);
        geometry.min_height = at_least_one(config.min_size->height);
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_size) {
        geometry.max_width = at_least_one(config.max_size->width);
        geometry.max_height = at_least_one(config.max_size->height);
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints != 0) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));

    GtkWidget* overlay = gtk_overlay_new();
    // A window that cannot be resized takes its children's size: ask for the configured one.
    if (!config.resizable) gtk_widget_set_size_request(overlay, width, height);
    if (!menu_.empty()) {
        auto chosen = [this](const std::string& id) { menu_item_chosen(id); };
        GtkAccelGroup* accelerators = build_accelerators(menu_, chosen);
        // The shortcuts are added even when this window shows no menu bar, so they work in every
        // window made with a menu.
        gtk_window_add_accel_group(window, accelerators);
        if (config.menu_bar) {
            GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            gtk_box_pack_start(GTK_BOX(column), build_menu_bar(menu_, accelerators, chosen), FALSE, FALSE, 0);
            gtk_box_pack_start(GTK_BOX(column), overlay, TRUE, TRUE, 0);
            gtk_container_add(GTK_CONTAINER(window), column);
            gtk_widget_show(column);
        }
        // The window keeps its own reference to the group.
        g_object_unref(accelerators);
    }
    // A window holds a single child. With a menu bar the overlay already sits in the column;
    // without one it becomes the child itself.
    if (!gtk_widget_get_parent(overlay)) gtk_container_add(GTK_CONTAINER(window), overlay);
    gtk_widget_show(overlay);

    WindowEntry entry;
    entry.label = config.label;
    entry.window = window;
    entry.overlay = GTK_OVERLAY(overlay);
    // The entry must be in the map before the signals and webviews below, since both find the
    // window by its label.
    windows.emplace(config.label, std::move(entry));
    {
        std::lock_guard lock(labels_mutex);
        window_labels.insert(config.label);
    }

    connect(widget, "delete-event", on_delete, this, config.label);
    connect(widget, "focus-in-event", on_focus_in, this, config.label);
    connect(widget, "focus-out-event", on_focus_out, this, config.label);
    connect(widget, "window-state-event", on_window_state, this, config.label);
    // Connected before any webview is added, so that destroying the widget after a failure runs
    // forget_window and takes back the labels and entries made so far.
    connect(widget, "destroy", on_destroy, this, config.label);

    if (webview_configs.empty()) {
        WebviewConfig only;
        // The single webview takes the window's own label, the one case of a shared name that
        // add_webview lets through.
        only.label = config.label;
        only.page = config.page;
        only.drag_drop = config.drag_drop;
        only.share_web_process_with = config.share_web_process_with;
        only.devtools = config.devtools;
        only.refused_loopback_port = config.refused_loopback_port;
        if (auto added = add_webview(config.label, only); !added) {
            gtk_widget_destroy(widget);
            return added;
        }
    } else {
        for (const auto& webview : webview_configs) {
            if (auto added = add_webview(config.label, webview); !added) {
                // Takes down the webviews already added too: forget_window goes through the list
                // kept in the window's entry.
                gtk_widget_destroy(widget);
                return added;
            }
        }
    }

    // Without the desktop's frame, the window gives its own edges for resizing.
    if (!config.decorations && config.resizable) {
        add_resize_borders(GTK_OVERLAY(overlay));
        // Set once the borders exist. From then on on_window_state shows and hides them, and
        // add_webview lifts them over webviews added later.
        if (WindowEntry* made = find_window(config.label)) made->resize_borders = true;
    }
    if (config.maximized) gtk_window_maximize(window);
    // Set after the webviews, so the window's own handler hears nothing of its construction, nor
    // of a window given up halfway. Events sent before this reach only the common hook.
    if (WindowEntry* made = find_window(config.label)) made->on_event = config.on_event;

    if (config.visible) {
        if (config.focus) {
            gtk_window_present(window);
        } else {
            gtk_widget_show(widget);
        }
    }
    log::debug(category, "window created", {{"label", config.label}});
    return {};
}

ErrorOr<void> Windows::add_webview(const std::string& window_label, const WebviewConfig& config) {
    WindowEntry* window = find_window(window_label);
    if (!window) return make_error(texts::window_not_found(window_label));
    // Made before the label is taken, so a failure here leaves no label behind.
    auto settings = make_view_settings();
    if (!settings) return make_error(settings.error());
    {
        std::lock_guard lock(labels_mutex);
        // A webview may bear the name of its own window but not that of another: in window "main",
        // "main" passes while the name of an open window "tools" is refused. Check and insert stay
        // under one lock, so no reader sees a state in between.
        if (webview_labels.contains(config.label) ||
            (config.label != window_label && window_labels.contains(config.label))) {
            return make_error(texts::label_taken(config.label));
        }
        webview_labels.insert(config.label);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, std::string(bridge_handler_name).c_str(), nullptr);
    // The part after the two colons names the message handler, so bridge and link messages reach
    // separate callbacks although they share one content manager.
    connect(content, "script-message-with-reply-received::vantrel", on_bridge_message, this, config.label);
    // Built for each webview, because it carries the labels of the window and the webview.
    add_user_scripts(content, page_interface_script(key, window_label, config.label));
    // Depends on the same hook that page_may_notify tests, so pages get the script only where a
    // notification could be passed on.
    if (hooks_.page_notification) add_user_scripts(content, std::string(page_notification_script()));
    // Link clicks of every page, remote ones too: whether they may open is checked per caller.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, std::string(link_handler_name).c_str(), nullptr);
    connect(content, "script-message-with-reply-received::vantrelLinks", on_link_message, this, config.label);
    add_top_frame_script(content, std::string(link_click_script()), nullptr);
    add_isolated_script(content, preload_style_script(), preload_style_world);
    for (const auto& script : page_scripts) add_user_scripts(content, script);

    // A related view runs in the web process of the view it names, and takes its web context
    // and automation from it; the user content manager and the settings given here stay its own.
    const WebviewEntry* related =
        config.share_web_process_with.empty() ? nullptr : find_webview(config.share_web_process_with);
    // These properties can be set only while the object is built, hence g_object_new. A name in
    // share_web_process_with that matches no webview is no error: the view is then made with the
    // common context.
    auto* view = WEBKIT_WEB_VIEW(
        related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->view, "settings", settings->get(),
                               "user-content-manager", content, nullptr)
                : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings->get(),
                               "user-content-manager", content, "is-controlled-by-automation",
                               automation ? TRUE : FALSE, nullptr));
    // The view holds the content manager from here on.
    g_object_unref(content);
    GtkWidget* widget = GTK_WIDGET(view);
    // With drag and drop taken by the shell, nothing dropped on the page navigates it.
    if (config.drag_drop) gtk_drag_dest_unset(widget);

    const auto& place = config.placement;
    // No offset and no size means the whole window. The first such webview becomes the overlay's
    // main child, of which there can be only one; a later one is laid over it and stretched.
    const bool fills = place.x == 0 && place.y == 0 && !place.width && !place.height;
    if (fills && !window->has_main_child) {
        gtk_container_add(GTK_CONTAINER(window->overlay), widget);
        window->has_main_child = true;
        window->main_webview = config.label;
        connect(widget, "size-allocate", on_size_allocate, this, config.label);
    } else {
        // Each axis is settled by itself: with a size it starts at its margin and keeps that size,
        // without one it stretches to the far edge. At x 200 with no width, in a window 1000 wide,
        // the webview gets 800.
        gtk_widget_set_halign(widget, place.width ? GTK_ALIGN_START : GTK_ALIGN_FILL);
        gtk_widget_set_valign(widget, place.height ? GTK_ALIGN_START : GTK_ALIGN_FILL);
        gtk_widget_set_margin_start(widget, std::max(place.x, 0));
        gtk_widget_set_margin_top(widget, std::max(place.y, 0));
        gtk_widget_set_size_request(widget, place.width ? at_least_one(*place.width) : -1,
                                    place.height ? at_least_one(*place.height) : -1);
        gtk_overlay_add_overlay(window->overlay, widget);
        // The webview just added lies on top and would cover the borders, taking the pointer from
        // the edges.
        if (window->resize_borders) raise_resize_borders(window->overlay);
    }
    gtk_widget_show(widget);

    WebviewEntry entry;
    entry.label = config.label;
    entry.window_label = window_label;
    entry.view = view;
    entry.on_page_load = config.on_page_load;
    entry.refused_loopback_port = config.refused_loopback_port;
    // Registered before the signals are connected and the page is loaded, because the handlers
    // look the webview up by label.
    webviews.emplace(config.label, std::move(entry));
    window->webviews.push_back(config.label);
    connect(view, "load-changed", on_load_changed, this, config.label);
    connect(view, "close", on_webview_close, this, config.label);
    connect(view, "permission-request", on_permission_request, this, config.label);
    connect(view, "show-notification", on_show_notification, this, config.label);
    if (config.refused_loopback_port) connect(view, "decide-policy", on_decide_policy, this, config.label);
    if (config.devtools) {
        // The inspector is available only with this setting, so it is switched on before the first
        // load.
        webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
        connect(webkit_web_view_get_inspector(view), "closed", on_inspector_closed, this, config.label);
    }

    // Last, so that the scripts, message handlers and navigation check are in place for the very
    // first page.
    webkit_web_view_load_uri(view, page_url(config.page).c_str());
    return {};
}

void Windows::emit_window_event(const std::string& label, WindowEvent& event) {
    // A copy: the handler may close its own window.
    if (const WindowEntry* entry = find_window(label); entry && entry->on_event) {
        const auto own = entry->on_event;
        own(event);
    }
    // The common hook hears the event after the window's own handler, and both get the same
    // object: prevent_close by either one holds the window back.
    hooks_.window_event(label, event);
}

// The webview stays but its page is replaced. forget_window calls the same hook when the webview
// itself goes.
void Windows::page_committed(const std::string& webview_label) { hooks_.page_gone(webview_label); }

void Windows::page_load(const std::string& webview_label) {
    if (const WebviewEntry* webview = find_webview(webview_label); webview && webview->on_page_load) {
        // A copy, because the handler may close the window, which erases the entry and with it the
        // function being run.
        const auto handler = webview->on_page_load;
        handler();
    }
}

void Windows::page_asked_to_close(const std::string& webview_label) {
    if (auto* webview = find_webview(webview_label)) {
        const std::string window = webview->window_label;
        // Put off because this runs inside a signal of the view, which closing would destroy in
        // the middle of its own call. The window's name is copied, as the webview may be gone by
        // then. The whole window is asked to close, along with its other webviews.
        hooks_.defer([this, window] { request_close(window); });
    }
}

bool Windows::navigation_refused(const std::string& webview_label, const char* url) {
    const WebviewEntry* webview = find_webview(webview_label);
    // Without a webview, a port or a URL there is nothing to compare, so the navigation goes on.
    if (!webview || !webview->refused_loopback_port || !url) return false;
    if (!net::web_url_names_loopback_port(url, *webview->refused_loopback_port)) return false;
    log::warn(category, "navigation refused",
              {{"webview", webview_label}, {"reason", net::loopback_port_refusal(*webview->refused_loopback_port)}});
    return true;
}

void Windows::script_message(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply) {
    hooks_.script_message(webview_label, value, reply);
}

void Windows::link_message(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply) {
    if (hooks_.link_message) hooks_.link_message(webview_label, value, reply);
}

bool Windows::page_may_notify(const std::string& webview_label) {
    const WebviewEntry* webview = find_webview(webview_label);
    if (!webview || !hooks_.page_notification) return false;
    // Judged by the page in the view now, not the one it was created with: a webview that has
    // moved on to a web page loses the permission.
    const char* uri = webkit_web_view_get_uri(webview->view);
    return uri && is_app_url(uri);
}

void Windows::page_notification(const std::string& webview_label, WebKitNotification* notification) {
    // Asked again for each notification, since a permission granted earlier may have been for a
    // page that has since been left.
    if (!page_may_notify(webview_label)) return;
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    hooks_.page_notification(title ? title : "", body ? body : "");
}

void Windows::webview_resized(const std::string& webview_label, GtkAllocation* allocation) {
    WebviewEntry* webview = find_webview(webview_label);
    if (!webview) return;
    // GTK allocates again on many occasions; only a new size is a resize.
    if (webview->size.width == allocation->width && webview->size.height == allocation->height) return;
    // Kept in logical points for the comparison above, while the event carries physical pixels:
    // 800 by 600 at scale 2 is sent as 1600 by 1200.
    webview->size = *allocation;
    // Copied because a handler of the event may close the window and erase this webview's entry.
    const std::string window = webview->window_label;
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(webview->view));
    WindowEvent event = WindowEvent::resize(static_cast<unsigned>(std::max(allocation->width, 0) * scale),
                                            static_cast<unsigned>(std::max(allocation->height, 0) * scale));
    emit_window_event(window, event);
}

void Windows::devtools_closed(const std::string& webview_label) {
    if (auto* webview = find_webview(webview_label)) webview->devtools_open = false;
}

void Windows::menu_item_chosen(const std::string& id) {
    if (hooks_.menu_item) hooks_.menu_item(id);
}

bool Windows::request_close(const std::string& label) {
    WindowEntry* entry = find_window(label);
    // False for an unknown label, true for a window already on its way out. The second keeps a
    // handler that calls close again from starting another round of events.
    if (!entry || entry->closing) return entry != nullptr;
    WindowEvent event(WindowEvent::Kind::close_requested);
    emit_window_event(label, event);
    if (event.close_prevented()) return false;
    // Looked up again: a handler may have destroyed the window during the event, and the old
    // pointer would then dangle. A window that is gone counts as closed.
    entry = find_window(label);
    if (!entry) return true;
    entry->closing = true;
    // The destroy signal runs forget_window within this call, so entry is no longer valid
    // afterwards.
    gtk_widget_destroy(GTK_WIDGET(entry->window));
    return true;
}

void Windows::forget_window(const std::string& label) {
    const auto found = windows.find(label);
    // Nothing to do for a window already forgotten, so clear may come before the widgets go.
    if (found == windows.end()) return;
    {
        std::lock_guard lock(labels_mutex);
        // The labels go before any handler runs, so has_window already answers no while the
        // destroyed event is delivered.
        window_labels.erase(label);
        for (const auto& webview : found->second.webviews) webview_labels.erase(webview);
    }
    // Moved out because both are still needed after the entry that holds them has been erased.
    const auto gone = std::move(found->second.webviews);
    const auto own_handler = std::move(found->second.on_event);
    for (const auto& webview : gone) webviews.erase(webview);
    windows.erase(found);
    for (const auto& webview : gone) hooks_.page_gone(webview);

    WindowEvent event(WindowEvent::Kind::destroyed);
    // Called directly, since emit_window_event below no longer finds the entry and reaches only
    // the common hook.
    if (own_handler) own_handler(event);
    emit_window_event(label, event);
    // Checked after the handlers, so one that opens a new window in answer to the event keeps this
    // hook from being called.
    if (windows.empty()) hooks_.last_window_gone();
}

void Windows::destroy_all_windows() {
    std::vector<GtkWidget*> widgets;
    for (auto& [label, entry] : windows) {
        // No close request is sent on this path, and one made by a handler during the teardown is
        // answered without an event.
        entry.closing = true;
        widgets.push_back(GTK_WIDGET(entry.window));
    }
    // A second pass, because each destroy erases an entry through forget_window and would
    // invalidate a loop over the map itself.
    for (GtkWidget* widget : widgets) gtk_widget_destroy(widget);
}

void Windows::clear() {
    // Drops the entries alone: no widget is destroyed, no event is sent and the label sets stay as
    // they are.
    windows.clear();
    webviews.clear();
}

bool Windows::has_window(const std::string& label) const {
    // Reads the label set, not the map, so that other threads can ask without going through the
    // main loop.
    std::lock_guard lock(labels_mutex);
    return window_labels.contains(label);
}

bool Windows::has_webview(const std::string& label) const {
    std::lock_guard lock(labels_mutex);
    return webview_labels.contains(label);
}

std::vector<std::string> Windows::all_window_labels() const {
    std::lock_guard lock(labels_mutex);
    // A copy made under the lock; windows may come and go as soon as it is returned.
    return {window_labels.begin(), window_labels.end()};
}

}  // namespace vantrel::shell::detail
