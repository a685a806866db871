// The texts the login items fail with, shared by the code and its tests.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::login_items::messages {

// Reaches the caller without an enable or disable prefix, because the path is resolved before
// configure_login_item looks at which of the two is wanted.
inline std::string unresolved_executable(std::string_view error) {
    return fmt::format("could not resolve the Vantrel executable: {}", error);
}
// This text and the next become the cause inside enable_failed: "could not enable OS startup: app
// path doesn't exist: /opt/x".
inline std::string app_path_missing(std::string_view path) { return fmt::format("app path doesn't exist: {}", path); }
inline std::string app_path_not_absolute(std::string_view path) {
    return fmt::format("app path is not absolute: {}", path);
}
inline std::string enable_failed(std::string_view error) { return fmt::format("could not enable OS startup: {}", error); }
inline std::string disable_failed(std::string_view error) {
    return fmt::format("could not disable OS startup: {}", error);
}
// Carries the item's name, as the same operation deletes several items and stops at the first
// failure.
inline std::string disable_legacy_failed(std::string_view name, std::string_view error) {
    return fmt::format("could not disable legacy OS startup {}: {}", name, error);
}

}  // namespace vantrel::login_items::messages
