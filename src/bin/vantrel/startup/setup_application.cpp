/*
 * Carries out the set-up step once the application handle exists: deep links, settings and login
 * item, tray, the services applications use, the subsystem "tov", and last the splash window. The
 * steps run in order, and the first error returns at once, leaving the later steps undone.
 * Services are handed to the application's managed state, where commands and callbacks find them
 * by type. Nothing starts the subsystem here; it is only defined, registered and given to the boot
 * coordinator, whose system lock guards later use.
 */
#include "bin/vantrel/startup/setup_application.h"

#include <chrono>

#include <fmt/format.h>

#include "base/log/log.h"
#include "base/paths/xdg.h"
#include "bin/vantrel/boot/boot_coordinator.h"
#include "runtime/task.h"
#include "deep_link/client_launch.h"
#include "deep_link/deep_link_handler.h"
#include "lib/login_items/autostart_login_items.h"
#include "lib/settings/legacy_takeover.h"
#include "lib/settings/settings_at_start.h"
#include "lib/settings/settings_file_text.h"
#include "lib/settings/settings_manager.h"
#include "lib/settings/settings_paths.h"
#include "shell/desktop/instance/deep_links.h"
#include "bin/vantrel/startup/built_in_configuration.h"
#include "bin/vantrel/startup/desktop_services.h"
#include "bin/vantrel/startup/main_window_focus.h"
#include "bin/vantrel/startup/shell_host_application.h"
#include "bin/vantrel/startup/tray_menu_events.h"
#include "runtime/runtime.h"
#include "sdk/application_manager/window_destroyer.h"
#include "sdk/process/application_process_service.h"
#include "sdk/http/application_http_service.h"
#include "sdk/terminal/application_terminal_service.h"
#include "sdk/terminal/terminal_texts.h"
#include "sdk/tray/tray_manager.h"
#include "sdk/window/application_window_service.h"
#include "sdk/window/shell_window_host.h"
#include "shell/windows/window.h"
#include "system/subsystem/subsystem_manager.h"
#include "vantrel_icon_table.h"

namespace vantrel::startup {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr log::Category kDeepLinkLog{"vantrel::deep_link"};

// Queues a command line for tov-subsystem's standard input once nobody starts or stops the
// system; a line for a subsystem that is not running is dropped and logged.
boost::asio::awaitable<void> send_line_to_tov(shell::AppHandle app, std::string line) {
    auto coordinator = app.state<boot::BootCoordinator>();
    if (!coordinator) co_return;
    auto system = co_await coordinator->system_lock.lock();
    auto sent = system::send_subsystem_line(*system.get(), std::string(tov_subsystem_id), std::move(line));
    // The outcome is already in `sent`, so the lock is released before logging and a waiting start
    // or stop can go on.
    system.unlock();
    if (!sent)
        log::warn(kDeepLinkLog, "login callback not handed to the TOV subsystem",
                  {{"error", system::format_subsystem_error(sent.error())}});
}

// Every action captures its own copy of the handle, because the listener registered in
// `setup_application` keeps the actions after that function has returned.
deep_link::DeepLinkActions deep_link_actions(const shell::AppHandle& app) {
    return deep_link::DeepLinkActions{
        .focus_main_window = [app] { focus_main_window(app); },
        .launch = [app](deep_link::PlatformClientLaunch launch) {
            deep_link::submit_platform_client_launch(app.runtime(), std::move(launch));
        },
        .send_to_tov = [app](std::string line) {
            // Spawned, not awaited: the line may have to wait for the system lock through a whole
            // start, and the link's handler must not be held up by that.
            rt::spawn(app.runtime().executor(), send_line_to_tov(app, std::move(line)));
        },
    };
}

// Lifecycle events reach the windows through the shell's events.
class ShellLifecycleEmitter final : public system::LifecycleEventEmitter {
public:
    explicit ShellLifecycleEmitter(shell::AppHandle app) : app_(std::move(app)) {}
    ErrorOr<void> emit_to(std::string_view label, std::string_view event_name, json::OrderedValue payload) override {
        return app_.emit_to(label, event_name, std::move(payload));
    }

private:
    shell::AppHandle app_;
};

ErrorOr<void> build_tray(const shell::AppHandle& app) {
    // Stays empty if the table has no such image or the whitening fails; the tray is created in
    // both cases.
    std::vector<std::uint8_t> icon;
    if (auto embedded = vantrel_icon_table().find("/vantrel.png")) {
        std::vector<std::uint8_t> png(embedded->begin(), embedded->end());
        // Only the recolouring may fail quietly: the icon is then shown without an image.
        if (auto white = shell::desktop::whitened_png(png)) icon = std::move(*white);
    }
    shell::desktop::TrayOptions options{
        .id = std::string(program_name), .title = std::string(product_name), .icon_png = std::move(icon), .icon_folder = {}};
    // The ids given here come back in the callback's `id`, by which `handle_tray_menu_event` tells
    // the entries apart.
    std::vector<shell::desktop::MenuItem> items = {
        shell::desktop::MenuItem::entry(std::string(tray_show_item), "Show"),
        shell::desktop::MenuItem::entry(std::string(tray_quit_item), "Quit"),
    };
    auto tray = TRY(shell::desktop::Tray::create(
        std::move(options), std::move(items), [app](const std::string& id) { handle_tray_menu_event(app, id); },
        app.main_thread()));
    // The manager takes over the tray and the managed state keeps the manager; as a local, the
    // tray would end with this function.
    app.manage(std::make_shared<sdk::tray::TrayManager>(std::move(tray)));
    return {};
}

ErrorOr<system::SubsystemDefinition> tov_definition() {
    // Looked up even when an environment variable replaces the folder below, so a failure here
    // ends the definition in either case.
    const fs::path shell_resources = TRY(resource_dir());
    fs::path executable;
    // The variable replaces the whole path, not just the folder. Set but empty, it still counts as
    // configured, and the empty path is then refused by the file check below.
    if (const char* configured = std::getenv("TOV_SUBSYSTEM_BIN")) {
        executable = configured;
    } else {
        const fs::path self = paths::current_executable();
        if (self.empty())
            return std::unexpected(Error(fmt::format("could not locate system executable: {}", "no executable path")));
        if (!self.has_parent_path()) return std::unexpected(Error("system executable has no parent directory"));
        // The subsystem is expected beside the program: "/opt/vantrel/bin/vantrel" leads to
        // "/opt/vantrel/bin/tov-subsystem".
        executable = self.parent_path() / "tov-subsystem";
    }
    std::error_code ignored;
    // The overload with an error code does not throw; a path that cannot be examined is reported
    // as missing, like one that is absent or a folder.
    if (!fs::is_regular_file(executable, ignored))
        return std::unexpected(Error(fmt::format("TOV subsystem executable is missing: {}", executable.string())));
    const char* configured_resources = std::getenv("TOV_SUBSYSTEM_RESOURCE_DIR");
    const std::string resources = configured_resources ? std::string(configured_resources) : shell_resources.string();

    system::SubsystemDefinition d;
    d.readiness = system::Readiness{system::Readiness::JsonEvent{"ready", 30s}};
    d.program = executable;
    // The folder is passed both as an argument and, on the next line, in the environment; the two
    // must stay the same value.
    d.args = {"--resource-dir", resources};
    d.env = {{"VANTREL_RESOURCE_DIR", resources}};
    d.stop_message = std::string(tov_stop_message);
    d.stop_grace = 10s;
    // It leads a group, so the kill after the grace also reaches the helpers it started in it.
    d.new_process_group = true;
    return d;
}

}  // namespace

// Goes from the program's folder to its sibling "share/vantrel": "/usr/bin/vantrel" gives
// "/usr/share/vantrel" if that is a directory. Otherwise, also when the check itself fails, the
// answer is the program's own folder, here "/usr/bin", without testing that resources are in it.
ErrorOr<fs::path> resource_dir() {
    const fs::path self = paths::current_executable();
    if (self.empty() || !self.has_parent_path()) return std::unexpected(Error("could not locate the resource folder"));
    std::error_code ignored;
    const fs::path installed = self.parent_path().parent_path() / "share" / "vantrel";
    if (fs::is_directory(installed, ignored)) return installed;
    return self.parent_path();
}

ErrorOr<void> setup_application(shell::AppHandle app) {
    // The deep links of this launch, then those of later launches.
    auto deep_links = app.state<shell::desktop::DeepLinks>();
    const auto actions = deep_link_actions(app);
    if (deep_links) {
        // The launch's own links are handled before the listener is registered, so they come ahead
        // of those that were kept for it.
        for (const auto& url : deep_links->launch_urls()) deep_link::handle_deep_link(url, actions);
        deep_links->listen([actions](const std::string& payload) { deep_link::on_deep_link_event(payload, actions); });
    }

    // The settings (taken over from the legacy file when there are none yet) and the login item.
    const settings::SettingsPaths settings_paths = TRY(settings::settings_paths());
    // Cast to the interface so that `manage` below files it under LoginItems; with the concrete
    // type deduced, a lookup by the interface would not find it.
    auto login_items = std::shared_ptr<login_items::LoginItems>(std::make_shared<login_items::AutostartLoginItems>());
    // The takeover must come before the load on the next lines, which reads the current file. It
    // runs only while that file has no metadata, and a failed takeover ends the set-up.
    if (!settings::has_metadata(settings_paths.current))
        TRY(settings::migrate_legacy_settings(settings_paths.current, settings_paths.legacy, *login_items));
    const bool show_splash = settings::load_settings_at_start(settings_paths.current, *login_items);
    app.manage(std::make_shared<settings::SettingsManager>(settings_paths.current));
    app.manage(login_items);

    // The tray, and the windows, terminals and processes that applications open.
    TRY(build_tray(app));
    app.manage(std::make_shared<sdk::window::ApplicationWindowService>());
    app.manage<sdk::window::WindowShell>(std::make_shared<sdk::window::ShellWindowHost>(app));
    app.manage(std::make_shared<sdk::terminal::ApplicationTerminalService>(
        [app](std::string payload, dispatch::EventTaken taken) {
            // Terminal output goes to one fixed window under one event name; the payload is JSON
            // text already, and `taken` is passed through to the shell.
            return app.emit_json_to(sdk::terminal::texts::event_window, sdk::terminal::texts::event_name,
                                    std::move(payload), std::move(taken));
        }));
    app.manage(std::make_shared<sdk::process::ApplicationProcessService>());
    app.manage<sdk::application_manager::WindowDestroyer>(
        std::make_shared<sdk::application_manager::ShellWindowDestroyer>(app));
    // The HTTP clients the applications share.
    app.manage(std::make_shared<sdk::http::ApplicationHttpService>());

    // The subsystem "tov" and the boot coordinator that owns it.
    auto manager = std::make_unique<system::SubsystemManager>(std::make_shared<ShellLifecycleEmitter>(app));
    auto definition = TRY(tov_definition());
    // Registration needs `*manager`, so it must come before the coordinator takes the pointer;
    // after that move `manager` is null.
    auto registered = system::register_subsystem(*manager, std::string(tov_subsystem_id), std::move(definition));
    if (!registered)
        return std::unexpected(Error(
            fmt::format("could not register TOV subsystem: {}", system::debug_subsystem_error(registered.error()))));
    app.manage(std::make_shared<boot::BootCoordinator>(std::move(manager)));

    // The splash window, unless the settings say minimised.
    if (show_splash) {
        // The built-in configuration creates this window hidden, so it has to be shown explicitly.
        // A missing splash window fails the set-up, but only when the settings ask for it.
        auto splash = app.get_webview_window("splash");
        if (!splash) return std::unexpected(Error("splash window is not available"));
        TRY(splash->show());
    }
    return {};
}

}  // namespace vantrel::startup
