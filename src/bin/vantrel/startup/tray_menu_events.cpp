#include "bin/vantrel/startup/tray_menu_events.h"

#include "sdk/tray/tray_manager.h"
#include "sdk/tray/tray_texts.h"
#include "shell/windows/window.h"

namespace vantrel::startup {

namespace {

// Unminimises, shows and focuses "main"; every failure is ignored.
void bring_back_main_window(const shell::AppHandle& app) {
    auto main = app.get_webview_window("main");
    if (!main) return;
    (void)main->unminimize();
    (void)main->show();
    (void)main->set_focus();
}

// Ids that name no application item (a submenu's, or one an update has just removed) are
// ignored.
void announce_application_item(const shell::AppHandle& app, std::string_view menu_id) {
    const auto manager = app.state<sdk::tray::TrayManager>();
    if (!manager) return;
    const auto chosen = manager->application_item(menu_id);
    if (!chosen) return;
    (void)app.emit(sdk::tray::texts::item_chosen_event,
                   nlohmann::ordered_json{{"applicationId", chosen->application_id}, {"itemId", chosen->item_id}});
}

}  // namespace

void handle_tray_menu_event(const shell::AppHandle& app, std::string_view item_id) {
    if (item_id == tray_show_item) {
        bring_back_main_window(app);
    } else if (item_id == tray_quit_item) {
        app.exit(0);
    } else {
        announce_application_item(app, item_id);
    }
}

}  // namespace vantrel::startup
