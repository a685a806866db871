// Making the shell's components and wiring them: each tells the others what happened through
// the hooks given here, never through their state.
#include "shell/shell_core.h"

#include "shell/bridge/commands.h"
#include "shell/sandbox/web_sandbox.h"
#include "shell/shell_texts.h"
#include "shell/windows/window.h"
#include "shell/windows/page_notifications.h"

namespace vantrel::shell::detail {

// Wiring needs an owned object: weak_from_this and handle() work only once a shared pointer holds
// the core, so neither could be used in the constructor.
std::shared_ptr<Core> Core::create(CoreSetup setup) {
    std::shared_ptr<Core> core(new Core);
    core->wire(setup);
    return core;
}

// Members go in reverse order of declaration: automation, schemes, bridge and events before the
// windows they were given, and the windows before the runtime. The web context is a plain pointer
// and is released in release(), not here.
Core::~Core() = default;

void Core::wire(CoreSetup& made) {
    config = std::move(made.config);
    services = std::move(made.services);
    setup = std::move(made.setup);
    window_event_handlers = std::move(made.window_event_handlers);
    menu_event_handlers = std::move(made.menu_event_handlers);
    runtime = std::make_unique<rt::Runtime>(made.worker_threads);
    context = webkit_web_context_new();
    // Before the first view: a web process is started in the sandbox or not at all.
    enable_web_sandbox(context);

    // The components live as long as the core: what they call back finds it alive.
    auto app = [this] { return handle(); };
    std::weak_ptr<Core> weak = weak_from_this();

    // The hooks capture the core and look up bridge, events and exit when called, since those are
    // made further down. None of these hooks may fire before wire() has finished, or it would find
    // a null component.
    WindowHooks window_hooks;
    window_hooks.window_event = [this](const std::string& label, WindowEvent& event) {
        const Window window(handle(), label);
        for (const auto& handler : window_event_handlers) handler(window, event);
    };
    window_hooks.script_message = [this](const std::string& label, JSCValue* value, WebKitScriptMessageReply* reply) {
        bridge->on_script_message(label, value, reply);
    };
    window_hooks.link_message = [this](const std::string& label, JSCValue* value, WebKitScriptMessageReply* reply) {
        bridge->on_link_message(label, value, reply);
    };
    window_hooks.page_gone = [this](const std::string& label) {
        events->forget_page(label);
        menus->forget_page(label);
    };
    window_hooks.last_window_gone = [this] { exit->last_window_gone(); };
    // Deferred work may come up after the core is gone, so it checks the weak pointer first and is
    // then skipped. The hook copies the pointer to the main thread and does not reach it through
    // the core.
    window_hooks.defer = [weak, main = main](std::function<void()> work) {
        main->defer([weak, work = std::move(work)] {
            if (auto core = weak.lock()) work();
        });
    };
    window_hooks.menu_item = [this](const std::string& id) {
        const AppHandle app = handle();
        for (const auto& handler : menu_event_handlers) handler(app, id);
    };
    // Pages are granted notifications only when the program gave a handler to show them.
    if (made.page_notifications) {
        window_hooks.page_notification = std::move(made.page_notifications);
        grant_app_notifications(context);
    }
    // Made first because events, bridge, schemes and automation are given a reference to it. The
    // key is copied here, as the bridge needs the same one below.
    windows = std::make_unique<Windows>(context, made.key, std::move(made.page_scripts), made.automation,
                                        std::move(window_hooks), config.menu);
    events = std::make_unique<Events>(*windows);

    ExitHooks exit_hooks;
    exit_hooks.deliver = [this](RunEvent& event) {
        // Read at each event, so the callback can be set after wiring; events before that are
        // dropped.
        if (run_callback) run_callback(handle(), event);
    };
    exit_hooks.close_windows = [this] { windows->destroy_all_windows(); };
    exit = std::make_unique<ExitControl>(std::move(exit_hooks));

    // The shell's own commands find what they work on among the managed services.
    services->manage(std::make_shared<ShellCommandServices>(
        ShellCommandServices{app, *windows, *events, config, *runtime, *main}));
    // The same object that the page_gone hook clears, so menus made by a page's commands are
    // forgotten with the page.
    services->manage(menus);
    services->manage(std::make_shared<PopupMenus>(PopupMenus{popup_over_webview(*windows)}));
    BridgeSetup bridge_setup{made.key, std::move(made.access), std::move(made.commands),
                             dispatch::CommandEnvironment{services, runtime->executor()}};
    bridge = std::make_unique<CommandBridge>(std::move(bridge_setup), main, *windows);
    schemes = std::make_unique<UriSchemes>(main, *windows, app);
    automation = std::make_unique<Automation>(config, *windows);
    if (made.automation) automation->enable(context);
}

ErrorOr<void> Core::create_window(const WindowConfig& window, const std::vector<WebviewConfig>& webviews) {
    if (exit->ended()) return make_error(std::string(texts::loop_ended));
    return windows->create_window(window, webviews);
}

void Core::register_scheme(const std::string& scheme, SchemeHandler handler) {
    schemes->register_scheme(context, scheme, std::move(handler));
}

// The exit state is marked before the windows are destroyed, because their going can call
// last_window_gone. The context is released after the windows, whose views use it, and is set to
// null so that a second call does not release it again.
void Core::release() {
    exit->mark_exiting();
    windows->destroy_all_windows();
    windows->clear();
    if (context) {
        g_object_unref(context);
        context = nullptr;
    }
}

}  // namespace vantrel::shell::detail
