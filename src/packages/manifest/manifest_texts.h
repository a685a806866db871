// The manifest loader's failure texts, shared by the loader and its tests.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::packages::texts {

// Both could_not_read and invalid_manifest insert this name, so a change here alters both texts.
inline constexpr std::string_view manifest_file_name = "vantrel.package.json";
// The environment manager's own version, which every "engines"."vantrel" must admit.
inline constexpr std::string_view platform_version = "1.0.4";
// Also printed as the expected number by unsupported_manifest_version, so raising it changes that
// text as well.
inline constexpr unsigned supported_manifest_version = 1;

// Worded without a file name, so it fits as the reason of could_not_read.
inline constexpr std::string_view not_utf8 = "stream did not contain valid UTF-8";
inline constexpr std::string_view empty_application_name = "application name cannot be empty";
inline constexpr std::string_view empty_application_publisher = "application publisher cannot be empty";

// The arguments are formatted into a new string, so the views need to live only until the call
// returns. The same holds for the other builders here.
inline std::string could_not_read(std::string_view reason) {
    return fmt::format("could not read {}: {}", manifest_file_name, reason);
}
inline std::string invalid_manifest(std::string_view reason) {
    return fmt::format("invalid {}: {}", manifest_file_name, reason);
}
// Version 2 gives "unsupported manifestVersion 2; expected 1".
inline std::string unsupported_manifest_version(unsigned version) {
    return fmt::format("unsupported manifestVersion {}; expected {}", version, supported_manifest_version);
}
// The kind comes before the value: "view" and "a b" give "invalid view id: a b". The value is not
// quoted, so an empty one leaves nothing after the colon.
inline std::string invalid_id(std::string_view kind, std::string_view value) {
    return fmt::format("invalid {} id: {}", kind, value);
}
inline std::string invalid_application_version(std::string_view version, std::string_view reason) {
    return fmt::format("invalid application version {}: {}", version, reason);
}
// For the requirement ">=1.0 <2", the parser's reason completes the text as "invalid
// engines.vantrel requirement >=1.0 <2: expected comma between comparators, found '<'".
inline std::string invalid_engines_requirement(std::string_view requirement, std::string_view reason) {
    return fmt::format("invalid engines.vantrel requirement {}: {}", requirement, reason);
}
inline std::string invalid_platform_version(std::string_view reason) {
    return fmt::format("invalid platform version: {}", reason);
}
// The current version is taken from platform_version, not passed in: ">=2" gives "application
// requires Vantrel >=2; current version is 1.0.4".
inline std::string requires_other_platform(std::string_view requirement) {
    return fmt::format("application requires Vantrel {}; current version is {}", requirement, platform_version);
}
inline std::string unknown_permission(std::string_view permission) {
    return fmt::format("unknown application permission: {}", permission);
}
inline std::string duplicate_view_container(std::string_view id) {
    return fmt::format("duplicate view container id: {}", id);
}
inline std::string duplicate_view(std::string_view id) { return fmt::format("duplicate view id: {}", id); }
// The view comes first and the container second. Both are string views, so swapped arguments would
// compile and produce a misleading text.
inline std::string view_unknown_container(std::string_view view, std::string_view container) {
    return fmt::format("view {} references unknown container {}", view, container);
}
inline std::string view_empty_title(std::string_view view) { return fmt::format("view {} has an empty title", view); }
inline std::string duplicate_command(std::string_view command) { return fmt::format("duplicate command: {}", command); }
inline std::string command_empty_title(std::string_view command) {
    return fmt::format("command {} has an empty title", command);
}
inline std::string menu_unknown_command(std::string_view command) {
    return fmt::format("view title menu references unknown command {}", command);
}
inline std::string menu_unknown_view(std::string_view view) {
    return fmt::format("view title menu references unknown view {}", view);
}
// The command comes first, then the view, the reverse of the order in view_unknown_container,
// where the view leads.
inline std::string duplicate_menu_entry(std::string_view command, std::string_view view) {
    return fmt::format("duplicate view title command {} for view {}", command, view);
}

}  // namespace vantrel::packages::texts
