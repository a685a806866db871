// The handlers of the SDK's notification commands, and their arguments.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "base/json/call_arguments.h"
#include "base/json/record.h"
#include "shell/dispatch/command_row.h"
#include "sdk/application_request.h"

namespace vantrel::sdk::notification::handlers {

struct NotificationRequest {
    std::optional<std::string> title;  // absent or null: none
    std::string body;
};

using ShowNotification = ApplicationRequest<NotificationRequest>;

// Shows the trimmed body (1 to 4096 bytes) under the trimmed title (at most 256 bytes;
// "Vantrel" when none is left); answers null.
dispatch::Reply show_notification(const dispatch::CommandCall& call, ShowNotification args);

}  // namespace vantrel::sdk::notification::handlers

template <>
struct vantrel::json::Record<vantrel::sdk::notification::handlers::NotificationRequest> {
    using Request = sdk::notification::handlers::NotificationRequest;
    static constexpr std::string_view name = "NotificationRequest";
    static constexpr auto fields = std::make_tuple(optional("title", &Request::title), required("body", &Request::body));
};
