// What the native commands settings_get and settings_save do (their rows are the program's
// own commands, in boot/commands): they answer with settings_view_json of the result, or with
// the error's message.
#pragma once

#include <chrono>

#include "base/error.h"
#include "lib/login_items/login_items.h"
#include "lib/settings/settings_manager.h"
#include "lib/settings/settings_records.h"
#include "lib/settings/settings_view.h"

namespace vantrel::settings {

// The stored settings; fails with the read error of the file.
ErrorOr<SettingsView> settings_get(const SettingsManager& manager);

// Applies the login item first (its failure writes nothing), then writes the file with
// "lastSaved" set to now, and replies the view of what it wrote.
ErrorOr<SettingsView> settings_save(const SettingsManager& manager, const SaveSettingsRequest& request,
                                    login_items::LoginItems& login_items);
// The same with the clock given.
ErrorOr<SettingsView> settings_save_at(const SettingsManager& manager, const SaveSettingsRequest& request,
                                       login_items::LoginItems& login_items,
                                       std::chrono::system_clock::time_point now);

}  // namespace vantrel::settings
