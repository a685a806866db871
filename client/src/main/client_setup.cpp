/*
 * Turns the managed configuration and command line into a placed, titled main window and starts
 * the background work that follows. The order matters: the command line is merged into the shared
 * Config before title, address and maximized flag are read from it, and the window is placed
 * before the readiness wait and the zoom task are spawned. The wait receives the page load as a
 * callback, so the set-up returns without waiting for the server. A step that fails through TRY
 * ends the set-up with its error and leaves the later steps undone.
 */
#include "main/client_setup.h"

#include <cstdio>

#include <fmt/format.h>

#include "api/config.h"
#include "api/server_url.h"
#include "api/zoom_task.h"
#include "base/log/log.h"
#include "main/client_arguments.h"
#include "main/client_context.h"
#include "main/command_line_plugin.h"
#include "runtime/runtime.h"
#include "runtime/task.h"
#include "shell/schemes/app_url.h"
#include "shell/desktop/tray/tray.h"
#include "shell/windows/webview.h"
#include "shell/windows/window.h"
#include "vantrel_icon_table.h"
#include "web_api/ready_windows.h"

namespace vantrel::client {
namespace {

constexpr log::Category category("vantrel_client");

// Keeps the tray icon for the life of the program.
struct ClientTray {
    std::shared_ptr<shell::desktop::Tray> tray;
};

// The tray is both managed by the app and returned: the managed pointer keeps the icon alive, the
// returned one lets the set-up give it the window's title.
ErrorOr<std::shared_ptr<shell::desktop::Tray>> build_tray(const shell::AppHandle& app) {
    std::vector<std::uint8_t> icon;
    // An image missing from the table leaves the vector empty, and creating the tray is still
    // attempted.
    if (auto embedded = vantrel_icon_table().find("/vantrel.png")) icon.assign(embedded->begin(), embedded->end());
    shell::desktop::TrayOptions options{
        .id = std::string(program_name), .title = {}, .icon_png = std::move(icon), .icon_folder = {}};
    auto tray = TRY(shell::desktop::Tray::create(std::move(options), {}, [](const std::string&) {}, app.main_thread()));
    app.manage(std::make_shared<ClientTray>(ClientTray{tray}));
    return tray;
}

// Sizes, zooms and places the hidden main window for its monitor.
ErrorOr<void> place_main_window(const shell::Window& main) {
    auto monitor_size = main.current_monitor_size();
    std::optional<MonitorSize> monitor;
    // A failed query and an absent monitor both leave `monitor` empty; neither ends the set-up.
    if (monitor_size && *monitor_size) monitor = MonitorSize{(*monitor_size)->width, (*monitor_size)->height};
    const double scale = TRY(main.scale_factor());
    const InitialPlacement placement = initial_placement(monitor, scale);
    if (placement.size) {
        TRY(main.set_inner_size(shell::PhysicalSize{placement.size->width, placement.size->height}));
        // The size is read back instead of reusing the requested one, so the zoom is worked out
        // from what the window reports after the change.
        const shell::PhysicalSize inner = TRY(main.inner_size());
        const SizeConfig size{static_cast<double>(inner.width), static_cast<double>(inner.height)};
        if (auto zoom = fit_zoom(size, scale)) TRY(shell::Webview(main.app_handle(), main.label()).set_zoom(*zoom));
    } else if (!monitor) {
        log::warn(category, "the main window's monitor is not known: the window keeps its configured size");
    } else {
        log::warn(category, "the main window's monitor reports no size: the window keeps its configured size");
    }
    // A failed centring is let pass, whereas a failed move to the fixed position ends the set-up.
    if (placement.centred) {
        (void)main.center();
    } else {
        TRY(main.set_outer_position(-10, -3));
    }
    return {};
}

// The main window's address, or the error page for one it does not load.
std::string address_to_load(const std::string& url) {
    return loadable_server_url(url).value_or(shell::page_url(error_page));
}

}  // namespace

std::string navigation_line(std::string_view url) { return fmt::format("window.location.replace('{}')", url); }

ErrorOr<void> setup_client_window(shell::AppHandle app, SetupInputs& inputs) {
    auto tray = TRY(build_tray(app));

    auto config = app.state<SharedConfig>();
    if (!config) return make_error("the client configuration is not managed");
    // The command-line plugin's matches; a command line that does not parse is ignored.
    auto command_line = app.state<CommandLine>();
    if (!command_line) return make_error("the command line is not managed");
    auto matches = command_line->matches();
    config->update([&](Config& c) {
        if (matches) apply_command_line_matches(*matches, c);
        // This comes after the matches are applied, so that whichever address they leave in place
        // is the one normalised, and both changes happen within one update.
        c.url = normalize_server_url(std::move(c.url));
    });

    auto main = app.get_webview_window("main");
    if (!main) return make_error("the main window is missing");
    TRY(place_main_window(*main));

    const std::string title = config->read([](const Config& c) { return c.title; });
    // An empty title leaves the window and the tray with the titles they already have.
    if (!title.empty()) {
        TRY(main->set_title(title));
        TRY(tray->set_title(title));
    }

    const std::string url = config->read([](const Config& c) { return c.url; });
    const bool maximized = config->read([](const Config& c) { return c.maximized; });
    ReadyWaitOptions ready = inputs.ready;
    // An address without an origin gives the empty string here, for which ready_target yields
    // plain "/ready" with no origin parameter.
    ready.target = ready_target(server_origin(url).value_or(""));
    // The page may only start once the local server knows its origin.
    auto load = [app, address = address_to_load(url)] {
        // This runs from the spawned wait, whose result the set-up does not look at, so a failed
        // load can only be logged.
        if (auto loaded = shell::Webview(app, "main").load_url(address); !loaded) {
            log::warn(category, "the main window could not be sent to its address", {{"error", loaded.error().message}});
        }
    };
    (void)rt::spawn(app.runtime().executor(), wait_for_server_ready(app, maximized, std::move(ready), std::move(load)));

    std::fprintf(stdout, "%s\n", navigation_line(url).c_str());
    std::fflush(stdout);

    // The receiver is moved into the task and the pointer cleared, so a second call with the same
    // inputs finds none and starts no second zoom task.
    if (inputs.sizes) {
        (void)rt::spawn(app.runtime().executor(),
                        zoom_to_fit_task(std::move(*inputs.sizes), *main, reference_layout));
        inputs.sizes.reset();
    }
    return {};
}

}  // namespace vantrel::client
