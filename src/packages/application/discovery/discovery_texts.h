// The texts of discovery: its diagnostics and the failures of the command.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::packages::texts {

// Used when the package path joined with the manifest's main has an empty parent path.
inline constexpr std::string_view main_without_parent = "application main has no parent directory";
// A reason for could_not_allow_folder, both in the diagnostic that leaves one application out and
// in the failure that ends the command.
inline constexpr std::string_view folder_too_wide =
    "the folder is the file system's root or the home folder itself, too wide to allow";
// Comes up once there is a folder to allow; without local view folders a null scope is no failure.
inline constexpr std::string_view no_asset_protocol = "the shell's asset protocol is not available";

inline std::string could_not_create_root(std::string_view root, std::string_view reason) {
    return fmt::format("could not create application directory {}: {}", root, reason);
}
inline std::string could_not_read_root(std::string_view root, std::string_view reason) {
    return fmt::format("could not read application directory {}: {}", root, reason);
}
// Within one root the diagnostic carries the later folder's name; across roots it carries the
// later root's path.
inline std::string duplicate_application(std::string_view id) { return fmt::format("duplicate application id: {}", id); }
inline std::string unresolvable_package(std::string_view package, std::string_view reason) {
    return fmt::format("could not resolve package root {}: {}", package, reason);
}
inline std::string unresolvable_main_folder(std::string_view reason) {
    return fmt::format("could not resolve application main directory: {}", reason);
}
// The entry is quoted as the manifest gives it, not as the resolved path.
inline std::string outside_view_needs_fs(std::string_view entry) {
    return fmt::format("local view entry outside the package requires fs:readWrite: {}", entry);
}
// Covers the blocking job itself failing; a failure the job returns as its result keeps its own
// text.
inline std::string discovery_task_failed(std::string_view reason) {
    return fmt::format("application discovery task failed: {}", reason);
}
inline std::string unresolvable_local_view(std::string_view path, std::string_view reason) {
    return fmt::format("could not resolve local view entry {}: {}", path, reason);
}
inline std::string local_view_without_parent(std::string_view path) {
    return fmt::format("local view entry has no parent directory: {}", path);
}
inline std::string could_not_allow_folder(std::string_view folder, std::string_view reason) {
    return fmt::format("could not allow local application view directory {}: {}", folder, reason);
}

}  // namespace vantrel::packages::texts
