// The fixed texts of the SDK commands' own guards.
#pragma once

#include <string_view>

namespace vantrel::sdk::texts {

// None of these texts has a placeholder, so each can be sent as it stands.
inline constexpr std::string_view management_only_in_shell = "Application management is only available in the shell";
inline constexpr std::string_view manager_unavailable = "Application manager unavailable";
inline constexpr std::string_view removal_in_progress =
    "Application removal is in progress; refresh follows automatically";
inline constexpr std::string_view theme_only_from_shell = "only the shell can update the application theme";
// The limits are in bytes, not characters: 2048 two-byte UTF-8 letters fill the 4096, and one more
// is too many. The numbers are part of the text and must follow the check.
inline constexpr std::string_view notification_body_length = "notification body must contain between 1 and 4096 bytes";
inline constexpr std::string_view notification_title_length = "notification title cannot exceed 256 bytes";
inline constexpr std::string_view no_local_data_directory = "could not locate the OS local application-data directory";
inline constexpr std::string_view data_path_not_utf8 = "application-data path is not valid UTF-8";

}  // namespace vantrel::sdk::texts
