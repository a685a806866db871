/*
 * Reads the settings file separately for the login item and for "minimized"; a failed read stops
 * neither start-up nor the splash window.
 */
#include "lib/settings/settings_at_start.h"

#include "lib/settings/settings_document.h"
#include "lib/settings/settings_file_text.h"

namespace vantrel::settings {

bool load_settings_at_start(const std::filesystem::path& current, login_items::LoginItems& login_items) {
    if (is_regular_file_at(current)) {
        // A failed read leaves the login item as it is instead of applying a default.
        if (auto stored = read_settings_document(current)) (void)login_items.configure_login_item(stored->autostart);
    }
    return !settings_say_minimized(current);
}

bool settings_say_minimized(const std::filesystem::path& current) {
    const auto settings = read_settings_document(current);
    return settings && settings->minimized;
}

}  // namespace vantrel::settings
