/*
 * Takes the program from its command line to the event loop's exit code. It checks the web
 * sandbox, claims the single instance, registers services, schemes, commands and handlers on one
 * builder, then builds and runs the application. Services that need an application handle are made
 * in the set-up callback, the others before it. Most failures abort through `stop_start_up`; a
 * missing sandbox gets a window instead, and a failed instance claim is only logged. On an exit
 * request, the loop's callback gathers what must be stopped first.
 */
#include "bin/vantrel/startup/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/log/log.h"
#include "bin/vantrel/boot/commands/vantrel_commands.h"
#include "bin/vantrel/boot/exit_handling.h"
#include "lib/capabilities/capability_access.h"
#include "lib/capabilities/capability_tables.h"
#include "bin/vantrel/startup/application_schemes.h"
#include "bin/vantrel/startup/built_in_configuration.h"
#include "bin/vantrel/startup/command_services.h"
#include "bin/vantrel/startup/desktop_services.h"
#include "bin/vantrel/startup/second_launches.h"
#include "bin/vantrel/startup/setup_application.h"
#include "bin/vantrel/startup/start_failure_window.h"
#include "bin/vantrel/startup/shell_host_application.h"
#include "net/transfer_loop.h"
#include "packages/registry/application_package_registry.h"
#include "runtime/blocking.h"
#include "sdk/dialog/shell_file_dialogs.h"
#include "sdk/process/application_process_service.h"
#include "sdk/terminal/application_terminal_service.h"
#include "shell/builder.h"
#include "shell/config_thread.h"
#include "shell/desktop/instance/deep_links.h"
#include "shell/desktop/instance/single_instance.h"
#include "shell/sandbox/web_sandbox.h"
#include "shell/windows/window.h"

namespace vantrel::startup {

namespace {

const log::Category startup_log{"vantrel"};

// Ends the process without running destructors. `abort` need not flush open streams, so the
// message is flushed before it.
[[noreturn]] void stop_start_up(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

// Closing the main window hides it; the program keeps running.
void hide_main_window_on_close(const shell::Window& window, shell::WindowEvent& event) {
    if (window.label() != "main" || event.kind() != shell::WindowEvent::Kind::close_requested) return;
    // The default close has to be held back as well as the window hidden, or the window would be
    // gone when it is next to be shown.
    event.prevent_close();
    (void)window.hide();
}

// The splash window is the only visible window until the main window shows: closing it then
// would leave a running program with nothing on the screen, so the close is held back.
void keep_splash_while_main_is_hidden(const shell::Window& window, shell::WindowEvent& event) {
    if (window.label() != "splash" || event.kind() != shell::WindowEvent::Kind::close_requested) return;
    auto main = window.app_handle().get_webview_window("main");
    if (!main) return;
    auto visible = main->is_visible();
    // `visible` holds a result, not a plain bool: the close is held back only when the query
    // succeeds and says false. If the query fails, the splash window closes as usual.
    if (visible && !*visible) event.prevent_close();
}

}  // namespace

int run(int argc, const char* const* argv) {
    // No page, the splash's included, is shown outside the web sandbox.
    if (const auto& sandbox = shell::web_sandbox_ready(); !sandbox) return show_start_failure(sandbox.error().message);
    auto builder = shell::Builder::create();
    if (!builder) stop_start_up("could not draw the page-call key: " + builder.error().message);

    // Single instance: a later launch brings the main window forward and hands over its links.
    const std::vector<std::string> args(argv, argv + argc);
    auto deep_links = std::make_shared<shell::desktop::DeepLinks>(args, deep_link_scheme);
    // Made before the claim because the claim's callback needs it. The callback and the set-up
    // step share this object, which is how the application handle reaches later launches.
    auto second_launches = std::make_shared<SecondLaunches>(deep_links);
    const auto launch = shell::desktop::current_launch(argc, argv);
    auto instance = shell::desktop::claim_single_instance(
        launch, [second_launches](shell::desktop::InstanceLaunch later) { second_launches->on_launch(later); },
        {.program = std::string(program_name)});
    // Three outcomes: a failed claim is logged and the start goes on, a first launch goes on
    // silently, and a later launch ends below.
    if (!instance) {
        log::warn(startup_log, "single instance unavailable, running alone", {{"error", instance.error().message}});
    } else if (!instance->first()) {
        // The claim belongs to a running instance, so this process ends with success before it has
        // built any window.
        return 0;
    }

    builder->manage(std::make_shared<packages::ApplicationPackageManager>());
    auto registry = std::make_shared<packages::ApplicationPackageRegistry>();
    builder->manage(registry);
    // The same registry object is managed a second time under its PermissionCheck interface, so
    // code that asks for that type reads the packages held here.
    builder->manage(std::shared_ptr<packages::PermissionCheck>(registry));
    register_application_schemes(*builder, registry);
    // One notification layer for the applications' notifications and the pages' own.
    auto notifications = std::make_shared<DesktopNotificationSender>("Vantrel");
    builder->manage<sdk::notification::NotificationSender>(notifications);
    builder->page_notifications(
        [notifications](std::string title, std::string body) { notifications->show(std::move(title), std::move(body)); });
    builder->manage(deep_links);
    builder->setup([second_launches](shell::AppHandle app) -> ErrorOr<void> {
        // The commands' file and system work runs on the shell runtime's blocking pool.
        rt::set_blocking_executor(app.runtime().blocking_executor());
        // The HTTP exchanges of the commands wait on one worker of the runtime.
        net::install_transfer_loop(app.runtime().executor().context());
        // Attached before the rest of the set-up, so a later launch that arrives meanwhile already
        // finds the handle. The set-up step can still fail after this line.
        second_launches->attach(app);
        app.manage<boot::HostApplication>(std::make_shared<ShellHostApplication>(app));
        app.manage<dispatch::PageEvents>(std::make_shared<ShellPageEvents>(app));
        app.manage<sdk::dialog::FileDialogs>(std::make_shared<sdk::dialog::ShellFileDialogs>(app));
        // Comes last, with the host, page events and file dialogs already managed; its error
        // becomes the result of the whole set-up step.
        return setup_application(app);
    });
    auto commands = boot::vantrel_commands();
    if (!commands) stop_start_up("building the command table failed: " + commands.error().message);
    builder->commands(std::move(*commands));
    builder->on_window_event(hide_main_window_on_close);
    builder->on_window_event(keep_splash_while_main_is_hidden);
    auto tables = capabilities::built_in_capability_tables();
    if (!tables) stop_start_up("building the capability tables failed: " + tables.error().message);
    builder->command_access(std::make_shared<capabilities::CapabilityAccess>(std::move(*tables)));
    builder->automation(shell::automation_requested(argc, argv));

    // Takes the function itself, not its result, so the configuration is built on the other
    // thread; the last argument is the text for a failure.
    auto config = shell::build_configuration_on_its_own_thread(built_in_configuration, "config-build",
                                                               "building the built-in configuration failed");
    if (!config) stop_start_up(config.error().message);
    // The build consumes the builder, so everything must be registered on it before this line.
    auto app = std::move(*builder).build(std::move(*config));
    if (!app) stop_start_up("building the application failed: " + app.error().message);

    auto code = app->run([](const shell::AppHandle& handle, shell::RunEvent& event) {
        if (event.kind() != shell::RunEvent::Kind::exit_requested) return;
        auto host = handle.state<boot::HostApplication>();
        // Without a managed host there is nobody to run the shutdown, and the exit goes ahead as
        // requested.
        if (!host) return;
        std::vector<boot::ServiceStop> stops;
        // Each stop captures its service's pointer by value, so the service stays alive until the
        // stop has run. A service that was not managed adds no stop.
        if (auto terminals = handle.state<sdk::terminal::ApplicationTerminalService>())
            stops.push_back([terminals] { return terminals->stop_all_terminals(); });
        if (auto processes = handle.state<sdk::process::ApplicationProcessService>())
            stops.push_back([processes] { return processes->shut_down(); });
        // The plan holds a raw pointer to the coordinator; the application's managed state has to
        // keep that object alive while the plan is in use.
        boot::ShutdownPlan plan{handle.state<boot::BootCoordinator>().get(), std::move(stops)};
        // True means that the exit is held back for now; false lets this request end the loop.
        if (boot::handle_exit_request(*host, std::move(plan), event.code())) event.prevent_exit();
    });
    if (!code) stop_start_up(code.error().message);
    return *code;
}

}  // namespace vantrel::startup
