// The shell's state behind every AppHandle. Fields under "main thread" are touched only on
// the main loop; the label mirror and the native listeners have locks of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/app_config.h"
#include "shell/app_handle.h"
#include "shell/builder.h"
#include "shell/main_thread.h"
#include "shell/managed_services.h"
#include "runtime/runtime.h"
#include "shell/window.h"

namespace vantrel::shell::detail {

struct WebviewEntry {
    std::string label;
    std::string window_label;
    WebKitWebView* view = nullptr;  // owned by its window's widget tree
    // Page listeners: event name -> listener ids of the current page.
    std::map<std::string, std::set<std::uint64_t>> listeners;
};

struct WindowEntry {
    std::string label;
    GtkWindow* window = nullptr;
    GtkOverlay* overlay = nullptr;
    bool has_main_child = false;
    std::vector<std::string> webviews;
    bool minimized = false;
    bool maximized = false;
    bool closing = false;
};

struct Core : std::enable_shared_from_this<Core> {
    // Set at build, read-only afterwards.
    std::string key;
    AppConfig config;
    std::shared_ptr<ManagedServices> services;
    SetupStep setup;
    InvokeHandler invoke_handler;
    std::vector<WindowEventHandler> window_event_handlers;
    std::vector<std::shared_ptr<Plugin>> plugins;
    std::shared_ptr<const CommandAccess> access;
    bool automation = false;
    std::unique_ptr<rt::Runtime> runtime;
    MainThread main;

    // Main thread.
    WebKitWebContext* context = nullptr;
    std::map<std::string, WindowEntry> windows;
    std::map<std::string, WebviewEntry> webviews;
    RunEventCallback run_callback;
    GMainLoop* loop = nullptr;
    bool running = false;
    bool exiting = false;
    bool ended = false;
    int exit_code = 0;
    std::optional<Error> setup_error;
    std::vector<guint> signal_sources;

    // Any thread: which labels exist, for lookups that must not wait for the main loop.
    mutable std::mutex labels_mutex;
    std::set<std::string> window_labels;
    std::set<std::string> webview_labels;

    // Any thread: native listeners.
    std::mutex native_mutex;
    std::map<std::uint64_t, std::pair<std::string, AppHandle::NativeListener>> native_listeners;
    std::atomic<std::uint64_t> next_native_listener{1};

    AppHandle handle() { return AppHandle(shared_from_this()); }

    // Windows and webviews (window_factory.cpp), main thread.
    ErrorOr<void> create_window(const WindowConfig& window, const std::vector<WebviewConfig>& webviews);
    ErrorOr<void> add_webview(const std::string& window_label, const WebviewConfig& webview);
    WindowEntry* find_window(const std::string& label);
    WebviewEntry* find_webview(const std::string& label);
    WebviewEntry* find_webview(WebKitWebView* view);
    void emit_window_event(const std::string& label, WindowEvent& event);
    // Close as the close button does; true when the window is going.
    bool request_close(const std::string& label);
    void forget_window(const std::string& label);
    void destroy_all_windows();

    // Command bridge (command_bridge.cpp), main thread.
    void on_script_message(const std::string& webview_label, JSCValue* value, WebKitScriptMessageReply* reply);
    void route(Invocation call);
    // Shell commands (shell_commands.cpp), main thread; after the capability check.
    void run_shell_command(Invocation& call, const Admission& admission);

    // Events (event_emitter.cpp), main thread.
    void emit_event(const std::string* target, const std::string& event, const nlohmann::json& payload);

    // Exit (exit_control.cpp), main thread.
    void request_exit(std::optional<int> code);
    void finish_exit(int code);
    void deliver_run_event(RunEvent& event);
    void install_signal_handlers();
    void remove_signal_handlers();

    // URI schemes (uri_schemes.cpp), main thread at build.
    void register_scheme(const std::string& scheme, SchemeHandler handler);

    // Automation (automation.cpp), main thread at build.
    void enable_automation();

    // Releases every GTK and WebKit object; main thread.
    void release();
};

}  // namespace vantrel::shell::detail
