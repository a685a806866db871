#include "subsystems/tov/agent/client_messages/bridge_requests.h"

#include <optional>
#include <string>

#include "base/text/utf8.h"

namespace vantrel::tov {

namespace {

std::optional<json::Value> object_of(std::string_view text) {
    auto value = json::Value::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

std::string_view type_of(const json::Value& message) {
    const auto type = message.find("type");
    if (type == message.end() || !type->is_string()) return {};
    return type->get_ref<const std::string&>();
}

BridgeRequestKind kind_of_type(std::string_view type) {
    if (type == "bridge/openai-api-key/get") return BridgeRequestKind::api_key_get;
    if (type == "bridge/openai-api-key/update") return BridgeRequestKind::api_key_update;
    if (type == "api-key") return BridgeRequestKind::api_key;
    if (type == "bridge/config/get" || type == "bridge/config/update") return BridgeRequestKind::config;
    return BridgeRequestKind::other;
}

}  // namespace

BridgeRequest bridge_request_of(std::string_view text) {
    if (auto raw = object_of(text); raw && type_of(*raw) == "bridge/mcp/oauth/open")
        return {BridgeRequestKind::mcp_oauth_open, std::move(*raw)};
    const std::string_view trimmed = text::trim(text);
    if (!trimmed.starts_with('{')) return {};
    auto message = object_of(trimmed);
    if (!message) return {};
    const auto kind = kind_of_type(type_of(*message));
    if (kind == BridgeRequestKind::other) return {};
    return {kind, std::move(*message)};
}

json::Value bridge_error_frame(std::string_view message) {
    return json::Value{{"message", std::string(message)}, {"type", "bridge/error"}};
}

}  // namespace vantrel::tov
