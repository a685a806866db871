/*
 * Keeps two independent pieces of state, each under its own lock: the owners of the windows and
 * the current theme. Window queries share their lock and return copies, so callers hold nothing
 * that a later removal could invalidate; registering and removing take it exclusively. The theme
 * is stored as a value and turned into script text only when a page needs it.
 */
#include "sdk/window/application_window_service.h"

#include <fmt/format.h>

#include "sdk/window/window_texts.h"
#include "shell/script_json.h"

namespace vantrel::sdk::window {

ErrorOr<void> ApplicationWindowService::register_application_window(std::string window_id,
                                                                     std::string application_id) {
    std::unique_lock lock(windows_mutex_);
    windows_.insert_or_assign(std::move(window_id), std::move(application_id));
    return {};
}

ErrorOr<void> ApplicationWindowService::ensure_window_owner(std::string_view window_id,
                                                            std::string_view application_id) const {
    // No lock is taken here: `window_owner` takes it itself, and a shared mutex must not be locked
    // twice by one thread.
    const auto owner = window_owner(window_id);
    if (!owner || *owner != application_id) return make_error(std::string(texts::not_owner));
    return {};
}

std::optional<std::string> ApplicationWindowService::window_owner(std::string_view window_id) const {
    std::shared_lock lock(windows_mutex_);
    const auto found = windows_.find(std::string(window_id));
    if (found == windows_.end()) return std::nullopt;
    return found->second;
}

ErrorOr<std::vector<std::string>> ApplicationWindowService::application_window_ids(
    std::string_view application_id) const {
    std::shared_lock lock(windows_mutex_);
    std::vector<std::string> ids;
    // The map is keyed by window, so finding an application's windows means going through all of
    // them.
    for (const auto& [id, owner] : windows_)
        if (owner == application_id) ids.push_back(id);
    return ids;
}

std::vector<std::string> ApplicationWindowService::all_window_ids() const {
    std::shared_lock lock(windows_mutex_);
    std::vector<std::string> ids;
    ids.reserve(windows_.size());
    for (const auto& [id, owner] : windows_) ids.push_back(id);
    return ids;
}

std::optional<std::string> ApplicationWindowService::remove_application_window(std::string_view window_id) {
    std::unique_lock lock(windows_mutex_);
    const auto found = windows_.find(std::string(window_id));
    if (found == windows_.end()) return std::nullopt;
    // The owner is moved out first, since erasing destroys the string in the map.
    std::string owner = std::move(found->second);
    windows_.erase(found);
    return owner;
}

void ApplicationWindowService::store_application_theme(json::Value theme) {
    std::lock_guard lock(theme_mutex_);
    theme_ = std::move(theme);
}

std::string ApplicationWindowService::application_theme_script() const {
    std::string theme;
    {
        // The lock covers turning the theme into text; the script is put together from that local
        // copy.
        std::lock_guard lock(theme_mutex_);
        theme = shell::script_json(theme_);
    }
    // Only a page of the private scheme can import the SDK's theme module from its own origin.
    return fmt::format(
        "if (window.location.protocol === \"vantrel-ui:\") {{ import(\"/sdk/theme.js\").then((m) => "
        "m.applyTheme({}), () => {{}}); }}",
        theme);
}

}  // namespace vantrel::sdk::window
