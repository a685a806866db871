// One log line for every JSON text an agent session exchanges with the agent program or the
// client page: its direction, its peer, its kind and its id, never its content (so neither an
// API key in a login request nor any other member ever reaches the log).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/node.h"
#include "base/json/value.h"
#include "base/log/log.h"

namespace vantrel::tov {

// The agent program's process layer; the protocol lines are written under it too.
inline constexpr log::Category kAppServerLog{"vantrel::tov::agent::app_server_process"};

inline constexpr std::string_view kSent = "sent";
inline constexpr std::string_view kReceived = "received";
inline constexpr std::string_view kAppServerPeer = "codex-app-server";
inline constexpr std::string_view kClientPeer = "agent-client";

struct ProtocolSummary {
    // "type", "method" or "event" when it is a text (first found), else "response" for an
    // object with "result", "error" for one with "error", "unknown" for anything else, and
    // "non-json" for a text that does not parse.
    std::string message_type;
    // The compact JSON of the "id" member, empty without one; absent for a text that is not JSON.
    std::optional<std::string> message_id;
};

[[nodiscard]] ProtocolSummary summarize_message(const json::Value& value);
[[nodiscard]] ProtocolSummary summarize_message_text(std::string_view text);

// Logs "TOV protocol message" at info level with direction, peer, message_type and message_id.
void log_protocol_message(std::string_view direction, std::string_view peer, std::string_view text);
void summarize_protocol_message(std::string_view direction, std::string_view peer, const json::Value& value);
// The same for a text read already: its value, or null for a text that is not JSON.
void log_protocol_value(std::string_view direction, std::string_view peer, const json::Value* value);
// The same for a text read already into its tree (json::parse), or null for a text that is not JSON.
void log_protocol_tree(std::string_view direction, std::string_view peer, const json::Node* tree);

}  // namespace vantrel::tov
