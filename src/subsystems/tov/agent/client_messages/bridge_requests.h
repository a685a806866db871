// The page's requests that the running session answers itself, told apart before anything else
// looks at a text frame: MCP authorisation, the OpenAI API key and the configuration. (Login
// requests are recognised by the login bridge.)
#pragma once

#include <string>
#include <string_view>

#include "base/json/value.h"
#include "subsystems/tov/agent/client_messages/client_frame.h"

namespace vantrel::tov {

enum class BridgeRequestKind {
    mcp_oauth_open,  // "bridge/mcp/oauth/open"
    api_key_get,     // "bridge/openai-api-key/get"
    api_key_update,  // "bridge/openai-api-key/update"
    api_key,         // {"type": "api-key", "key"}: a key handed over as at the login
    config,          // "bridge/config/get" and "bridge/config/update"
    other,
};

struct BridgeRequest {
    BridgeRequestKind kind = BridgeRequestKind::other;
};

// The request a frame carries, by the object's "type" (exact), as the session's table of frame
// routes (frame_routes.cpp) tells it. An MCP authorisation is the text as it came read as an
// object; the others are the trimmed text read as an object.
BridgeRequest bridge_request_of(const ClientFrame& frame);
BridgeRequest bridge_request_of(std::string_view text);

// {"message": message, "type": "bridge/error"}
inline json::Value bridge_error_frame(std::string_view message) {
    return json::Value{{"message", std::string(message)}, {"type", "bridge/error"}};
}

}  // namespace vantrel::tov
