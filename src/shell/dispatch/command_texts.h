// The dispatcher's own refusals, before a command's handler runs.
#pragma once

#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::dispatch::texts {

// The calling webview is not among those the command serves.
inline std::string not_available_to_page(std::string_view command) {
    return fmt::format("command {} is not available to this page", command);
}
// A command that takes the calling window, called from a window that holds other webviews too.
inline std::string needs_sole_webview(std::string_view command) {
    return fmt::format("command {} can only be called from a window that holds a single webview", command);
}
// A service the handler takes is not managed (yet).
inline std::string service_unavailable(std::string_view command, std::string_view service) {
    return fmt::format("command {} needs the service {}, which is not available", command, service);
}
// The application named in the arguments does not hold the command's permission.
inline std::string missing_permission(std::string_view application_id, std::string_view permission) {
    return fmt::format("application {} does not have permission {}", application_id, permission);
}

}  // namespace vantrel::dispatch::texts
