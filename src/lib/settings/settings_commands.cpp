/*
 * Answers the two settings commands from the file at the manager's path, reading it anew for each
 * get. A save passes through three steps that can fail, in this order: the login item, the clock,
 * the file.
 */
#include "lib/settings/settings_commands.h"

#include <fmt/format.h>

#include "lib/settings/settings_document.h"
#include "lib/settings/settings_messages.h"

namespace vantrel::settings {

namespace {

ErrorOr<std::uint64_t> seconds_since_epoch(std::chrono::system_clock::time_point now) {
    const auto since = now.time_since_epoch();
    // The sign is tested on the raw ticks, since half a second before 1970 would be cut to 0 whole
    // seconds and pass as valid. That case reports 500000000 ns.
    if (since.count() < 0) {
        const auto before = std::chrono::duration_cast<std::chrono::nanoseconds>(-since);
        return make_error(messages::clock_before_epoch(
            fmt::format("the clock reads {} ns before 1970-01-01 00:00:00 UTC", before.count())));
    }
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

}  // namespace

ErrorOr<SettingsView> settings_get(const SettingsManager& manager) {
    return settings_view_of(TRY(read_settings_document(manager.path())));
}

ErrorOr<SettingsView> settings_save(const SettingsManager& manager, const SaveSettingsRequest& request,
                                    login_items::LoginItems& login_items) {
    return settings_save_at(manager, request, login_items, std::chrono::system_clock::now());
}

ErrorOr<SettingsView> settings_save_at(const SettingsManager& manager, const SaveSettingsRequest& request,
                                       login_items::LoginItems& login_items,
                                       std::chrono::system_clock::time_point now) {
    // When the clock or the write fails afterwards, the login item has already been changed.
    TRY(login_items.configure_login_item(request.autostart));
    const VantrelSettings saved{
        .autostart = request.autostart, .minimized = request.minimized, .last_saved = TRY(seconds_since_epoch(now))};
    TRY(write_settings_document(manager.path(), saved));
    // The view comes from the value just written, so no second read can fail or see another
    // writer's file.
    return settings_view_of(saved);
}

}  // namespace vantrel::settings
