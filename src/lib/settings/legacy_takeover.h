// Taking over the settings of a legacy edition ("Vantrel Environment Manager", then
// "Mirandel Environment Manager") while the program has no settings file of its own.
#pragma once

#include <filesystem>
#include <span>

#include "base/error.h"
#include "lib/login_items/login_items.h"

namespace vantrel::settings {

// Does nothing when anything is at `current` (even a file that cannot be parsed). Otherwise
// takes the first legacy file that is a regular file and not blank, writes its settings to
// `current` with its modification time as "lastSaved", makes the login item follow its
// "autostart" and deletes the legacy login items. No legacy file: nothing is written.
// The legacy files stay in place.
ErrorOr<void> migrate_legacy_settings(const std::filesystem::path& current,
                                      std::span<const std::filesystem::path> legacy,
                                      login_items::LoginItems& login_items);

}  // namespace vantrel::settings
