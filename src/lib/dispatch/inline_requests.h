// The request objects of the dispatcher's inline commands.
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "base/json/record.h"

namespace vantrel::dispatch {

struct NotificationRequest {
    std::optional<std::string> title;  // absent or null: none
    std::string body;
};

}  // namespace vantrel::dispatch

template <>
struct vantrel::json::Record<vantrel::dispatch::NotificationRequest> {
    static constexpr std::string_view name = "NotificationRequest";
    static constexpr auto fields = std::make_tuple(optional("title", &dispatch::NotificationRequest::title),
                                                   required("body", &dispatch::NotificationRequest::body));
};
