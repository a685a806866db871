// The texts of the tray's application items ("{}" stands for the value named in each).
#pragma once

#include <cstddef>
#include <string_view>

namespace vantrel::sdk::tray::texts {

inline constexpr std::size_t max_items = 256;
inline constexpr std::size_t max_id_bytes = 128;
inline constexpr std::size_t max_label_bytes = 128;

inline constexpr std::string_view too_many_items = "an application cannot register more than {} tray items";
inline constexpr std::string_view invalid_id = "invalid tray item id: {}";
inline constexpr std::string_view duplicate_id = "duplicate tray item id: {}";
inline constexpr std::string_view label_length = "tray item {} label must contain between 1 and {} bytes";
inline constexpr std::string_view menu_failed = "could not update tray menu: {}";
inline constexpr std::string_view task_failed = "tray update task failed: {}";

// The menu id of an application's item, numbered from 1 in the order the items are made.
inline constexpr std::string_view application_item = "vantrel.tray.application.{}";

// Sent to every window when an application's item is chosen.
inline constexpr std::string_view item_chosen_event = "application://tray";

}  // namespace vantrel::sdk::tray::texts
