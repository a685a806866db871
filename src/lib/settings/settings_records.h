// The records of the settings file, of the legacy editions' files and of a save request,
// and how the strict JSON reader reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include "base/json/record.h"

namespace vantrel::settings {

// A default-constructed value is what read_settings_document returns for an absent or blank file,
// so these initialisers are the program's default settings.
struct VantrelSettings {
    bool autostart = false;
    bool minimized = false;
    // Empty when no save time is known; the file and the reply then carry null.
    std::optional<std::uint64_t> last_saved;  // seconds since 1970-01-01 00:00:00 UTC
    // Compares last_saved too, so equal flags saved at different times are unequal.
    bool operator==(const VantrelSettings&) const = default;
};

struct SettingsDocument {
    // Starts at 0, which differs from kDocumentVersion, so a document whose version was never
    // filled in does not pass the version check.
    std::uint32_t version = 0;
    VantrelSettings settings;
};

struct LegacySettings {
    bool autostart = false;
    bool minimized = false;
};

// The argument "request" of settings_save.
struct SaveSettingsRequest {
    // The request carries no save time, so a page cannot supply one.
    bool autostart = false;
    bool minimized = false;
};

}  // namespace vantrel::settings

template <>
struct vantrel::json::Record<vantrel::settings::VantrelSettings> {
    using T = vantrel::settings::VantrelSettings;
    static constexpr std::string_view name = "VantrelSettings";
    // These keys must stay the same as those in format_settings_document, or saved values would
    // not be found again. The JSON key is "lastSaved" while the member is last_saved.
    static constexpr auto fields = std::make_tuple(defaulted("autostart", &T::autostart, false),
                                                   defaulted("minimized", &T::minimized, false),
                                                   defaulted("lastSaved", &T::last_saved));
};

template <>
struct vantrel::json::Record<vantrel::settings::SettingsDocument> {
    using T = vantrel::settings::SettingsDocument;
    static constexpr std::string_view name = "SettingsDocument";
    // Neither key has a default, so an object without a version is a parse failure and not a
    // document of version 0.
    static constexpr auto fields = std::make_tuple(required("version", &T::version), required("settings", &T::settings));
};

template <>
struct vantrel::json::Record<vantrel::settings::LegacySettings> {
    using T = vantrel::settings::LegacySettings;
    static constexpr std::string_view name = "LegacySettings";
    static constexpr auto fields = std::make_tuple(defaulted("autostart", &T::autostart, false),
                                                   defaulted("minimized", &T::minimized, false));
};

template <>
struct vantrel::json::Record<vantrel::settings::SaveSettingsRequest> {
    using T = vantrel::settings::SaveSettingsRequest;
    static constexpr std::string_view name = "SaveSettingsRequest";
    // Unlike in the stored records, both flags must be given: a request with one of them fails
    // instead of quietly switching the other off.
    static constexpr auto fields = std::make_tuple(required("autostart", &T::autostart),
                                                   required("minimized", &T::minimized));
};
