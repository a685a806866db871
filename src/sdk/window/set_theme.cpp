/*
 * Stores the theme first, so that the script is built from it and pages loading later find it too,
 * then runs that script in the entry webview of each recorded window.
 */
#include "sdk/window/handlers.h"
#include "sdk/window/window_events.h"
#include "sdk/window/window_services.h"

namespace vantrel::sdk::window::handlers {

dispatch::Reply set_theme(const dispatch::CommandCall& call, PublishTheme args) {
    const auto services = TRY(window_services(call));
    services.windows->store_application_theme(std::move(args.theme));
    const std::string script = services.windows->application_theme_script();
    for (const auto& id : services.windows->all_window_ids()) {
        const auto webview = entry_webview(*services.shell, id);
        if (!webview) continue;
        // A failure ends the loop, but the theme stays stored.
        TRY(services.shell->evaluate_script(*webview, script));
    }
    return nullptr;
}

}  // namespace vantrel::sdk::window::handlers
