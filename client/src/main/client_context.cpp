/*
 * Assembles the shell's start configuration from constants, the two window descriptions, the menu,
 * the embedded pages and the page command table. The command table comes last, and an error in
 * making it leaves as an exception, so no half-filled configuration is returned.
 */
#include "main/client_context.h"

#include <memory>
#include <stdexcept>

#include "main/app_menu.h"
#include "main/client_capability.h"
#include "main/client_pages.h"
#include "main/client_window_icon.h"
#include "shell/schemes/app_scheme.h"
#include "vantrel_client_ui_asset_table.h"

namespace vantrel::client {
namespace {

shell::WindowConfig main_window() {
    shell::WindowConfig main;
    // on_menu_event, capability_windows and own_page_webviews all refer to this label as text, so
    // a new label has to be entered there too.
    main.label = "main";
    main.page = "index.html";
    main.title = "Vantrel Client";
    // This size stays in force when initial_placement has no size to give.
    main.inner_size = {1920, 1080};
    main.visible = false;
    main.drag_drop = false;
    main.menu_bar = true;
    main.devtools = true;
    return main;
}

shell::WindowConfig splash_window() {
    shell::WindowConfig splash;
    // Listed in own_page_webviews but not in capability_windows: this window's pages reach the
    // client's four commands and none of the capability's.
    splash.label = "splash";
    splash.page = "splash.html";
    splash.title = "Vantrel Client";
    splash.inner_size = {540, 350};
    splash.resizable = false;
    splash.decorations = false;
    splash.center = true;
    splash.visible = true;
    splash.drag_drop = true;
    return splash;
}

}  // namespace

shell::AppConfig generated_client_context() {
    shell::AppConfig config;
    config.product_name = std::string(product_name);
    config.identifier = std::string(application_identifier);
    // The program's own version, separate from the release text in Config::version that
    // get_version answers.
    config.version = std::string(client_version);
    config.windows = {main_window(), splash_window()};
    config.menu = {view_menu()};
    config.assets = client_page_lookup(shell::asset_table_lookup(vantrel_client_ui_asset_table()));
    config.default_window_icon = client_window_icon();
    config.missing_asset = client_failure_document;
    // A table that cannot be made fails the context's creation: the thread that
    // builds it reports the failure.
    auto tables = client_page_command_table();
    if (!tables) throw std::runtime_error("the page command table could not be made: " + tables.error().message);
    config.command_access = std::make_shared<capabilities::CapabilityAccess>(std::move(*tables));
    return config;
}

}  // namespace vantrel::client
