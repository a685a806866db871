// Windows and their webviews, found by label: creating them, the GTK and WebKit signals that
// turn into window events, closing as the close button does. Main thread, except the label
// mirror, which answers any thread without waiting for the main loop.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/error.h"
#include "shell/app_config.h"
#include "shell/windows/window_event.h"

namespace vantrel::shell::detail {

struct WebviewEntry {
    std::string label;
    std::string window_label;
    WebKitWebView* view = nullptr;  // owned by its window's widget tree
    bool devtools_open = false;
    GtkAllocation size{0, 0, -1, -1};  // the last size told as a resize
    std::function<void()> on_page_load;
    std::optional<std::uint16_t> refused_loopback_port;  // WebviewConfig's
};

struct WindowEntry {
    std::string label;
    GtkWindow* window = nullptr;
    GtkOverlay* overlay = nullptr;
    bool has_main_child = false;
    std::string main_webview;  // the webview that fills the window; its size is the window's resize
    std::vector<std::string> webviews;
    bool minimized = false;
    bool maximized = false;
    bool resize_borders = false;  // resized from its own edges (no desktop frame)
    bool closing = false;
    std::function<void(WindowEvent&)> on_event;  // its own handler (WindowConfig::on_event)
};

// What the windows tell the rest of the shell, all on the main thread.
struct WindowHooks {
    // A window event for the program's handlers.
    std::function<void(const std::string& window_label, WindowEvent& event)> window_event;
    // A page message on a webview's bridge.
    std::function<void(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply)>
        script_message;
    // A link click that a page hands to the URL opener.
    std::function<void(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply)>
        link_message;
    // A webview's page was replaced, or the webview is gone.
    std::function<void(const std::string& webview_label)> page_gone;
    // The last window has gone.
    std::function<void()> last_window_gone;
    // Runs `work` later on the main loop.
    std::function<void(std::function<void()> work)> defer;
    // An item of the application menu was chosen (by the menu or its accelerator).
    std::function<void(const std::string& id)> menu_item;
    // A web notification of one of the shell's own pages; absent: pages may not notify.
    std::function<void(std::string title, std::string body)> page_notification;
};

class Windows {
public:
    // What every webview is made with: the shared web context, the page-call key and the
    // program's page scripts; under automation, webviews say they are controlled by it.
    Windows(WebKitWebContext* context, std::string key, std::vector<std::string> page_scripts,
            bool automation, WindowHooks hooks, std::vector<AppSubmenu> menu = {});
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    ErrorOr<void> create_window(const WindowConfig& window, const std::vector<WebviewConfig>& webviews);
    ErrorOr<void> add_webview(const std::string& window_label, const WebviewConfig& webview);
    WindowEntry* find_window(const std::string& label);
    WebviewEntry* find_webview(const std::string& label);
    WebviewEntry* find_webview(WebKitWebView* view);
    // The webview with the lowest label, or null without webviews.
    WebviewEntry* first_webview();
    // Close as the close button does; true when the window is going.
    bool request_close(const std::string& label);
    void destroy_all_windows();
    // Forgets every window and webview; their widgets are gone already.
    void clear();

    // Any thread: which labels exist.
    [[nodiscard]] bool has_window(const std::string& label) const;
    [[nodiscard]] bool has_webview(const std::string& label) const;
    [[nodiscard]] std::vector<std::string> all_window_labels() const;

    // Called by the signal handlers.
    void emit_window_event(const std::string& label, WindowEvent& event);
    void forget_window(const std::string& label);
    void page_committed(const std::string& webview_label);
    void page_load(const std::string& webview_label);
    void page_asked_to_close(const std::string& webview_label);
    // Whether the webview keeps away from `url` (its refused port on the loopback interface).
    bool navigation_refused(const std::string& webview_label, const char* url);
    void script_message(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply);
    void link_message(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply);
    // Whether the page of the webview may show web notifications: one of the shell's own, when
    // they may notify at all.
    bool page_may_notify(const std::string& webview_label);
    void page_notification(const std::string& webview_label, WebKitNotification* notification);
    void webview_resized(const std::string& webview_label, GtkAllocation* allocation);
    void devtools_closed(const std::string& webview_label);
    void menu_item_chosen(const std::string& id);

private:
    WebKitWebContext* context;
    std::string key;
    std::vector<std::string> page_scripts;
    bool automation;
    WindowHooks hooks_;
    std::vector<AppSubmenu> menu_;

    std::map<std::string, WindowEntry> windows;
    std::map<std::string, WebviewEntry> webviews;

    mutable std::mutex labels_mutex;
    std::set<std::string> window_labels;
    std::set<std::string> webview_labels;
};

}  // namespace vantrel::shell::detail
