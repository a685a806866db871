/*
 * Forwards notifications to the desktop notifier and page events to the application handle, and
 * returns the handle's results unchanged.
 */
#include "bin/vantrel/startup/command_services.h"

namespace vantrel::startup {

void DesktopNotificationSender::show(std::string title, std::string body) {
    notifier_.show(shell::desktop::Notification{std::move(title), std::move(body), "vantrel"});
}

ErrorOr<void> ShellPageEvents::emit_to_all(std::string_view event, json::OrderedValue payload) {
    return app_.emit(event, std::move(payload));
}

ErrorOr<void> ShellPageEvents::emit_to(std::string_view label, std::string_view event, json::OrderedValue payload) {
    return app_.emit_to(label, event, std::move(payload));
}

ErrorOr<void> ShellPageEvents::emit_json_to(std::string_view label, std::string_view event, std::string payload_json,
                                            dispatch::EventTaken taken) {
    // The payload is JSON text already and is moved on, not parsed here; `taken` travels with it
    // to the shell.
    return app_.emit_json_to(label, event, std::move(payload_json), std::move(taken));
}

}  // namespace vantrel::startup
