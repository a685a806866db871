// The failure texts of the package path, icon and view entry rules.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::packages::texts {

// Builds the failure messages for package paths, icons and view entries. Fixed messages are
// compile-time views; those that quote input are formatted into a new string that the caller owns.
// Nothing is checked here: the caller finds the broken rule, picks the text and turns it into an
// error.
inline constexpr std::string_view icon_missing_light = "icon object is missing a light path";
inline constexpr std::string_view icon_missing_dark = "icon object is missing a dark path";
inline constexpr std::string_view icon_wrong_type = "icon must be a Vantrel icon name or a light/dark path object";

// `field` says which input is at fault, so one text serves several: "icon" with "../a" gives "icon
// must be a safe package-relative path: ../a".
inline std::string unsafe_package_path(std::string_view field, std::string_view value) {
    return fmt::format("{} must be a safe package-relative path: {}", field, value);
}
inline std::string unresolvable_package_root(std::string_view reason) {
    return fmt::format("could not resolve package root: {}", reason);
}
inline std::string package_file_missing(std::string_view field, std::string_view value, std::string_view reason) {
    return fmt::format("{} does not exist at {}: {}", field, value, reason);
}
// One text covers two failures, so the message alone does not tell an escape from a path that is,
// say, a folder.
inline std::string package_file_escapes(std::string_view field, std::string_view value) {
    return fmt::format("{} escapes the package or is not a file: {}", field, value);
}
inline std::string invalid_icon_name(std::string_view icon) { return fmt::format("invalid Vantrel icon name: {}", icon); }
inline std::string invalid_local_file_url(std::string_view entry) {
    return fmt::format("view entry is not a valid local file URL: {}", entry);
}
inline std::string local_entry_not_a_file(std::string_view entry) {
    return fmt::format("local view entry does not exist or is not a file: {}", entry);
}
inline std::string invalid_view_url(std::string_view entry, std::string_view reason) {
    return fmt::format("view entry is not a valid URL: {}: {}", entry, reason);
}
// For a URL that parsed but may not be loaded; invalid_view_url is for one that did not parse.
inline std::string refused_view_url(std::string_view entry, std::string_view reason) {
    return fmt::format("view entry cannot be loaded: {}: {}", entry, reason);
}
inline std::string unsupported_view_protocol(std::string_view entry) {
    return fmt::format("view entry uses an unsupported protocol: {}", entry);
}

}  // namespace vantrel::packages::texts
