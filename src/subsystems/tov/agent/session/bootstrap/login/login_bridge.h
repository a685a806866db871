// The page's login requests "bridge/login/get", "bridge/login/start" and "bridge/login/logout",
// answered with a "bridge/login/snapshot" frame.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::tov {

struct AgentRegistry;

// {"payload": {"loggedIn", "login", "provider"}, "type": "bridge/login/snapshot"}
json::Value login_snapshot_frame(bool logged_in, std::optional<std::string> provider, json::Value login);
// The snapshot that "bridge/login/get" answers for a (trimmed) selector; blank is none.
ErrorOr<json::Value> login_snapshot_for_selector(std::string_view selector,
                                                 const std::filesystem::path& session_folder);
// The provider of a login start: "/payload/provider", else "provider", else "chatgpt".
std::string login_start_provider(const json::Value& message);
// A JSON object with at least one member and a string "type"; none for any other text.
std::optional<json::Value> bridge_message(std::string_view text);

// The frame to answer, none when the text is no login request, or the error of a file
// operation (writes done before it stay done).
ErrorOr<std::optional<json::Value>> handle_login_bridge_message(AgentRegistry& registry, std::string_view text,
                                                                const std::filesystem::path& session_folder);
// The same for a message read already: an object with a string "type".
ErrorOr<std::optional<json::Value>> handle_login_request(AgentRegistry& registry, const json::Value& message,
                                                                const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
