/*
 * Builds the View menu and answers its item, the two tied together by toggle_devtools_id.
 */
#include "main/app_menu.h"

#include "shell/windows/webview.h"

namespace vantrel::client {

shell::AppSubmenu view_menu() {
    shell::AppSubmenu view;
    view.text = "View";
    view.items.push_back(shell::AppMenuItem{std::string(toggle_devtools_id), "Toggle Developer Tools",
                                            "<Primary><Alt>i"});
    return view;
}

void on_menu_event(const shell::AppHandle& app, const std::string& id) {
    // A Webview for "main" is made only after the check that the program still has one.
    if (id != toggle_devtools_id || !app.has_webview("main")) return;
    const shell::Webview main(app, "main");
    auto open = main.is_devtools_open();
    // A failed query counts as closed, so the tools are opened then.
    if (open && *open) {
        (void)main.close_devtools();
    } else {
        (void)main.open_devtools();
    }
}

}  // namespace vantrel::client
