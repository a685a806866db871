/*
 * Passes notifications and page events on to the shell, moving texts and payloads along; the emit
 * calls return the shell's result, while show has none to return.
 */
#include "lib/startup/command_services.h"

namespace vantrel::startup {

void DesktopNotificationSender::show(std::string title, std::string body) {
    notifier_.show(shell::desktop::Notification{std::move(title), std::move(body), "vantrel"});
}

ErrorOr<void> ShellPageEvents::emit_to_all(std::string_view event, json::Value payload) {
    return app_.emit(event, std::move(payload));
}

ErrorOr<void> ShellPageEvents::emit_to(std::string_view label, std::string_view event, json::Value payload) {
    return app_.emit_to(label, event, std::move(payload));
}

}  // namespace vantrel::startup
