/*
 * Copies an older edition's settings into the program's own file once, then brings the login items
 * in line with them. The search returns the settings together with the path they came from,
 * because that file's modification time becomes the save time of the new one. Each step runs only
 * when the one before it succeeded, and the presence of the new file is what marks the take-over
 * as done.
 */
#include "lib/settings/legacy_takeover.h"

#include <sys/stat.h>

#include <optional>

#include "base/json/reader.h"
#include "base/text/utf8.h"
#include "lib/settings/settings_document.h"
#include "lib/settings/settings_file_text.h"
#include "lib/settings/settings_messages.h"
#include "lib/settings/settings_records.h"

namespace vantrel::settings {

namespace {

struct TakenOver {
    std::filesystem::path path;
    LegacySettings settings;
};

// The first legacy file that holds settings; none when every file is absent or blank.
ErrorOr<std::optional<TakenOver>> first_legacy_settings(std::span<const std::filesystem::path> legacy) {
    for (const auto& path : legacy) {
        if (!is_regular_file_at(path)) continue;
        auto text = read_utf8_file(path);
        // A file that is there but cannot be read or parsed ends the search with an error; only an
        // absent or blank one lets the next path have its turn.
        if (!text) return make_error(messages::legacy_read_failed(path.string(), text.error().message));
        if (text::is_blank(*text)) continue;
        auto settings = json::read<LegacySettings>(*text);
        if (!settings) return make_error(messages::legacy_parse_failed(path.string(), settings.error().message));
        return TakenOver{path, *settings};
    }
    return std::nullopt;
}

// Whole seconds since 1970; none when unreadable or earlier.
std::optional<std::uint64_t> modification_seconds(const std::filesystem::path& path) {
    struct stat info {};
    // The sign is tested before the cast, which would turn -1 into 18446744073709551615.
    if (::stat(path.c_str(), &info) != 0 || info.st_mtim.tv_sec < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_mtim.tv_sec);
}

}  // namespace

ErrorOr<void> migrate_legacy_settings(const std::filesystem::path& current,
                                      std::span<const std::filesystem::path> legacy,
                                      login_items::LoginItems& login_items) {
    if (has_metadata(current)) return {};
    const auto taken = TRY(first_legacy_settings(legacy));
    if (!taken) return {};
    const VantrelSettings settings{.autostart = taken->settings.autostart,
                                   .minimized = taken->settings.minimized,
                                   .last_saved = modification_seconds(taken->path)};
    // From here on a later call returns at the first check, so a failure in the two login steps
    // below is reported once and not tried again by this function.
    TRY(write_settings_document(current, settings));
    // The program's own item is settled before the legacy ones go, so a failure here leaves those
    // in place.
    TRY(login_items.configure_login_item(settings.autostart));
    TRY(login_items.disable_legacy_login_items());
    return {};
}

}  // namespace vantrel::settings
