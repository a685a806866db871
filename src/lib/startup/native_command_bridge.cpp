/*
 * Decides which page may call which command, then hands the call on. dispatch_invocation tests the
 * calling webview's label first and rejects a call from the wrong page itself. A call that passes
 * becomes a NativeCall with a ShellResponder for its answer, and services_of collects the services
 * from the app's state anew for each call.
 */
#include "lib/startup/native_command_bridge.h"

#include <fmt/format.h>

#include "base/json/node.h"
#include "lib/dispatch/dispatcher.h"
#include "lib/startup/desktop_services.h"
#include "lib/startup/shell_host_application.h"

namespace vantrel::startup {

namespace {

class ShellResponder final : public dispatch::CallResponder {
public:
    explicit ShellResponder(shell::Responder responder) : responder_(std::move(responder)) {}
    void resolve(nlohmann::json value) override { responder_.resolve(std::move(value)); }
    void reject(std::string text) override { responder_.reject(std::move(text)); }

private:
    shell::Responder responder_;
};

// The plain pointers set here own nothing, so the registered services must outlive every use of
// the result.
dispatch::DispatchServices services_of(const shell::AppHandle& app) {
    dispatch::DispatchServices services;
    services.app = app.state<ShellHostApplication>().get();
    services.coordinator = app.state<boot::BootCoordinator>().get();
    services.settings = app.state<settings::SettingsManager>().get();
    services.login_items = app.state<login_items::LoginItems>().get();
    services.package_manager = app.state<packages::ApplicationPackageManager>().get();
    services.permissions = app.state<packages::PermissionCheck>().get();
    // Without a registered notifier, show_notification is left unset. The lambda captures the
    // handle by value, so it does not depend on this function's local variable.
    if (auto notifier = app.state<shell::desktop::Notifier>()) {
        services.show_notification = [notifier](std::string title, std::string body) {
            notifier->show(shell::desktop::Notification{std::move(title), std::move(body), "vantrel"});
        };
    }
    // Captures the app handle by value, because the reference passed in may be gone when a handler
    // emits later.
    services.emit_to_all = [app](std::string_view event, nlohmann::json payload) {
        return app.emit(event, std::move(payload));
    };
    return services;
}

}  // namespace

bool dispatch_invocation(shell::Invocation& invocation) {
    // The program's own commands serve its own two pages; the SDK commands only the main
    // window's, which calls them for the applications it hosts.
    const bool own_page = invocation.webview_label == "main" || invocation.webview_label == "splash";
    // Goes by the prefix alone: a command named "application_list" would be rejected from "splash"
    // but pass from "main". A new command with this prefix falls under the same rule.
    const bool sdk_command = invocation.command.starts_with("application_");
    if (!own_page || (sdk_command && invocation.webview_label != "main")) {
        invocation.responder.reject(fmt::format("command {} is not available to this page", invocation.command));
        // True although the call was refused: it has been answered here, and false would tell the
        // shell that the command is unknown.
        return true;
    }
    dispatch::NativeCall call{
        .command = invocation.command,
        .arguments = std::move(invocation.args),
        .window_label = invocation.window_label,
        .sole_page_of_window = invocation.webview_label == invocation.window_label,
        .responder = std::make_shared<ShellResponder>(invocation.responder),
    };
    return dispatch::dispatch_native_command(std::move(call), services_of(invocation.app));
}

}  // namespace vantrel::startup
