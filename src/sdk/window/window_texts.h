// The texts of the application window commands ("{}" takes the failing component's own text:
// file system, URL parser or shell).
#pragma once

#include <string_view>

namespace vantrel::sdk::window::texts {

inline constexpr std::string_view window_create_permission = "window:create";
// Looked up among the application's grants when a local entry is opened, and named in the error
// when a file outside the package is refused for lack of it.
inline constexpr std::string_view local_files_permission = "fs:readWrite";

// The number repeats max_entry_bytes in open_request.cpp; nothing ties the two together, so change
// both at once.
inline constexpr std::string_view entry_size = "window entry must contain between 1 and 8192 bytes";
// Likewise bound to max_title_bytes by hand.
inline constexpr std::string_view title_size = "window title cannot exceed 256 bytes";
inline constexpr std::string_view size_together = "window width and height must be provided together";
inline constexpr std::string_view size_range = "window dimensions are outside the supported range";

inline constexpr std::string_view window_url_invalid = "invalid window URL: {}";
inline constexpr std::string_view not_local_file_url = "window entry is not a valid local file URL";
inline constexpr std::string_view unsupported_entry =
    "window entry must be an absolute file path or use ./, file://, http://, or https://";
// Formatted through fmt::runtime, so the compiler does not check the placeholder: a second "{}"
// would throw while the error is being reported. The same holds for local_not_allowed and the
// could_not_ texts.
inline constexpr std::string_view local_unresolved = "could not resolve local window entry: {}";
inline constexpr std::string_view local_not_file = "local window entry is not a file";
inline constexpr std::string_view local_no_parent = "local window entry has no parent directory";
inline constexpr std::string_view local_not_allowed = "could not allow local window directory: {}";
// What fills "{}" when a text that should be a URL is none.
inline constexpr std::string_view relative_url = "relative URL without a base";
inline constexpr std::string_view malformed_url = "invalid URL";

// The last resort for a title: used when the request brings none and the registry gives no display
// name.
inline constexpr std::string_view default_title = "Vantrel";
inline constexpr std::string_view could_not_create = "could not create application window: {}";
inline constexpr std::string_view not_available = "application window is not available";
inline constexpr std::string_view could_not_show = "could not show application window: {}";
inline constexpr std::string_view could_not_close = "could not close application window: {}";
// The first of the three texts focus can fail with; could_not_show and could_not_focus belong to
// its later steps.
inline constexpr std::string_view could_not_restore = "could not restore application window: {}";
inline constexpr std::string_view could_not_focus = "could not focus application window: {}";

inline constexpr std::string_view not_owner = "application does not own this window";

inline constexpr std::string_view closed_event = "application://window-closed";

}  // namespace vantrel::sdk::window::texts
