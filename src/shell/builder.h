// Building the application: managed services, the set-up step, the program's command table,
// window-event handlers, URI schemes and page scripts are registered on the builder; build()
// makes the application from its configuration, and App::run enters the loop.
//
//   auto builder = TRY(Builder::create());     // draws the page-call key
//   builder.manage(std::make_shared<Registry>()).setup(setup_application).commands(std::move(table));
//   auto app = TRY(std::move(builder).build(config));
//   int code = TRY(app.run([](const AppHandle& h, RunEvent& e) { ... }));
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/app_config.h"
#include "shell/app_handle.h"
#include "shell/dispatch/command_access.h"
#include "shell/dispatch/command_table.h"
#include "shell/dispatch/managed_services.h"
#include "shell/run_event.h"
#include "shell/schemes/uri_scheme.h"
#include "shell/windows/window_event.h"

namespace vantrel::shell {

class Window;

using SetupStep = std::function<ErrorOr<void>(AppHandle)>;
using WindowEventHandler = std::function<void(const Window&, WindowEvent&)>;
using RunEventCallback = std::function<void(const AppHandle&, RunEvent&)>;
// An item of the application menu (AppConfig::menu) was chosen; main thread.
using MenuEventHandler = std::function<void(const AppHandle&, const std::string& id)>;
// A web notification of one of the shell's own pages (`new Notification(title, {body})`); main
// thread. Hand it to the desktop's notifications without waiting for them.
using PageNotificationHandler = std::function<void(std::string title, std::string body)>;

class App;

class Builder {
public:
    // Fails only when no page-call key can be drawn.
    static ErrorOr<Builder> create();

    template <class T>
    Builder& manage(std::shared_ptr<T> service) {
        services_->manage<T>(std::move(service));
        return *this;
    }
    Builder& setup(SetupStep step);
    // The program's commands. The shell adds its own ("<area>|<name>") to the table; the build
    // fails when the program's share a name with them. Without it, only the shell's are known.
    Builder& commands(dispatch::CommandTable table);
    Builder& on_window_event(WindowEventHandler handler);
    Builder& on_menu_event(MenuEventHandler handler);
    Builder& register_asynchronous_uri_scheme(std::string scheme, SchemeHandler handler);
    // Added to the top frame of every page of the app, after the page interface.
    Builder& page_script(std::string script);
    // Asked before every shell command; without it, the configuration's table is asked
    // (AppConfig::command_access), and without either every shell command is refused.
    Builder& command_access(std::shared_ptr<const CommandAccess> access);
    // The web notification interface of the shell's own pages: they hold the permission from
    // the start and their notifications go to `handler`. Without it, no page may notify.
    Builder& page_notifications(PageNotificationHandler handler);
    // WebDriver automation (the --automation flag).
    Builder& automation(bool enabled);
    Builder& worker_threads(std::size_t count);

    [[nodiscard]] const std::string& page_call_key() const { return key_; }

    // On the thread that will run the loop (the process's main thread).
    ErrorOr<App> build(AppConfig config) &&;

private:
    Builder() = default;
    friend class App;

    std::string key_;
    std::shared_ptr<ManagedServices> services_ = std::make_shared<ManagedServices>();
    SetupStep setup_;
    std::optional<dispatch::CommandTable> commands_;
    std::vector<WindowEventHandler> window_event_handlers_;
    std::vector<MenuEventHandler> menu_event_handlers_;
    std::vector<std::pair<std::string, SchemeHandler>> schemes_;
    std::vector<std::string> page_scripts_;
    std::shared_ptr<const CommandAccess> access_;
    PageNotificationHandler page_notifications_;
    bool automation_ = false;
    std::size_t worker_threads_ = 2;
};

// True when the command line asks for WebDriver automation ("--automation").
bool automation_requested(int argc, const char* const* argv);

class App {
public:
    App(App&&) noexcept;
    App& operator=(App&&) noexcept;
    ~App();

    [[nodiscard]] AppHandle handle() const { return AppHandle(core_); }

    // Enters the loop on the calling thread (the one that built the app): creates the
    // configured windows in order, runs the set-up step, delivers Ready, and returns the exit
    // code once an exit request has passed. A failing set-up step ends the loop with
    // texts::setup_failed. Call it once.
    ErrorOr<int> run(RunEventCallback callback);

private:
    friend class Builder;
    explicit App(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::Core> core_;
};

}  // namespace vantrel::shell
