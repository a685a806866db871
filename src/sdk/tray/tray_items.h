// What an application gives for its part of the tray menu: a list of items, each with an id of
// its own, a label, an enabled flag and an optional status. Items and the request may also come
// as JSON arrays holding their members in this order.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/json/record.h"
#include "base/json/variants.h"

namespace vantrel::sdk::tray {

enum class TrayItemStatus { negative, neutral, positive, progress };

// One item an application contributes.
struct ApplicationTrayItem {
    std::string id;     // used as given, not trimmed
    std::string label;  // shown trimmed
    bool enabled = true;
    std::optional<TrayItemStatus> status;
    friend bool operator==(const ApplicationTrayItem&, const ApplicationTrayItem&) = default;
};

struct SetApplicationTrayItemsRequest {
    std::vector<ApplicationTrayItem> items;
};

}  // namespace vantrel::sdk::tray

template <>
struct vantrel::json::Variants<vantrel::sdk::tray::TrayItemStatus> {
    using Status = sdk::tray::TrayItemStatus;
    static constexpr std::array<std::pair<std::string_view, Status>, 4> values{{
        {"negative", Status::negative},
        {"neutral", Status::neutral},
        {"positive", Status::positive},
        {"progress", Status::progress},
    }};
};

template <>
struct vantrel::json::Record<vantrel::sdk::tray::ApplicationTrayItem> {
    using Item = sdk::tray::ApplicationTrayItem;
    static constexpr std::string_view name = "ApplicationTrayItem";
    static constexpr auto fields = std::make_tuple(required("id", &Item::id), required("label", &Item::label),
                                                   defaulted("enabled", &Item::enabled, true),
                                                   optional("status", &Item::status));
};

template <>
struct vantrel::json::Record<vantrel::sdk::tray::SetApplicationTrayItemsRequest> {
    using Request = sdk::tray::SetApplicationTrayItemsRequest;
    static constexpr std::string_view name = "SetApplicationTrayItemsRequest";
    static constexpr auto fields = std::make_tuple(required("items", &Request::items));
};
