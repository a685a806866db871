#include "bin/vantrel/startup/built_in_configuration.h"

#include "bin/vantrel/startup/default_window_icon.h"
#include "base/program_version.h"
#include "net/loopback_port_guard.h"
#include "shell/schemes/app_scheme.h"
#include "vantrel_ui_asset_table.h"

namespace vantrel::startup {

namespace {

shell::WindowConfig main_window() {
    shell::WindowConfig main;
    main.label = "main";
    main.page = "index.html";
    main.title = "Vantrel";
    main.inner_size = {1280, 800};
    main.min_size = shell::Size{840, 600};
    main.resizable = true;
    main.decorations = false;  // the page draws its own title bar and window controls
    main.visible = false;
    main.drag_drop = false;  // drag events reach the page
    // The applications' views and worker pages are frames of this page: none loads the local
    // server.
    main.refused_loopback_port = net::local_server_port;
    return main;
}

shell::WindowConfig splash_window() {
    shell::WindowConfig splash;
    splash.label = "splash";
    splash.page = "splash.html";
    splash.title = "Starting Vantrel";
    splash.inner_size = {520, 320};
    splash.resizable = false;
    splash.decorations = false;
    splash.always_on_top = true;
    splash.center = true;
    splash.visible = false;
    splash.drag_drop = true;
    // Hidden for most of the program's life: its page runs in the main page's web process
    // rather than keeping one of its own.
    splash.share_web_process_with = "main";
    return splash;
}

}  // namespace

shell::AppConfig built_in_configuration() {
    shell::AppConfig config;
    config.product_name = std::string(product_name);
    config.identifier = std::string(application_identifier);
    config.version = std::string(kProgramVersion);
    config.windows = {main_window(), splash_window()};
    config.assets = shell::asset_table_lookup(vantrel_ui_asset_table());
    // A WebDriver session drives the main window's page.
    config.automation_webview = "main";
    config.default_window_icon = default_window_icon();
    return config;
}

}  // namespace vantrel::startup
