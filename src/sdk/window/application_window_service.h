// The windows that applications opened, each under its label with its owner application, and
// the theme the main window last published for application pages. One for the program, kept
// until exit; a window is forgotten when the shell reports its destruction. Ids are compared
// byte for byte; lists come in no particular order.
#pragma once

#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::sdk::window {

class ApplicationWindowService {
public:
    // Adds the window, or gives an existing id a new owner.
    ErrorOr<void> register_application_window(std::string window_id, std::string application_id);
    // Fails with "application does not own this window" unless the id is registered to exactly
    // that application (an unknown id included).
    [[nodiscard]] ErrorOr<void> ensure_window_owner(std::string_view window_id, std::string_view application_id) const;
    // The owner of a registered window; nothing for an unknown id.
    [[nodiscard]] std::optional<std::string> window_owner(std::string_view window_id) const;
    // Copies of the labels of every window the application owns, possibly none.
    [[nodiscard]] ErrorOr<std::vector<std::string>> application_window_ids(std::string_view application_id) const;
    // Copies of the labels of every registered window, of all applications.
    [[nodiscard]] std::vector<std::string> all_window_ids() const;
    // Forgets the window and gives back its owner; nothing for an unknown id.
    std::optional<std::string> remove_application_window(std::string_view window_id);

    // The theme is kept exactly as received (null until the main window publishes one).
    void store_application_theme(json::Value theme);
    // One line of page script that hands the stored theme to the SDK's theme module in a page
    // of the private scheme, and does nothing in any other page.
    [[nodiscard]] std::string application_theme_script() const;

private:
    mutable std::shared_mutex windows_mutex_;
    std::unordered_map<std::string, std::string> windows_;  // window id -> application id
    mutable std::mutex theme_mutex_;
    json::Value theme_;
};

}  // namespace vantrel::sdk::window
