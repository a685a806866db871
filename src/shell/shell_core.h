// The shell behind every AppHandle: what the program built it with, and the components it
// owns and wires together. Each component keeps its own state; Core only connects them. Fields
// under "main thread" are touched only on the main loop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "runtime/runtime.h"
#include "shell/app_config.h"
#include "shell/app_handle.h"
#include "shell/automation/automation.h"
#include "shell/bridge/command_bridge.h"
#include "shell/builder.h"
#include "shell/dispatch/command_table.h"
#include "shell/events/events.h"
#include "shell/exit/exit_control.h"
#include "shell/main_thread.h"
#include "shell/dispatch/managed_services.h"
#include "shell/menus/page_menus.h"
#include "shell/schemes/uri_schemes.h"
#include "shell/windows/windows.h"

namespace vantrel::shell::detail {

// What the program built the shell with.
struct CoreSetup {
    std::string key;
    AppConfig config;
    std::shared_ptr<ManagedServices> services;
    SetupStep setup;
    // The program's commands and the shell's own, in one table.
    std::shared_ptr<const dispatch::CommandTable> commands;
    std::vector<std::string> page_scripts;
    std::vector<WindowEventHandler> window_event_handlers;
    std::vector<MenuEventHandler> menu_event_handlers;
    std::shared_ptr<const CommandAccess> access;
    PageNotificationHandler page_notifications;
    bool automation = false;
    std::size_t worker_threads = 2;
};

struct Core : std::enable_shared_from_this<Core> {
    // Main thread, after gtk_init: the web context and every component, wired.
    static std::shared_ptr<Core> create(CoreSetup setup);
    ~Core();

    // Set at build, read-only afterwards.
    AppConfig config;
    std::shared_ptr<ManagedServices> services;
    SetupStep setup;
    std::vector<WindowEventHandler> window_event_handlers;
    std::vector<MenuEventHandler> menu_event_handlers;
    std::unique_ptr<rt::Runtime> runtime;
    std::shared_ptr<MainThread> main = std::make_shared<MainThread>();

    // Main thread.
    WebKitWebContext* context = nullptr;
    RunEventCallback run_callback;
    GMainLoop* loop = nullptr;
    std::optional<Error> setup_error;

    // The components, in the order they are made.
    std::unique_ptr<Windows> windows;
    std::unique_ptr<Events> events;
    std::shared_ptr<PageMenus> menus = std::make_shared<PageMenus>();
    std::unique_ptr<ExitControl> exit;
    std::unique_ptr<CommandBridge> bridge;
    std::unique_ptr<UriSchemes> schemes;
    std::unique_ptr<Automation> automation;

    AppHandle handle() { return AppHandle(shared_from_this()); }

    // Main thread. Fails once the loop has ended.
    ErrorOr<void> create_window(const WindowConfig& window, const std::vector<WebviewConfig>& webviews);
    void register_scheme(const std::string& scheme, SchemeHandler handler);

    // Releases every GTK and WebKit object; main thread.
    void release();

private:
    Core() = default;
    void wire(CoreSetup& setup);
};

}  // namespace vantrel::shell::detail
