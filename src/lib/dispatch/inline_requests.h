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

struct SaveSettingsRequest {
    bool autostart = false;
    bool minimized = false;
};

}  // namespace vantrel::dispatch

template <>
struct vantrel::json::Record<vantrel::dispatch::NotificationRequest> {
    static constexpr std::string_view name = "NotificationRequest";
    static constexpr auto fields = std::make_tuple(optional("title", &dispatch::NotificationRequest::title),
                                                   required("body", &dispatch::NotificationRequest::body));
};

template <>
struct vantrel::json::Record<vantrel::dispatch::SaveSettingsRequest> {
    static constexpr std::string_view name = "SaveSettingsRequest";
    static constexpr auto fields = std::make_tuple(required("autostart", &dispatch::SaveSettingsRequest::autostart),
                                                   required("minimized", &dispatch::SaveSettingsRequest::minimized));
};
