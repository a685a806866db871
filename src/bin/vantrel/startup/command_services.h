// The services vantrel's native commands take that stand for the shell: notifications on the
// desktop, and events to every page.
#pragma once

#include <string>

#include "shell/dispatch/page_events.h"
#include "sdk/notification/notification_sender.h"
#include "shell/app_handle.h"
#include "shell/desktop/notifications/notifications.h"

namespace vantrel::startup {

// Keeps one notifier for its whole life, made with the application name given at construction.
// `show` returns nothing, so a caller cannot learn whether the notification appeared.
class DesktopNotificationSender final : public sdk::notification::NotificationSender {
public:
    explicit DesktopNotificationSender(std::string app_name) : notifier_(std::move(app_name)) {}
    void show(std::string title, std::string body) override;

private:
    shell::desktop::Notifier notifier_;
};

class ShellPageEvents final : public dispatch::PageEvents {
public:
    // The handle is taken by value and kept, so the object does not depend on the caller's handle.
    // Unlike notifications, each emit reports its failure to the caller.
    explicit ShellPageEvents(shell::AppHandle app) : app_(std::move(app)) {}
    ErrorOr<void> emit_to_all(std::string_view event, json::OrderedValue payload) override;
    ErrorOr<void> emit_to(std::string_view label, std::string_view event, json::OrderedValue payload) override;
    ErrorOr<void> emit_json_to(std::string_view label, std::string_view event, std::string payload_json,
                               dispatch::EventTaken taken) override;

private:
    shell::AppHandle app_;
};

}  // namespace vantrel::startup
