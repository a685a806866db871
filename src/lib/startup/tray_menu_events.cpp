#include "lib/startup/tray_menu_events.h"

#include "shell/window.h"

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

}  // namespace

void handle_tray_menu_event(const shell::AppHandle& app, std::string_view item_id) {
    if (item_id == tray_show_item) {
        bring_back_main_window(app);
    } else if (item_id == tray_quit_item) {
        app.exit(0);
    }
    // Items of applications come with the application packages.
}

}  // namespace vantrel::startup
