// What the set-up step does with the settings at every start, after the legacy take-over.
#pragma once

#include <filesystem>

#include "lib/login_items/login_items.h"

namespace vantrel::settings {

// Re-applies the login item from the stored "autostart" when a settings file is there
// (errors ignored), then tells whether to show the splash window: true unless the settings
// read and say "minimized". Never fails.
bool load_settings_at_start(const std::filesystem::path& current, login_items::LoginItems& login_items);

// True only when the settings file reads and says "minimized" (the reveal of the main window
// treats a file it cannot read as not minimised).
bool settings_say_minimized(const std::filesystem::path& current);

}  // namespace vantrel::settings
