// The reply of settings_get and settings_save: the settings with the program's version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/value.h"
#include "lib/settings/settings_records.h"

namespace vantrel::settings {

struct SettingsView {
    bool autostart = false;
    bool minimized = false;
    std::optional<std::uint64_t> last_saved;
    std::string application_version;
    bool operator==(const SettingsView&) const = default;
};

// The view of stored settings, with the program's version "1.0.4".
SettingsView settings_view_of(const VantrelSettings& settings);

// {"autostart","minimized","lastSaved","applicationVersion"} in this order.
json::OrderedValue settings_view_json(const SettingsView& view);
// The same as compact JSON text.
std::string serialize_settings_view(const SettingsView& view);

}  // namespace vantrel::settings
