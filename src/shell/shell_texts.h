// The texts of the shell's own failures, in one place so that code and tests share them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::shell::texts {

// A shell command that the capability check refused.
inline std::string not_allowed_by_acl(std::string_view command) {
    return fmt::format("Command {} not allowed by ACL", command);
}
// A URL that the opener's scopes do not admit.
inline std::string not_allowed_to_open_url(std::string_view url) {
    return fmt::format("Not allowed to open url {}", url);
}
// A command that nobody handles.
inline std::string command_not_found(std::string_view command) {
    return fmt::format("command {} not found", command);
}
// Arguments that are not a JSON object.
inline std::string args_not_an_object(std::string_view command) {
    return fmt::format("invalid args for command {}: expected a JSON object", command);
}
// A responder dropped before it answered.
inline std::string command_not_answered(std::string_view command) {
    return fmt::format("command {} was not answered", command);
}

inline constexpr std::string_view page_call_malformed = "page call refused: malformed message";
inline constexpr std::string_view page_call_bad_key = "page call refused: wrong page-call key";
inline constexpr std::string_view page_call_unknown_webview = "page call refused: unknown webview";
inline constexpr std::string_view page_call_foreign_page = "page call refused: the page is not served by the app";

// A WebKit feature that every view turns off and this WebKit does not have.
inline std::string webview_feature_missing(std::string_view feature) {
    return fmt::format("webview feature not found: {}", feature);
}
inline std::string window_not_found(std::string_view label) {
    return fmt::format("window not found: {}", label);
}
inline std::string webview_not_found(std::string_view label) {
    return fmt::format("webview not found: {}", label);
}
inline std::string label_taken(std::string_view label) {
    return fmt::format("a window or webview with the label {} already exists", label);
}
// The pages' pop-up menus: a menu that the calling page does not hold, an item it does not have.
inline std::string unknown_menu(std::uint64_t menu) {
    return fmt::format("unknown menu: {}", menu);
}
inline std::string unknown_menu_item(std::string_view item) {
    return fmt::format("unknown menu item: {}", item);
}
inline constexpr std::string_view loop_ended = "the event loop has ended";
inline std::string setup_failed(std::string_view cause) {
    return fmt::format("Failed to setup app: {}", cause);
}

// The asset protocol's scope.
inline std::string asset_folder_unresolved(std::string_view folder, std::string_view reason) {
    return fmt::format("could not allow {} in the asset protocol scope: {}", folder, reason);
}
inline constexpr std::string_view asset_scope_refuses_root = "the asset protocol scope never takes the root folder";
inline std::string asset_scope_refuses_home(std::string_view home) {
    return fmt::format("the asset protocol scope never takes the home folder {}", home);
}
// The asset protocol's answers.
inline constexpr std::string_view asset_method_not_allowed = "method not allowed";
inline constexpr std::string_view asset_not_found = "asset not found";
inline constexpr std::string_view asset_not_read = "asset could not be read";

}  // namespace vantrel::shell::texts
